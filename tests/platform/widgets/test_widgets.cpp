/*
 * Qt Test suite for the widget layer: it drives real, shown windows with QTest key and mouse
 * events and checks what the key router, button keys, form conventions, typing limit, radio
 * groups, grid delegate and modal-window helpers make of them. Most tests build a small window
 * through EditWindow or ButtonWindow, wait until it is active so that key events reach the focused
 * widget, install handlers through tv::KeyRouter or the tv helpers, and then compare texts, cursor
 * positions, signal counts or focus. Data-driven slots pair with a _data slot whose rows are
 * fetched by column name. cleanup runs after every test function and fails it if a modal window
 * was left open.
 */
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/gridbinding.h"
#include "platform/widgets/keyrouter.h"
#include "platform/widgets/radiogroup.h"
#include "tests/common/modal.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// What the handlers of one widget were given. The modifier keys that QTest presses before a
// combination also come down, and are left out here.
struct RoutedKeys {
    // Keys in the order the key-down handler received them, one entry per routed key; each entry
    // pairs by position with the entry of modifiers at the same index.
    QList<int> keysDown;
    // Modifiers that came with the key at the same index of keysDown, compared whole by the tests,
    // so KeypadModifier must come back too.
    QList<Qt::KeyboardModifiers> modifiers;
    QString typed; // every character the key-press handler saw
};

// Both lambdas capture keys by reference, so keys must outlive the widget's handlers or at least
// the key events sent to it. Bare modifier keys are dropped, so a CTRL+P click leaves one entry,
// Key_P, not Control followed by P.
void record(QWidget* widget, RoutedKeys& keys) {
    tv::KeyRouter::onKeyDown(widget, [&keys](int& key, Qt::KeyboardModifiers modifiers) {
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta) {
            return;
        }
        keys.keysDown.append(key);
        keys.modifiers.append(modifiers);
    });
    // Records the character without touching it, so the widget still types it as usual.
    tv::KeyRouter::onKeyPress(widget, [&keys](QChar& ch) { keys.typed.append(ch); });
}

// A shown, active window of line edits, one above the other, in tab order.
class EditWindow {
public:
    // Edits are created in layout order and named edit0, edit1 and so on; since Qt's default tab
    // chain follows creation order, tab order runs top to bottom as well.
    explicit EditWindow(int edits) {
        auto* layout = new QVBoxLayout(&window);
        for (int i = 0; i < edits; ++i) {
            auto* edit = new QLineEdit(&window);
            edit->setObjectName(QStringLiteral("edit%1").arg(i));
            layout->addWidget(edit);
            this->edits.append(edit);
        }
    }
    // Returns whether the window became active; callers wrap it in QVERIFY so that a window that
    // never got activated stops the test before key events are sent to it.
    bool show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // i must be below the count given to the constructor; QList::at does no other check.
    QLineEdit* edit(int i) const { return edits.at(i); }

    // Owns the layout and every edit as children; the pointers in edits die with it.
    QDialog window;
    QList<QLineEdit*> edits;
};

// A key-press handler that keeps only the characters `keep` accepts.
void filterChars(QLineEdit* edit, std::function<bool(QChar&)> keep) {
    // keep is moved into the handler. A refused character is replaced by a null QChar, which the
    // router treats as swallowed, as the "swallowed" row of keyPressChangesOrSwallowsChar expects.
    tv::KeyRouter::onKeyPress(edit, [keep = std::move(keep)](QChar& ch) {
        if (!keep(ch)) {
            ch = QChar();
        }
    });
}

// Samples one pixel at the centre of a grab of the widget, away from its frame, so the result is
// the painted inside rather than the palette value.
QColor colourInside(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A dialog armed with the button keys: an edit, a memo, a radio item, the button "Ok" (which the
// designer made the default one), a button that has a key table of its own, and "Cancelar". What
// each action was given is counted.
class ButtonWindow {
public:
    // The member initialisers have already created all six controls with window as parent before
    // this body runs, so the loop only places them in layout order. strayAction decides whether
    // armButtonKeys gets a second callback or an empty std::function.
    explicit ButtonWindow(bool strayAction) {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, memo, radio, ok, own, cancel})
            layout->addWidget(w);
        // The buttonKeys test expects armButtonKeys to take this default away again, so ENTER in
        // an edit or on a radio item clicks nothing.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(own, &QPushButton::clicked, [this] { ++ownClicks; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancelClicks; });
        // own's handler consumes ENTER and ESC by setting key to 0 and logs them, so the rows for
        // own expect neither a click nor an escape; SPACE is left alone and still clicks the
        // button.
        tv::KeyRouter::onKeyDown(own, [this](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Escape) {
                ownKeys.append(key);
                key = 0;
            }
        });
        // Stays empty when strayAction is false, which the ESC-in-a-memo row uses to check that
        // nothing runs at all.
        std::function<void()> stray;
        if (strayAction)
            stray = [this] {
                ++strays;
            };
        // Armed after every handler above is in place. Per the buttonKeys rows, the first callback
        // runs for ESC on a button and the second for ESC in an edit, a memo or a radio item.
        tv::armButtonKeys(
            &window, [this] { ++escapes; }, stray);
    }
    // Maps a data-row name to its control; any name not in the list gives nullptr, which
    // buttonKeys would dereference, so rows must use these six names.
    QWidget* control(const QString& name) const {
        const std::pair<const char*, QWidget*> controls[] = {
            {"edit", edit}, {"memo", memo}, {"radio", radio}, {"ok", ok}, {"own", own}, {"cancel", cancel}};
        for (const auto& [n, w] : controls)
            if (name == QLatin1String(n))
                return w;
        return nullptr;
    }

    // Declared before the controls on purpose: members are built in declaration order, and the
    // initialisers below pass &window as parent.
    QDialog window;
    QLineEdit* edit = new QLineEdit(&window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    QRadioButton* radio = new QRadioButton(QStringLiteral("F7 - Código"), &window);
    QPushButton* ok = new QPushButton(QStringLiteral("ENTER - Ok"), &window);
    QPushButton* own = new QPushButton(QStringLiteral("&Aplicar"), &window);
    QPushButton* cancel = new QPushButton(QStringLiteral("ESC - Voltar"), &window);
    // Bumped by the connected lambdas; buttonKeys compares each with the row's expectation.
    int okClicks = 0, ownClicks = 0, cancelClicks = 0, escapes = 0, strays = 0;
    // ENTER and ESC in the order own's key-down handler swallowed them.
    QList<int> ownKeys;
};

} // namespace

// Each private slot is a test function that QTest runs; a slot ending in _data supplies the rows
// of the slot with the same name.
class TestWidgets : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    // Key routing
    void routesKeyDownThenTypedChar_data();
    void routesKeyDownThenTypedChar();
    void keyDownSwallowsKey_data();
    void keyDownSwallowsKey();
    void keyPressChangesOrSwallowsChar_data();
    void keyPressChangesOrSwallowsChar();
    void changedCharPassesHandlersOnce();
    void changedCharActsAsItsKey();
    void charGoesToWidgetThatGotKeyDown();
    void tabIsLeftToFocusMovement();
    void handlersComeBeforeShortcutsButNotMnemonics();
    void handlerMayCloseOrDeleteWindow_data();
    void handlerMayCloseOrDeleteWindow();
    void handlerMayReplaceHandlers();

    // Button keys
    void buttonKeys_data();
    void buttonKeys();

    // Grid cells
    void gridDelegateDrawsAsQt_data();
    void gridDelegateDrawsAsQt();

    // Form conventions
    void focusMovesInTabOrder_data();
    void focusMovesInTabOrder();
    void focusColours_data();
    void focusColours();
    void forcedCaseOnTyping_data();
    void forcedCaseOnTyping();
    void forcedCaseOnPasteKeepsCursor_data();
    void forcedCaseOnPasteKeepsCursor();
    void dateEditTyping_data();
    void dateEditTyping();
    void dateEditSetText_data();
    void dateEditSetText();
    void characterFilters_data();
    void characterFilters();
    void specialEdits_data();
    void specialEdits();
    void refusedCharsNeverReachEdit();

    // Typing limit
    void typingLimitHoldsBackOnlyTheUser_data();
    void typingLimitHoldsBackOnlyTheUser();
    void typingLimitCutsADrop();
    void typingLimitKeepsATextSetWithSignalsBlocked();
    void typingLimitAndLetterCaseInEitherOrder_data();
    void typingLimitAndLetterCaseInEitherOrder();
    void typingLimitLeavesADateMaskAlone();

    // Radio groups
    void radioGroupItemIndex_data();
    void radioGroupItemIndex();
    void radioGroupMouseAndArrows();
    void radioGroupColumns_data();
    void radioGroupColumns();
    void radioGroupKeepsIndexOverNewItems();
    void radioGroupIsOneTabStop();

    // Window test helpers
    void modalLeftOpenIsClosedAndReported();
    void nestedModalIsAnsweredByItsOwnWatcher();
};

// Runs after each test function; a modal window still active here means a dialog was never
// answered and would block every test after it.
void TestWidgets::cleanup() {
    QVERIFY(!QApplication::activeModalWidget());
}

// ---- Key routing ------------------------------------------------------------------------------

void TestWidgets::routesKeyDownThenTypedChar_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("typed"); // empty: the key types nothing

    // typed holds what the key-press handler should see: ENTER and keypad ENTER both deliver a
    // carriage return, ESC and BACKSPACE their control characters, and CTRL with a letter the
    // control character of that letter.
    QTest::newRow("ENTER") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "\r";
    // Keypad ENTER is sent with KeypadModifier, and the modifiers column expects it back unchanged
    // in key down.
    QTest::newRow("keypad ENTER") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "\r";
    QTest::newRow("ESC") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << "\x1b";
    QTest::newRow("BACKSPACE") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << "\b";
    QTest::newRow("CTRL+P") << int(Qt::Key_P) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x10";
    QTest::newRow("CTRL+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x06";
    QTest::newRow("CTRL+G") << int(Qt::Key_G) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x07";
    QTest::newRow("CTRL+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x01";
    QTest::newRow("CTRL+Z") << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x1a";
    QTest::newRow("letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << "a";
    QTest::newRow("digit") << int(Qt::Key_7) << Qt::KeyboardModifiers() << "7";
    QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << " ";
    // Function, editing and arrow keys, CTRL with a digit and ALT with a letter reach key down
    // only and type nothing.
    QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "";
    QTest::newRow("INS") << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << "";
    QTest::newRow("DEL") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << "";
    QTest::newRow("DOWN") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << "";
    QTest::newRow("UP") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << "";
    QTest::newRow("CTRL+1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("ALT+S") << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::AltModifier) << "";
}

// One keyClick must give exactly one key-down entry with the same modifiers and exactly the
// expected characters; the modifier presses QTest adds are filtered out by record.
void TestWidgets::routesKeyDownThenTypedChar() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, typed);

    EditWindow form(1);
    QVERIFY(form.show());
    RoutedKeys keys;
    record(form.edit(0), keys);

    QTest::keyClick(form.edit(0), Qt::Key(key), modifiers);

    QCOMPARE(keys.keysDown, QList<int>{key});
    QCOMPARE(keys.modifiers, QList<Qt::KeyboardModifiers>{modifiers});
    QCOMPARE(keys.typed, typed);
}

void TestWidgets::keyDownSwallowsKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after"); // the edit's text after the key

    // X, BACKSPACE and DEL are swallowed in key down and leave "ab" as it was; Y is let through
    // and appended.
    QTest::newRow("letter") << int(Qt::Key_X) << "ab"
                            << "ab";
    QTest::newRow("BACKSPACE") << int(Qt::Key_Backspace) << "ab"
                               << "ab";
    QTest::newRow("DEL") << int(Qt::Key_Delete) << "ab"
                         << "ab";
    QTest::newRow("other keys pass") << int(Qt::Key_Y) << "ab"
                                     << "aby";
}

void TestWidgets::keyDownSwallowsKey() {
    QFETCH(int, key);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // Every key but Y is swallowed in key down; DEL is pressed at the start, the others at the end.
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    edit->setText(before);
    // DEL deletes forward, so its cursor goes to the start where there is a character to remove;
    // the others sit at the end. Either way a key that got through would visibly change the text.
    edit->setCursorPosition(key == Qt::Key_Delete ? 0 : int(before.size()));
    int charsSeen = 0;
    tv::KeyRouter::onKeyDown(edit, [](int& k, Qt::KeyboardModifiers) {
        if (k != Qt::Key_Y) {
            // Setting key to 0 swallows the key before the widget and the key-press handler get
            // it.
            k = 0;
        }
    });
    tv::KeyRouter::onKeyPress(edit, [&charsSeen](QChar&) { ++charsSeen; });

    QTest::keyClick(edit, Qt::Key(key));

    QCOMPARE(edit->text(), after);
    // A swallowed key brings no character either: the key-press handler ran once only in the row
    // where the text changed.
    QCOMPARE(charsSeen, after == before ? 0 : 1);
}

void TestWidgets::keyPressChangesOrSwallowsChar_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // The handler swallows 'x', turns '.' into ',' and 'a' into 'b'.
    QTest::newRow("kept") << "123"
                          << "123";
    QTest::newRow("swallowed") << "xyx"
                               << "y";
    QTest::newRow("changed") << "1.5"
                             << "1,5";
    QTest::newRow("changed letter") << "aza"
                                    << "bzb";
    // Traced: a becomes b, . becomes a comma, x is dropped, . becomes a comma, a becomes b, giving
    // "b,,b".
    QTest::newRow("mixed") << "a.x.a"
                           << "b,,b";
    // Only the plain letter a is mapped; accented characters such as ç and ã pass through
    // untouched.
    QTest::newRow("accented kept") << "ação"
                                   << "bção";
}

void TestWidgets::keyPressChangesOrSwallowsChar() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EditWindow form(1);
    QVERIFY(form.show());
    tv::KeyRouter::onKeyPress(form.edit(0), [](QChar& ch) {
        if (ch == u'x') {
            ch = QChar();
        } else if (ch == u'.') {
            ch = u',';
        } else if (ch == u'a') {
            ch = u'b';
        }
    });

    // Each character goes through the handler once, so the expected text is the typed one with the
    // three rules applied.
    tv::test::typeInto(form.edit(0), typed);

    QCOMPARE(form.edit(0)->text(), expected);
}

void TestWidgets::changedCharPassesHandlersOnce() {
    // A handler that swaps two letters would loop forever if the changed key came back to it.
    EditWindow form(1);
    QVERIFY(form.show());
    int keysDown = 0;
    int charsSeen = 0;
    tv::KeyRouter::onKeyDown(form.edit(0), [&keysDown](int&, Qt::KeyboardModifiers) { ++keysDown; });
    tv::KeyRouter::onKeyPress(form.edit(0), [&charsSeen](QChar& ch) {
        ++charsSeen;
        ch = ch == u'a' ? u'b' : u'a';
    });

    // "abba" swapped letter by letter gives "baab"; four keys down and four characters seen prove
    // no changed character was fed back into the handlers.
    QTest::keyClicks(form.edit(0), "abba");

    QCOMPARE(form.edit(0)->text(), QStringLiteral("baab"));
    QCOMPARE(keysDown, 4);
    QCOMPARE(charsSeen, 4);
}

void TestWidgets::changedCharActsAsItsKey() {
    // A character changed into ENTER or BACKSPACE acts as that key on the widget.
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    QSignalSpy returns(edit, &QLineEdit::returnPressed);
    tv::KeyRouter::onKeyPress(edit, [](QChar& ch) {
        if (ch == u'#') {
            ch = u'\r';
        } else if (ch == u'<') {
            ch = u'\b';
        }
    });

    // "abc" is typed, '<' becomes BACKSPACE and erases c, and '#' becomes a carriage return that
    // fires returnPressed without adding text.
    QTest::keyClicks(edit, "abc<#");

    QCOMPARE(edit->text(), QStringLiteral("ab"));
    // One returnPressed: the changed character acted as ENTER on the edit itself.
    QCOMPARE(returns.count(), 1);
}

void TestWidgets::charGoesToWidgetThatGotKeyDown() {
    // ENTER moves on in key down; its character is still the first edit's to refuse.
    EditWindow form(2);
    QVERIFY(form.show());
    form.edit(0)->setFocus();
    QString firstSaw;
    QString secondSaw;
    // Each edit moves focus on during key down, before its character is routed anywhere.
    for (QLineEdit* edit : form.edits) {
        tv::KeyRouter::onKeyDown(edit, [edit](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return) {
                tv::focusNext(edit);
            }
        });
    }
    // The first edit sees the carriage return and swallows it; the second must see nothing, so the
    // character stays with the widget that got key down even though focus has already moved.
    tv::KeyRouter::onKeyPress(form.edit(0), [&firstSaw](QChar& ch) {
        firstSaw.append(ch);
        ch = QChar();
    });
    tv::KeyRouter::onKeyPress(form.edit(1), [&secondSaw](QChar& ch) { secondSaw.append(ch); });

    QTest::keyClick(form.edit(0), Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget(), form.edit(1));
    QCOMPARE(firstSaw, QStringLiteral("\r"));
    QCOMPARE(secondSaw, QString());
}

void TestWidgets::tabIsLeftToFocusMovement() {
    EditWindow form(2);
    QVERIFY(form.show());
    form.edit(0)->setFocus();
    RoutedKeys keys;
    record(form.edit(0), keys);

    // TAB is left to Qt's own focus handling: focus must move, and the router must give the edit's
    // handlers neither a key nor a character.
    QTest::keyClick(form.edit(0), Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), form.edit(1));
    QVERIFY(keys.keysDown.isEmpty());
    QVERIFY(keys.typed.isEmpty());
}

// CTRL+P and F5 are also window shortcuts, and ALT+S is the mnemonic of &Salvar. The handlers must
// get the first two before the shortcuts do, and the shortcuts then must not fire, while ALT+S
// goes to the button.
void TestWidgets::handlersComeBeforeShortcutsButNotMnemonics() {
    EditWindow form(1);
    auto* salvar = new QPushButton(QStringLiteral("&Salvar"), &form.window);
    form.window.layout()->addWidget(salvar);
    // Both shortcuts are parented to the window, so they would fire from any child with focus if
    // the router let the keys through.
    auto* print = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), &form.window);
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), &form.window);
    QSignalSpy printed(print, &QShortcut::activated);
    QSignalSpy refreshed(refresh, &QShortcut::activated);
    QSignalSpy saved(salvar, &QPushButton::clicked);
    QVERIFY(form.show());
    form.edit(0)->setFocus();
    RoutedKeys keys;
    record(form.edit(0), keys);

    QTest::keyClick(form.edit(0), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(form.edit(0), Qt::Key_F5);
    QTest::keyClick(form.edit(0), Qt::Key_S, Qt::AltModifier);

    // ALT+S is missing from key down: the mnemonic takes it before the handlers see it.
    QCOMPARE(keys.keysDown, (QList<int>{Qt::Key_P, Qt::Key_F5}));
    // Only CTRL+P types a character; F5 types none.
    QCOMPARE(keys.typed, QStringLiteral("\x10"));
    QCOMPARE(printed.count(), 0);
    QCOMPARE(refreshed.count(), 0);
    QTRY_COMPARE(saved.count(), 1); // a mnemonic clicks with a short animation
}

void TestWidgets::handlerMayCloseOrDeleteWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("onKeyDown");
    QTest::addColumn<int>("expectedCharsSeen");

    // Closing leaves the widget alive, so its character still comes (as ESC does in the
    // message box); once the widget is gone, nothing more reaches its handlers.
    QTest::newRow("close window in key down") << "close" << true << 1;
    QTest::newRow("close window in key press") << "close" << false << 1;
    QTest::newRow("delete window later in key down") << "deleteLater" << true << 1;
    QTest::newRow("delete edit in key down") << "deleteEdit" << true << 0;
    QTest::newRow("delete edit in key press") << "deleteEdit" << false << 1;
    QTest::newRow("delete window in key down") << "deleteWindow" << true << 0;
    QTest::newRow("delete window in key press") << "deleteWindow" << false << 1;
}

// The handlers act in the middle of a routed key; QPointer lets the test see afterwards whether
// the edit and the window survived each action.
void TestWidgets::handlerMayCloseOrDeleteWindow() {
    QFETCH(QString, action);
    QFETCH(bool, onKeyDown);
    QFETCH(int, expectedCharsSeen);

    QPointer<QDialog> window(new QDialog);
    auto* layout = new QVBoxLayout(window);
    QPointer<QLineEdit> edit(new QLineEdit(window));
    layout->addWidget(edit);
    layout->addWidget(new QLineEdit(window));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    edit->setFocus();
    // returnPressed shows whether the swallowed ENTER still reached QLineEdit; QSignalSpy takes a
    // raw pointer, hence edit.data().
    QSignalSpy returns(edit.data(), &QLineEdit::returnPressed);
    // Captures action, edit and window by reference, so it always acts on the current QPointer
    // values.
    auto act = [&] {
        if (action == "close") {
            window->close();
        } else if (action == "deleteLater") {
            window->deleteLater();
        } else if (action == "deleteEdit") {
            delete edit.data();
        } else {
            delete window.data();
        }
    };
    int charsSeen = 0;
    tv::KeyRouter::onKeyDown(edit, [&](int&, Qt::KeyboardModifiers) {
        if (onKeyDown) {
            act();
        }
    });
    tv::KeyRouter::onKeyPress(edit, [&](QChar& ch) {
        ++charsSeen;
        if (!onKeyDown) {
            act();
        }
        // Swallows the character, so no returnPressed is expected even where the edit survives.
        ch = QChar();
    });

    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(charsSeen, expectedCharsSeen);
    if (action == "close") {
        // Closing only hides the dialog, so the QPointer still holds it.
        QVERIFY(window && !window->isVisible());
        QCOMPARE(returns.count(), 0);
    } else if (action == "deleteEdit") {
        QVERIFY(edit.isNull());
        QVERIFY(window);
    } else {
        // The deleteLater and deleteWindow rows: QTRY_VERIFY spins the event loop, which lets a
        // deferred delete run.
        QTRY_VERIFY(window.isNull());
    }
    // Deletes whatever survived; where the window is already gone, data() is null and deleting
    // null does nothing, so this covers every row.
    delete window.data();
}

void TestWidgets::handlerMayReplaceHandlers() {
    // A handler that installs others runs to its end on its own copy.
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    QString log;
    // On every character this installs a new handler, then finishes with its own copy and logs
    // "first:a". The expected log shows that onKeyPress replaces the previous handler: b reaches
    // only the second one.
    tv::KeyRouter::onKeyPress(edit, [edit, &log](QChar& ch) {
        const QString tag = QStringLiteral("first:");
        tv::KeyRouter::onKeyPress(edit, [&log](QChar& next) { log += QStringLiteral("second:") + next; });
        log += tag + ch;
    });

    QTest::keyClicks(edit, "ab");

    QCOMPARE(log, QStringLiteral("first:asecond:b"));
    // Neither handler changes the character, so both letters are typed.
    QCOMPARE(edit->text(), QStringLiteral("ab"));
}

// ---- Button keys ------------------------------------------------------------------------------

void TestWidgets::buttonKeys_data() {
    QTest::addColumn<QString>("control"); // focused
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("strayAction");
    QTest::addColumn<QString>("clicked"); // the button pressed, if any
    QTest::addColumn<int>("escapes");
    QTest::addColumn<int>("strays");
    QTest::addColumn<QList<int>>("ownKeys");

    // The empty modifier set shared by most rows.
    const Qt::KeyboardModifiers none;
    const int enter = Qt::Key_Return, esc = Qt::Key_Escape;
    // ENTER, keypad ENTER and SPACE press the focused button itself, whichever one is the default.
    QTest::newRow("ENTER on a button presses it")
        << "ok" << enter << none << true << "ok" << 0 << 0 << QList<int>{};
    QTest::newRow("ENTER on another button")
        << "cancel" << enter << none << true << "cancel" << 0 << 0 << QList<int>{};
    QTest::newRow("keypad ENTER") << "ok" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true << "ok" << 0 << 0 << QList<int>{};
    QTest::newRow("SPACE on a button presses it")
        << "cancel" << int(Qt::Key_Space) << none << true << "cancel" << 0 << 0 << QList<int>{};
    // ESC on a button runs the escape action and clicks nothing.
    QTest::newRow("ESC on a button: the escape action")
        << "ok" << esc << none << true << "" << 1 << 0 << QList<int>{};
    // ENTER in an edit or on a radio item must not fall through to the default Ok.
    QTest::newRow("ENTER in an edit presses no default button")
        << "edit" << enter << none << true << "" << 0 << 0 << QList<int>{};
    QTest::newRow("ENTER on a radio item presses no default button")
        << "radio" << enter << none << true << "" << 0 << 0 << QList<int>{};
    // ESC in an edit, a memo or on a radio item runs the stray action instead of the escape
    // action; without a stray action nothing runs.
    QTest::newRow("ESC in an edit: the stray action")
        << "edit" << esc << none << true << "" << 0 << 1 << QList<int>{};
    QTest::newRow("ESC in a memo: the stray action")
        << "memo" << esc << none << true << "" << 0 << 1 << QList<int>{};
    QTest::newRow("ESC on a radio item: the stray action")
        << "radio" << esc << none << true << "" << 0 << 1 << QList<int>{};
    QTest::newRow("ESC in a memo without a stray action")
        << "memo" << esc << none << false << "" << 0 << 0 << QList<int>{};
    // own's key-down handler sees ENTER and ESC before the button keys and swallows them, so no
    // click and no action follow; SPACE is not swallowed and clicks own.
    QTest::newRow("a button's own key table comes first: ENTER")
        << "own" << enter << none << true << "" << 0 << 0 << QList<int>{enter};
    QTest::newRow("a button's own key table comes first: ESC")
        << "own" << esc << none << true << "" << 0 << 0 << QList<int>{esc};
    QTest::newRow("SPACE on a button with its own key table")
        << "own" << int(Qt::Key_Space) << none << true << "own" << 0 << 0 << QList<int>{};
}

void TestWidgets::buttonKeys() {
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, strayAction);
    QFETCH(QString, clicked);
    QFETCH(int, escapes);
    QFETCH(int, strays);
    QFETCH(QList<int>, ownKeys);

    ButtonWindow w(strayAction);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QWidget* focused = w.control(control);
    focused->setFocus();
    // Checks that the row's control really took focus, so a row could not pass with the key going
    // elsewhere.
    QCOMPARE(QApplication::focusWidget(), focused);

    QTest::keyClick(focused, Qt::Key(key), modifiers);

    // Exactly the button named in clicked was pressed once, and the others not at all; an empty
    // name expects no click anywhere.
    QCOMPARE(w.okClicks, clicked == "ok" ? 1 : 0);
    QCOMPARE(w.cancelClicks, clicked == "cancel" ? 1 : 0);
    QCOMPARE(w.ownClicks, clicked == "own" ? 1 : 0);
    QCOMPARE(w.escapes, escapes);
    QCOMPARE(w.strays, strays);
    QCOMPARE(w.ownKeys, ownKeys);
    QVERIFY(w.window.isVisible()); // no key closed the dialog by itself
    // armButtonKeys is expected to have cleared the default set in ButtonWindow.
    QVERIFY(!w.ok->isDefault());
}

// ---- Form conventions -------------------------------------------------------------------------

void TestWidgets::focusMovesInTabOrder_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");

    // Tab order: first, disabled, boxed (inside a group box), hidden, clickOnly, last; a label
    // sits between them.
    QTest::newRow("next skips disabled") << "first" << true << "boxed";
    QTest::newRow("next skips hidden and click-only") << "boxed" << true << "last";
    // Both directions wrap round the ends of the chain.
    QTest::newRow("next wraps at the end") << "last" << true << "first";
    QTest::newRow("previous wraps at the start") << "first" << false << "last";
    QTest::newRow("previous skips hidden and click-only") << "last" << false << "boxed";
    QTest::newRow("previous skips disabled") << "boxed" << false << "first";
}

void TestWidgets::focusMovesInTabOrder() {
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, expected);

    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    // Adds to the parent's own layout, so each parent needs a layout first: the box is given one
    // before boxed is added.
    auto addEdit = [&](const QString& name, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        parent->layout()->addWidget(edit);
        return edit;
    };
    // Creation order gives the default tab order listed in the data comment.
    addEdit("first", &window);
    addEdit("disabled", &window)->setEnabled(false);
    layout->addWidget(new QLabel(QStringLiteral("Rótulo"), &window));
    auto* box = new QGroupBox(&window);
    box->setLayout(new QVBoxLayout);
    layout->addWidget(box);
    addEdit("boxed", box);
    addEdit("hidden", &window)->hide();
    addEdit("clickOnly", &window)->setFocusPolicy(Qt::ClickFocus);
    addEdit("last", &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // findChild searches recursively, so boxed is found inside the group box too; a name not in
    // the data would leave start null.
    auto* start = window.findChild<QLineEdit*>(from);
    start->setFocus();

    forward ? tv::focusNext(start) : tv::focusPrevious(start);

    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), expected);
}

void TestWidgets::focusColours_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("expected");

    // Focused controls show white inside and resting ones the inactive border colour, over the
    // menu background given to each first.
    QTest::newRow("edit focused") << "edit" << true << QColor(Qt::white);
    QTest::newRow("edit resting") << "edit" << false << tv::inactiveBorderColor();
    QTest::newRow("grid focused") << "grid" << true << QColor(Qt::white);
    QTest::newRow("grid resting") << "grid" << false << tv::inactiveBorderColor();
    QTest::newRow("memo resting") << "memo" << false << tv::inactiveBorderColor();
}

void TestWidgets::focusColours() {
    QFETCH(QString, kind);
    QFETCH(bool, focused);
    QFETCH(QColor, expected);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* widget = nullptr;
    if (kind == "edit") {
        widget = new QLineEdit(&window);
    } else if (kind == "grid") {
        widget = new QTableView(&window);
    } else {
        widget = new QPlainTextEdit(&window);
    }
    layout->addWidget(widget);
    widget->setMinimumSize(120, 60);
    // Each control gets the menu background first, so the check shows setFocusColor painting over
    // it.
    tv::setBackground(widget, tv::menuColor());
    window.show();
    // Exposed is enough here: the colour is read from a grab and setFocusColor is given the focus
    // state directly, so keyboard focus is not needed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    tv::setFocusColor(widget, focused);

    // What shows, not only what the palette says: the inside of the control is painted so.
    QCOMPARE(colourInside(widget), expected);
}

void TestWidgets::forcedCaseOnTyping_data() {
    QTest::addColumn<tv::LetterCase>("letterCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    using tv::LetterCase;
    QTest::newRow("upper") << LetterCase::Upper << "joão da silva"
                           << "JOÃO DA SILVA";
    // Accented letters take their upper-case forms too; digits and signs such as the comma, the
    // hyphen and º are left as they are.
    QTest::newRow("upper accents") << LetterCase::Upper << "ação é côté ü"
                                   << "AÇÃO É CÔTÉ Ü";
    QTest::newRow("upper digits and signs") << LetterCase::Upper << "rua 7, nº 12-b"
                                            << "RUA 7, Nº 12-B";
    QTest::newRow("lower") << LetterCase::Lower << "Jose@Exemplo.COM.br"
                           << "jose@exemplo.com.br";
    QTest::newRow("lower accents") << LetterCase::Lower << "ÉÇÃÕ"
                                   << "éçãõ";
}

void TestWidgets::forcedCaseOnTyping() {
    QFETCH(tv::LetterCase, letterCase);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EditWindow form(1);
    QVERIFY(form.show());
    tv::forceCase(form.edit(0), letterCase);

    tv::test::typeInto(form.edit(0), typed);

    QCOMPARE(form.edit(0)->text(), expected);
    // The cursor must end after the last character, so forcing the case does not move it.
    QCOMPARE(form.edit(0)->cursorPosition(), expected.size());
}

void TestWidgets::forcedCaseOnPasteKeepsCursor_data() {
    QTest::addColumn<tv::LetterCase>("letterCase");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");

    using tv::LetterCase;
    // expectedCursor is the paste position plus the pasted length: 0 + 10, 1 + 2 and 0 + 9.
    QTest::newRow("upper at end") << LetterCase::Upper << "" << 0 << "maria josé"
                                  << "MARIA JOSÉ" << 10;
    QTest::newRow("upper in the middle") << LetterCase::Upper << "AB" << 1 << "çx"
                                         << "AÇXB" << 3;
    QTest::newRow("lower at start") << LetterCase::Lower << "com" << 0 << "WWW.Ação."
                                    << "www.ação.com" << 9;
}

void TestWidgets::forcedCaseOnPasteKeepsCursor() {
    QFETCH(tv::LetterCase, letterCase);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);

    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    tv::forceCase(edit, letterCase);
    edit->setText(before);
    edit->setCursorPosition(cursor);
    edit->setFocus();
    // CTRL+V pastes from the system clipboard, so each row writes the pasted text there first.
    QApplication::clipboard()->setText(pasted);

    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), expectedCursor);

    // Typing goes on where the cursor was left.
    const bool upper = letterCase == tv::LetterCase::Upper;
    // Typing the other case must come out forced at expectedCursor, which proves the cursor stayed
    // right after the pasted text.
    tv::test::typeInto(edit, upper ? "z" : "Z");
    QCOMPARE(edit->text().mid(expectedCursor, 1), upper ? "Z" : "z");
}

void TestWidgets::dateEditTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // The mask shows blanks where no digit was typed; typing starts at the first position and
    // steps over the slashes.
    QTest::newRow("empty") << ""
                           << "  /  /    ";
    // The mask does not check that the date exists: 31/02 is taken as typed.
    QTest::newRow("full date") << "31022024"
                               << "31/02/2024";
    QTest::newRow("partial date") << "0103"
                                  << "01/03/    ";
    // Digits beyond the eight places are dropped.
    QTest::newRow("too many digits") << "3112209912"
                                     << "31/12/2099";
    // Letters are refused, so 1 and 2 fill the day.
    QTest::newRow("letters refused") << "a1b2c"
                                     << "12/  /    ";
    // QTest::keyClicks sends '\b' as BACKSPACE; the two presses take out the month digits and
    // leave blanks, keeping the slash.
    QTest::newRow("backspace") << "0103\b\b"
                               << "01/  /    ";
}

void TestWidgets::dateEditTyping() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    tv::makeDateEdit(edit);
    edit->setFocus();
    // Typing starts from the first position of the mask, whatever place focus gave the cursor.
    edit->setCursorPosition(0);

    QTest::keyClicks(edit, typed);

    QCOMPARE(tv::maskText(edit), expected);
}

void TestWidgets::dateEditSetText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("date") << "01/01/1800"
                          << "01/01/1800";
    QTest::newRow("empty mask") << "  /  /    "
                                << "  /  /    ";
    QTest::newRow("empty text") << ""
                                << "  /  /    ";
}

void TestWidgets::dateEditSetText() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // No window is shown: setText needs no focus and no event loop.
    QLineEdit edit;
    tv::makeDateEdit(&edit);
    // A full date is set first, so each row checks that setText replaces it and that empty text
    // goes back to the blank mask.
    edit.setText("31/12/2099");

    edit.setText(text);

    QCOMPARE(tv::maskText(&edit), expected);
}

void TestWidgets::characterFilters_data() {
    QTest::addColumn<QChar>("ch");
    QTest::addColumn<bool>("money");
    QTest::addColumn<QChar>("moneyChar"); // what a kept money character becomes
    QTest::addColumn<bool>("digit");
    QTest::addColumn<bool>("refused");

    // The money filter keeps digits, the comma, the period and BACKSPACE and turns the period into
    // a comma; the digit filter keeps only ASCII digits and BACKSPACE; only ENTER, ESC and the
    // double quote are refused.
    QTest::newRow("0") << QChar(u'0') << true << QChar(u'0') << true << false;
    QTest::newRow("9") << QChar(u'9') << true << QChar(u'9') << true << false;
    QTest::newRow("comma") << QChar(u',') << true << QChar(u',') << false << false;
    QTest::newRow("period") << QChar(u'.') << true << QChar(u',') << false << false;
    QTest::newRow("backspace") << QChar(u'\b') << true << QChar(u'\b') << true << false;
    QTest::newRow("minus") << QChar(u'-') << false << QChar() << false << false;
    QTest::newRow("letter") << QChar(u'a') << false << QChar() << false << false;
    QTest::newRow("asterisk") << QChar(u'*') << false << QChar() << false << false;
    // A digit of another script is no digit for either filter.
    QTest::newRow("arabic-indic digit") << QChar(u'\u0663') << false << QChar() << false << false;
    QTest::newRow("ENTER") << QChar(u'\r') << false << QChar() << false << true;
    QTest::newRow("ESC") << QChar(u'\x1b') << false << QChar() << false << true;
    QTest::newRow("double quote") << QChar(u'"') << false << QChar() << false << true;
    QTest::newRow("single quote") << QChar(u'\'') << false << QChar() << false << false;
}

void TestWidgets::characterFilters() {
    QFETCH(QChar, ch);
    QFETCH(bool, money);
    QFETCH(QChar, moneyChar);
    QFETCH(bool, digit);
    QFETCH(bool, refused);

    // keepMoneyChar may rewrite its argument, so it gets a copy and ch stays whole for the other
    // two filters.
    QChar forMoney = ch;
    QCOMPARE(tv::keepMoneyChar(forMoney), money);
    // moneyChar is checked only for kept characters; for refused ones the column holds a null
    // QChar that is never compared.
    if (money) {
        QCOMPARE(forMoney, moneyChar);
    }
    QCOMPARE(tv::keepDigitChar(ch), digit);
    QCOMPARE(tv::isRefusedChar(ch), refused);
}

void TestWidgets::specialEdits_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("money") << "money"
                           << "1234,56"
                           << "1234,56";
    QTest::newRow("money period") << "money"
                                  << "12.5"
                                  << "12,5";
    // Traced: minus, both letters, the space and the quote are dropped, leaving "123".
    QTest::newRow("money refuses") << "money"
                                   << "-1a2 b\"3"
                                   << "123";
    // Traced: 129, BACKSPACE removes the 9, then ",5" gives "12,5"; BACKSPACE is kept by the
    // filter, so it still edits.
    QTest::newRow("money backspace") << "money"
                                     << "129\b,5"
                                     << "12,5";
    QTest::newRow("digits") << "digits"
                            << "0341"
                            << "0341";
    // Period, comma, minus and letter are all dropped, leaving "123".
    QTest::newRow("digits refuse") << "digits"
                                   << "1.2,3-a"
                                   << "123";
    // BACKSPACE removes the 2, so "12\b3" ends as "13".
    QTest::newRow("digits backspace") << "digits"
                                      << "12\b3"
                                      << "13";
}

void TestWidgets::specialEdits() {
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EditWindow form(1);
    QVERIFY(form.show());
    if (kind == "money") {
        filterChars(form.edit(0), [](QChar& ch) { return tv::keepMoneyChar(ch); });
    } else {
        filterChars(form.edit(0), [](QChar& ch) { return tv::keepDigitChar(ch); });
    }

    QTest::keyClicks(form.edit(0), typed);

    QCOMPARE(form.edit(0)->text(), expected);
}

void TestWidgets::refusedCharsNeverReachEdit() {
    // An ordinary edit of a dialog: the double quote is never typed, ENTER does not act as the
    // edit's return, and ESC does not reach the dialog (which would close it).
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    edit->setFocus();
    // Keeps every character except the refused ones, so ENTER and ESC lose their characters while
    // ordinary text types as usual.
    filterChars(edit, [](QChar& ch) { return !tv::isRefusedChar(ch); });
    QSignalSpy returns(edit, &QLineEdit::returnPressed);

    // The text minus its two double quotes gives "disse sim".
    QTest::keyClicks(edit, "disse \"sim\"");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);

    QCOMPARE(edit->text(), QStringLiteral("disse sim"));
    QCOMPARE(returns.count(), 0);
    QVERIFY(form.window.isVisible());
}

// ---- Typing limit ------------------------------------------------------------------------------

namespace {
// Used only by the data rows; None means forceCase is not called, the others map to tv::LetterCase
// in the test.
enum class Case { None, Upper, Lower };
} // namespace

void TestWidgets::typingLimitHoldsBackOnlyTheUser_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<Case>("letterCase");
    QTest::addColumn<QString>("setByCode");
    QTest::addColumn<int>("selectFrom"); // -1: the cursor at the end
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("pasted"); // pasted with CTRL+V before typing
    QTest::addColumn<QString>("typed");  // '\b' presses BACKSPACE
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");

    // The limit counts what the user adds: typing stops at five characters and the cursor rests at
    // five.
    QTest::newRow("typing stops at the limit") << 5 << Case::None << "" << -1 << 0 << ""
                                               << "abcdefg"
                                               << "abcde" << 5;
    QTest::newRow("a key typed into a full box does nothing") << 5 << Case::None << "ABCDE" << 2 << 0 << ""
                                                              << "x"
                                                              << "ABCDE" << 2;
    // Traced: BC is selected, x replaces it giving "AxDE", y fills the fifth place giving "AxyDE",
    // z is refused; the cursor rests at 3.
    QTest::newRow("typing over a selection of a full box") << 5 << Case::None << "ABCDE" << 1 << 2 << ""
                                                           << "xyz"
                                                           << "AxyDE" << 3;
    // The room left is 8 − 3 = 5, so only "defgh" of the paste goes in.
    QTest::newRow("a paste is cut to what fits") << 8 << Case::None << "ABC" << -1 << 0 << "defghijk"
                                                 << ""
                                                 << "ABCdefgh" << 8;
    // Room is 6 − 4 = 2, so "xy" goes in at position 2 and the cursor ends at 4.
    QTest::newRow("a paste in the middle keeps its first characters")
        << 6 << Case::None << "ABCD" << 2 << 0 << "xyz"
        << ""
        << "ABxyCD" << 4;
    QTest::newRow("a paste into a full box does nothing") << 4 << Case::None << "ABCD" << 1 << 0 << "xyz"
                                                          << ""
                                                          << "ABCD" << 1;
    // The selection BCD is removed first, leaving "AE" with room 3, so "wxy" goes in and the
    // cursor ends at 4.
    QTest::newRow("a paste over a selection") << 5 << Case::None << "ABCDE" << 1 << 3 << "wxyz12"
                                              << ""
                                              << "AwxyE" << 4;
    // Text set by code is never cut, even well past the limit.
    QTest::newRow("a longer text set by code is shown whole")
        << 5 << Case::None << "ABCDEFGHIJ" << -1 << 0 << ""
        << ""
        << "ABCDEFGHIJ" << 10;
    QTest::newRow("typing into a longer text set by code is refused")
        << 5 << Case::None << "ABCDEFGHIJ" << -1 << 0 << ""
        << "k"
        << "ABCDEFGHIJ" << 10;
    QTest::newRow("a paste into a longer text is refused")
        << 5 << Case::None << "ABCDEFGHIJ" << 3 << 0 << "xy"
        << ""
        << "ABCDEFGHIJ" << 3;
    // Traced: BACKSPACE leaves six characters, still above five, so x is refused.
    QTest::newRow("a longer text shortened takes no more than it lost")
        << 5 << Case::None << "ABCDEFG" << -1 << 0 << ""
        << "\bx"
        << "ABCDEF" << 6;
    // Traced: four BACKSPACEs leave "ABC", x and y fill it to five, z and w are refused.
    QTest::newRow("deleting then typing up to the limit") << 5 << Case::None << "ABCDEFG" << -1 << 0 << ""
                                                          << "\b\b\b\bxyzw"
                                                          << "ABCxy" << 5;
    // The selected ABC is replaced by x, giving "xDEFG" at five; y and z are refused and the
    // cursor stays at 1.
    QTest::newRow("typing over part of a longer text") << 5 << Case::None << "ABCDEFG" << 0 << 3 << ""
                                                       << "xyz"
                                                       << "xDEFG" << 1;
    QTest::newRow("upper case still forced") << 6 << Case::Upper << "" << -1 << 0 << ""
                                             << "joão silva"
                                             << "JOÃO S" << 6;
    // Room is 6 − 2 = 4, so "ção " goes in upper-cased after A, and the cursor ends at 1 + 4 = 5.
    QTest::newRow("upper case on a paste cut to fit") << 6 << Case::Upper << "AB" << 1 << 0 << "ção da"
                                                      << ""
                                                      << "AÇÃO B" << 5;
    // Only the first five characters of the paste fit, lower-cased.
    QTest::newRow("lower case still forced") << 5 << Case::Lower << "" << -1 << 0 << "WWW.EXEMPLO"
                                             << ""
                                             << "www.e" << 5;
    // A code-set text longer than the limit still takes the forced case.
    QTest::newRow("a longer text set by code takes the case and stays whole")
        << 3 << Case::Upper << "maria josé" << -1 << 0 << ""
        << ""
        << "MARIA JOSÉ" << 10;
    // A limit of 0 means no limit at all.
    QTest::newRow("no limit") << 0 << Case::Upper << "" << -1 << 0 << ""
                              << "abcdefghij"
                              << "ABCDEFGHIJ" << 10;
}

void TestWidgets::typingLimitHoldsBackOnlyTheUser() {
    QFETCH(int, limit);
    QFETCH(Case, letterCase);
    QFETCH(QString, setByCode);
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, pasted);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);

    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    // limitTyping comes before forceCase here; typingLimitAndLetterCaseInEitherOrder covers the
    // other order.
    tv::limitTyping(edit, limit);
    if (letterCase != Case::None)
        tv::forceCase(edit, letterCase == Case::Upper ? tv::LetterCase::Upper : tv::LetterCase::Lower);
    QCOMPARE(tv::typingLimit(edit), limit);
    QSignalSpy rejected(edit, &QLineEdit::inputRejected);
    // setText after both are installed, so the code-set text gets the case but not the limit; it
    // also leaves the cursor at the end.
    edit->setText(setByCode);
    edit->setFocus();
    // setSelection also moves the cursor to the end of the selection; rows with -1 keep the cursor
    // at the end where setText left it.
    if (selectFrom >= 0)
        edit->setSelection(selectFrom, selectLength);
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    }
    tv::test::typeInto(edit, typed);

    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->cursorPosition(), expectedCursor);
    QCOMPARE(rejected.count(), 0); // nothing went through QLineEdit's own maximum length
}

// Text dropped into the edit is held back like text pasted.
void TestWidgets::typingLimitCutsADrop() {
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    tv::limitTyping(edit, 6);
    tv::forceCase(edit, tv::LetterCase::Upper);
    edit->setText("ABCD");
    QMimeData data;
    data.setText("xyz");
    // Dropped near the right edge, so the text goes after the last character; the room left is 6 −
    // 4 = 2, so "xyz" comes in as "XY".
    const QPointF end(edit->width() - 2, edit->height() / 2.0);
    // The drop follows a drag enter, as a real drag would.
    QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);

    QCOMPARE(edit->text(), QStringLiteral("ABCDXY"));
}

// A text set by code while the edit's signals are blocked is still the text the limit starts from.
void TestWidgets::typingLimitKeepsATextSetWithSignalsBlocked() {
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    tv::limitTyping(edit, 5);
    edit->blockSignals(true);
    edit->setText("ABCDEFGH");
    edit->blockSignals(false);
    edit->setFocus();
    // end(false) moves the cursor to the end without selecting.
    edit->end(false);

    // Eight characters against a limit of five: one more is refused.
    tv::test::typeInto(edit, "x");
    QCOMPARE(edit->text(), QStringLiteral("ABCDEFGH"));
    // Four BACKSPACEs leave "ABCD", and then only x fits the fifth place.
    tv::test::typeInto(edit, "\b\b\b\bxyz");
    QCOMPARE(edit->text(), QStringLiteral("ABCDx"));
}

// forceCase and limitTyping share the validator slot: neither undoes the other, whichever comes
// first.
void TestWidgets::typingLimitAndLetterCaseInEitherOrder_data() {
    QTest::addColumn<bool>("caseFirst");
    QTest::newRow("case, then limit") << true;
    QTest::newRow("limit, then case") << false;
}

void TestWidgets::typingLimitAndLetterCaseInEitherOrder() {
    QFETCH(bool, caseFirst);
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    if (caseFirst)
        tv::forceCase(edit, tv::LetterCase::Lower);
    tv::limitTyping(edit, 4);
    if (!caseFirst)
        tv::forceCase(edit, tv::LetterCase::Lower);
    edit->setFocus();

    // "ABCDEF" lower-cased and cut at four gives "abcd".
    tv::test::typeInto(edit, "ABCDEF");

    QCOMPARE(edit->text(), QStringLiteral("abcd"));
    QCOMPARE(tv::typingLimit(edit), 4);
}

// A date edit keeps its mask and its length; a limit given to it changes nothing.
void TestWidgets::typingLimitLeavesADateMaskAlone() {
    EditWindow form(1);
    QVERIFY(form.show());
    QLineEdit* edit = form.edit(0);
    tv::makeDateEdit(edit);
    // A limit equal to the mask's length.
    tv::limitTyping(edit, 10);
    edit->setText("01/01/1800");
    edit->setFocus();
    edit->setCursorPosition(0);

    // The new digits overwrite the date set by code, starting from the first position.
    QTest::keyClicks(edit, "31122099");

    QCOMPARE(tv::maskText(edit), QStringLiteral("31/12/2099"));
    // The blank mask can still be set back by code; the limit does not hold it off.
    edit->setText("  /  /    ");
    QCOMPARE(tv::maskText(edit), QStringLiteral("  /  /    "));
}

// ---- Radio groups -----------------------------------------------------------------------------

void TestWidgets::radioGroupItemIndex_data() {
    QTest::addColumn<QList<int>>("indexes"); // set one after the other
    QTest::addColumn<int>("expected");
    QTest::addColumn<QList<int>>("emitted");

    // emitted lists the clicked indexes: setting the same index again emits nothing, clearing when
    // nothing is selected emits nothing, 9 is clamped to the last index 3, and any negative index
    // clears to -1.
    QTest::newRow("none at first") << QList<int>{} << -1 << QList<int>{};
    QTest::newRow("select") << QList<int>{1} << 1 << QList<int>{1};
    QTest::newRow("select again") << QList<int>{1, 1} << 1 << QList<int>{1};
    QTest::newRow("change") << QList<int>{0, 3} << 3 << QList<int>{0, 3};
    QTest::newRow("clear") << QList<int>{2, -1} << -1 << QList<int>{2, -1};
    QTest::newRow("clear when none") << QList<int>{-1} << -1 << QList<int>{};
    QTest::newRow("select after clear") << QList<int>{2, -1, 2} << 2 << QList<int>{2, -1, 2};
    QTest::newRow("past the end") << QList<int>{9} << 3 << QList<int>{3};
    QTest::newRow("below none") << QList<int>{1, -5} << -1 << QList<int>{1, -1};
}

void TestWidgets::radioGroupItemIndex() {
    QFETCH(QList<int>, indexes);
    QFETCH(int, expected);
    QFETCH(QList<int>, emitted);

    tv::RadioGroup group;
    group.setItems({"F6 - Vencimento", "F7 - Código", "F8 - Titular", "F9 - Valor"});
    // clicked is emitted for changes made by code as well, as the emitted column shows.
    QSignalSpy clicks(&group, &tv::RadioGroup::clicked);

    for (int index : indexes) {
        group.setItemIndex(index);
    }

    QCOMPARE(group.itemIndex(), expected);
    QList<int> signalled;
    for (const QList<QVariant>& args : clicks) {
        // The first argument of each emission is the new index.
        signalled.append(args.at(0).toInt());
    }
    QCOMPARE(signalled, emitted);
    // Only the button at the final index is checked; with -1 none is.
    for (int i = 0; i < group.items().size(); ++i) {
        QCOMPARE(group.button(i)->isChecked(), i == expected);
    }
}

void TestWidgets::radioGroupMouseAndArrows() {
    tv::RadioGroup group;
    group.setItems({"Todos", "Em aberto", "Depositados"});
    group.show();
    QVERIFY(QTest::qWaitForWindowActive(&group));
    QSignalSpy clicks(&group, &tv::RadioGroup::clicked);

    // A mouse click selects and emits once with the clicked index.
    QTest::mouseClick(group.button(1), Qt::LeftButton);
    QCOMPARE(group.itemIndex(), 1);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.takeFirst().at(0).toInt(), 1);

    // Clicking the selected item changes nothing.
    QTest::mouseClick(group.button(1), Qt::LeftButton);
    QCOMPARE(group.itemIndex(), 1);
    QVERIFY(group.button(1)->isChecked());
    QCOMPARE(clicks.count(), 0);

    // The arrows walk the items, selecting as they go.
    group.button(1)->setFocus();
    QTest::keyClick(group.button(1), Qt::Key_Down);
    QCOMPARE(group.itemIndex(), 2);
    QVERIFY(group.button(2)->isChecked());
    QVERIFY(!group.button(1)->isChecked());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.takeFirst().at(0).toInt(), 2);

    // Cleared by code, a click selects again.
    group.setItemIndex(-1);
    // Drops the -1 that clearing emitted, so only the click's emission is counted.
    clicks.clear();
    QTest::mouseClick(group.button(0), Qt::LeftButton);
    QCOMPARE(group.itemIndex(), 0);
    QCOMPARE(clicks.count(), 1);
}

void TestWidgets::radioGroupColumns_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<QPoint>>("cells"); // (column, row) of each item

    // Items fill each column top to bottom, with as many rows as count divided by columns rounded
    // up: five items in two columns give three rows, so the second column holds items 3 and 4.
    // With more columns than items one row is used.
    QTest::newRow("one column") << 3 << 1 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}};
    QTest::newRow("two columns, even") << 4 << 2 << QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    QTest::newRow("two columns, odd") << 5 << 2 << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    QTest::newRow("more columns than items") << 2 << 3 << QList<QPoint>{{0, 0}, {1, 0}};
}

void TestWidgets::radioGroupColumns() {
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(QList<QPoint>, cells);

    tv::RadioGroup group;
    // Columns are set before the items, so the layout is built with them.
    group.setColumns(columns);
    QStringList items;
    for (int i = 0; i < count; ++i) {
        items.append(QStringLiteral("Item %1").arg(i));
    }
    group.setItems(items);

    // The group is expected to lay its buttons out in a QGridLayout, one layout item per button.
    auto* grid = qobject_cast<QGridLayout*>(group.layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), count);
    for (int i = 0; i < count; ++i) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        // indexOf finds the button's place in the layout; the spans are read but not checked.
        grid->getItemPosition(grid->indexOf(group.button(i)), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QPoint(column, row), cells.at(i));
        QCOMPARE(group.button(i)->text(), items.at(i));
    }
}

void TestWidgets::radioGroupKeepsIndexOverNewItems() {
    tv::RadioGroup group;
    group.setItems({"A", "B", "C"});
    group.setItemIndex(2);
    QSignalSpy clicks(&group, &tv::RadioGroup::clicked);

    // With more items the index 2 still fits and is kept.
    group.setItems({"X", "Y", "Z", "W"});
    QCOMPARE(group.itemIndex(), 2);
    QVERIFY(group.button(2)->isChecked());

    // With two items the index 2 no longer fits and is clamped to the last, 1.
    group.setItems({"P", "Q"});
    QCOMPARE(group.itemIndex(), 1);
    QVERIFY(group.button(1)->isChecked());
    QVERIFY(!group.button(0)->isChecked());
    // Neither change of items emitted clicked.
    QCOMPARE(clicks.count(), 0);
}

void TestWidgets::radioGroupIsOneTabStop() {
    // As a .ui file builds a form: the group is created first, the tab order names it, and its
    // items are set afterwards.
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* group = new tv::RadioGroup(&window);
    auto* before = new QLineEdit(&window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(group);
    layout->addWidget(after);
    QWidget::setTabOrder(before, group);
    QWidget::setTabOrder(group, after);
    group->setItems({"Um", "Dois", "Três"});
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Nothing selected: the first item is the stop.
    tv::focusNext(before);
    // The group is one stop in the chain: with nothing selected, focus lands on its first item and
    // the next stop is after.
    QCOMPARE(QApplication::focusWidget(), group->button(0));
    tv::focusNext(group->button(0));
    QCOMPARE(QApplication::focusWidget(), after);
    // SHIFT+TAB through Qt's own handling comes back to the same item.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), group->button(0));

    // Once an item is selected, that item is the stop, both for focusPrevious and for setFocus on
    // the group itself.
    group->setItemIndex(2);
    tv::focusPrevious(after);
    QCOMPARE(QApplication::focusWidget(), group->button(2));
    tv::focusPrevious(group->button(2));
    QCOMPARE(QApplication::focusWidget(), before);
    group->setFocus();
    QCOMPARE(QApplication::focusWidget(), group->button(2));
}

// ---- Window test helpers ----------------------------------------------------------------------

void TestWidgets::modalLeftOpenIsClosedAndReported() {
    // A test that forgets to answer a window must fail, not hang.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Esquecida"));
    // The callback answers nothing, so the dialog is left for the watch to close and report.
    const auto watch = tv::test::whenModal([](QWidget*) {}, 200);

    // exec must return Rejected instead of blocking: the watch closed the dialog.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));

    // seen, title and leftOpen record that the watch found the dialog, which dialog it was, and
    // that it had to close it itself.
    QVERIFY(watch->seen);
    QCOMPARE(watch->title, QStringLiteral("Esquecida"));
    QVERIFY(watch->leftOpen);
}

void TestWidgets::nestedModalIsAnsweredByItsOwnWatcher() {
    QDialog outer;
    outer.setWindowTitle(QStringLiteral("Externa"));
    auto* layout = new QVBoxLayout(&outer);
    auto* edit = new QLineEdit(&outer);
    auto* ok = new QPushButton(QStringLiteral("Ok"), &outer);
    layout->addWidget(edit);
    layout->addWidget(ok);
    ok->setDefault(true);
    // Only the default Ok accepts the outer dialog, so the ENTER sent by the callback must press
    // it.
    connect(ok, &QPushButton::clicked, &outer, &QDialog::accept);
    auto* inner = new QDialog(&outer);
    inner->setWindowTitle(QStringLiteral("Interna"));
    // The label is the only QLabel child of inner; its text is what the inner watch is expected to
    // report.
    new QLabel(QStringLiteral("Pergunta"), inner);
    inner->findChild<QLabel*>()->setObjectName(QStringLiteral("lbalerta"));
    int innerResult = -1;
    tv::test::ModalWatch innerWatch;
    // Runs while the outer dialog is modal: types into it, arms a watch for the next modal, runs
    // the nested exec of inner, then presses ENTER on the outer dialog.
    const auto outerWatch = tv::test::whenModal([&](QWidget* modal) {
        tv::test::typeText(modal, QStringLiteral("ação"));
        // Armed before inner->exec starts, so the nested dialog is answered with ESC by this watch
        // and not by the outer one.
        innerWatch = tv::test::answerNextModal(Qt::Key_Escape);
        innerResult = inner->exec();
        tv::test::pressKey(modal, Qt::Key_Return); // the default button accepts
    });

    QCOMPARE(outer.exec(), int(QDialog::Accepted));

    // The typed text, accents included, went to the focused edit of the outer dialog.
    QCOMPARE(edit->text(), QStringLiteral("ação"));
    QCOMPARE(outerWatch->title, QStringLiteral("Externa"));
    // The outer dialog was answered by its callback, so the watch did not have to close it.
    QVERIFY(!outerWatch->leftOpen);
    QVERIFY(innerWatch && innerWatch->seen);
    QCOMPARE(innerWatch->title, QStringLiteral("Interna"));
    QCOMPARE(innerWatch->text, QStringLiteral("Pergunta"));
    // ESC rejected the inner dialog.
    QCOMPARE(innerResult, int(QDialog::Rejected));
}

void TestWidgets::gridDelegateDrawsAsQt_data() {
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("wrapping") << true << true;
    QTest::newRow("not wrapping") << false << true;
    // The disabled row keeps word wrap on.
    QTest::newRow("disabled") << true << false;
}

// The grid's delegate draws every kind of cell the data grids show pixel for pixel as Qt's own:
// short and long texts, with and without spaces, each alignment, empty cells, the selected row
// and the focused cell.
void TestWidgets::gridDelegateDrawsAsQt() {
    QFETCH(bool, wrap);
    QFETCH(bool, enabled);
    const QStringList texts = {"A",
                               "12/05/2024",
                               "1.234,56",
                               "",
                               "CLIENTE DO TESTE DE DESEMPENHO COM UM NOME BEM MAIS LONGO",
                               "SEMESPACOSNENHUMENEMUMSOENTREASLETRASDESTETEXTO",
                               "RUA DAS PALMEIRAS 100",
                               "duas\nlinhas",
                               "ÁÉÍÕÇ ção"};
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignCenter, Qt::AlignLeft | Qt::AlignTop};
    QStandardItemModel model(12, 6);
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            // Rows step the text index by 5 and columns by 3, modulo nine, so neighbouring cells
            // differ: row 1, column 2 takes texts[(5 + 6) % 9] = texts[2]. Alignments cycle along
            // the diagonals with (r + c) % 4.
            auto* item = new QStandardItem(texts[(r * 5 + c * 3) % texts.size()]);
            item->setTextAlignment(alignments[(r + c) % 4]);
            model.setItem(r, c, item);
        }
    // Both grabs use the same fusion style, so the comparison does not rest on the platform style.
    // setStyle does not take ownership, so the unique_ptr keeps it, and being declared before view
    // it is destroyed after it.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    QVERIFY(fusion);
    QTableView view;
    view.setStyle(fusion.get());
    view.setModel(&model);
    view.setWordWrap(wrap);
    view.setEnabled(enabled);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Fixed 20-pixel rows, set column widths and a fixed size pin the geometry, so both images
    // have the same size and cells sit in the same places.
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.verticalHeader()->hide();
    const int widths[] = {30, 90, 160, 60, 250, 45};
    for (int c = 0; c < model.columnCount(); ++c)
        view.setColumnWidth(c, widths[c]);
    view.resize(680, 280);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    // With SelectRows, row 3 is selected whole and cell (3,2) is the current one, covering the
    // selected row and the focused cell.
    view.setCurrentIndex(model.index(3, 2));

    // The first grab uses the view's default delegate; the grid delegate then replaces it,
    // parented to view so it is deleted with it.
    const QImage qt = view.grab().toImage();
    view.setItemDelegate(new tv::GridDelegate(&view));
    const QImage ours = view.grab().toImage();
    // When the environment variable is set, both images are saved to its directory on every run;
    // otherwise they are saved to the temp directory only when they differ, named after the data
    // row.
    const QString shots = qEnvironmentVariable("TARVOLIN_GRID_SHOTS");
    if (!shots.isEmpty() || qt != ours) {
        const QString dir = shots.isEmpty() ? QDir::tempPath() : shots;
        const QString tag = QTest::currentDataTag();
        qt.save(dir + "/grid-qt-" + tag + ".png");
        ours.save(dir + "/grid-ours-" + tag + ".png");
    }
    QStringList differing; // the cells drawn differently, to tell where
    // Pixels are compared only when the sizes match; images of different sizes still fail the
    // QVERIFY2 below, with no cells named.
    if (qt.size() == ours.size())
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x)
                if (qt.pixel(x, y) != ours.pixel(x, y)) {
                    // Grab pixels are device pixels: dividing by the device pixel ratio gives
                    // widget coordinates, and mapFrom turns those into viewport coordinates for
                    // indexAt. A pixel outside every cell gives an invalid index, listed as
                    // (-1,-1).
                    const QPoint at = view.viewport()->mapFrom(&view, QPoint(x, y) / qt.devicePixelRatio());
                    const QModelIndex cell = view.indexAt(at);
                    const QString name = QString("(%1,%2)").arg(cell.row()).arg(cell.column());
                    if (!differing.contains(name))
                        differing << name;
                }
    QVERIFY2(qt == ours, qPrintable("the grid's delegate draws differently from Qt's in the cells " +
                                    differing.join(' ') + " (images saved in the temp directory)"));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every test slot; the moc include
// supplies the meta-object of the class declared in this file.
QTEST_MAIN(TestWidgets)
#include "test_widgets.moc"
