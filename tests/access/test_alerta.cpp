#include "access/ualerta.h"
#include "tests/common/modal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

namespace {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

Q_DECLARE_METATYPE(Key)

class TestAlerta : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void design();
    void buttonsByMode_data();
    void buttonsByMode();
    void keys_data();
    void keys();
    void handlerTable_data();
    void handlerTable();
    void showsTextAndCaption_data();
    void showsTextAndCaption();
    void messageShownWhole_data();
    void messageShownWhole();
    void shortMessageKeepsTheDesign();
    void twoBoxesInARow();
    void closedOtherwiseAnswersFalse();
    void centredOverParent_data();
    void centredOverParent();
    void boxIsDeletedAfterwards();
};

void TestAlerta::cleanup() {
    QVERIFY(!tv::test::openModal());
}

void TestAlerta::design() {
    Tfrmalerta box;

    QCOMPARE(box.windowTitle(), QStringLiteral("A T E N Ç Ã O"));
    QCOMPARE(box.confirma, false);
    QCOMPARE(box.qual, 0);

    QCOMPARE(box.findChild<QFrame*>("Shape1"), box.Shape1);
    QCOMPARE(box.findChild<QFrame*>("Shape2"), box.Shape2);
    QVERIFY(box.Shape1 && box.Shape2);

    QCOMPARE(box.findChild<QLabel*>("lbalerta"), box.lbalerta);
    QCOMPARE(box.lbalerta->text(), QStringLiteral("Alerta"));
    QCOMPARE(box.lbalerta->alignment(), Qt::AlignCenter);
    QVERIFY(box.lbalerta->font().bold());
    QVERIFY(!box.lbalerta->wordWrap());

    QCOMPARE(box.findChild<QToolButton*>("btok"), box.btok);
    QCOMPARE(box.findChild<QToolButton*>("btcancela"), box.btcancela);
    QCOMPARE(box.btok->text(), QStringLiteral("1 - Ok"));
    QCOMPARE(box.btcancela->text(), QStringLiteral("2 - Cancelar"));
    QCOMPARE(box.btok->focusPolicy(), Qt::NoFocus);
    QCOMPARE(box.btcancela->focusPolicy(), Qt::NoFocus);
    QVERIFY(!box.btok->isHidden());
    QVERIFY(!box.btcancela->isHidden());

    // A title but no close box, system menu or minimise and maximise buttons.
    const Qt::WindowFlags flags = box.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
}

void TestAlerta::buttonsByMode_data() {
    QTest::addColumn<int>("qual");
    QTest::addColumn<bool>("cancelShown");

    QTest::newRow("information") << 0 << false;
    QTest::newRow("confirmation 1") << 1 << true;
    QTest::newRow("confirmation 2") << 2 << true;
    QTest::newRow("any other mode") << 7 << true;
    QTest::newRow("negative mode") << -1 << true;
}

void TestAlerta::buttonsByMode() {
    QFETCH(int, qual);
    QFETCH(bool, cancelShown);

    bool okShown = false;
    bool cancelWasShown = !cancelShown;
    int modeSeen = -99;
    const auto watch = tv::test::whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<Tfrmalerta*>(modal);
        QVERIFY(box);
        modeSeen = box->qual;
        okShown = box->btok->isVisible();
        cancelWasShown = box->btcancela->isVisible();
        tv::test::pressKey(modal, Qt::Key_1);
    });

    QCOMPARE(mostraalerta(QStringLiteral("Mensagem"), qual), true);

    QVERIFY(watch->seen);
    QCOMPARE(modeSeen, qual);
    QVERIFY(okShown);
    QCOMPARE(cancelWasShown, cancelShown);
}

void TestAlerta::keys_data() {
    QTest::addColumn<int>("qual");
    QTest::addColumn<Key>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("answer");

    struct Row {
        const char* name;
        Key key;
        bool closes;
        bool answer;
    };
    const Row rows[] = {
        {"ENTER", {Qt::Key_Return, Qt::NoModifier}, true, true},
        {"keypad ENTER", {Qt::Key_Enter, Qt::KeypadModifier}, true, true},
        {"1", {Qt::Key_1, Qt::NoModifier}, true, true},
        {"ESC", {Qt::Key_Escape, Qt::NoModifier}, true, false},
        {"2", {Qt::Key_2, Qt::NoModifier}, true, false},
        {"3", {Qt::Key_3, Qt::NoModifier}, false, false},
        {"letter", {Qt::Key_S, Qt::NoModifier}, false, false},
        {"capital letter", {Qt::Key_N, Qt::ShiftModifier}, false, false},
        {"space", {Qt::Key_Space, Qt::NoModifier}, false, false},
        {"TAB", {Qt::Key_Tab, Qt::NoModifier}, false, false},
        {"UP", {Qt::Key_Up, Qt::NoModifier}, false, false},
        {"DOWN", {Qt::Key_Down, Qt::NoModifier}, false, false},
        {"LEFT", {Qt::Key_Left, Qt::NoModifier}, false, false},
        {"RIGHT", {Qt::Key_Right, Qt::NoModifier}, false, false},
        {"F1", {Qt::Key_F1, Qt::NoModifier}, false, false},
        {"DEL", {Qt::Key_Delete, Qt::NoModifier}, false, false},
        {"BACKSPACE", {Qt::Key_Backspace, Qt::NoModifier}, false, false},
        {"ALT+F4", {Qt::Key_F4, Qt::AltModifier}, false, false},
    };
    for (int qual : {0, 1, 2}) {
        for (const Row& row : rows) {
            QTest::addRow("mode %d, %s", qual, row.name) << qual << row.key << row.closes << row.answer;
        }
    }
}

void TestAlerta::keys() {
    QFETCH(int, qual);
    QFETCH(Key, key);
    QFETCH(bool, closes);
    QFETCH(bool, answer);

    bool closedByKey = !closes;
    bool confirmaWhileOpen = true;
    const auto watch = tv::test::whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<Tfrmalerta*>(modal);
        QVERIFY(box);
        tv::test::pressKey(modal, key.key, key.modifiers);
        closedByKey = !box->isVisible();
        if (!closedByKey) {
            // Left open and unanswered: "1 - Ok" still works.
            confirmaWhileOpen = box->confirma;
            tv::test::pressKey(modal, Qt::Key_1);
        }
    });

    const bool result = mostraalerta(QStringLiteral("Apagar o item selecionado ?!"), qual);

    QVERIFY(watch->seen);
    QVERIFY(!watch->leftOpen);
    QCOMPARE(closedByKey, closes);
    if (closes) {
        QCOMPARE(result, answer);
    } else {
        QCOMPARE(confirmaWhileOpen, false);
        QCOMPARE(result, true);
    }
}

void TestAlerta::handlerTable_data() {
    QTest::addColumn<bool>("keyDown"); // FormKeyDown with a key code, else FormKeyPress with a char
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output"); // the key or character the handler leaves
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("confirma");

    // confirma starts True here, so that a cancel shows.
    QTest::newRow("key down ENTER") << true << int(Qt::Key_Return) << int(Qt::Key_Return) << true << true;
    QTest::newRow("key down ESC") << true << int(Qt::Key_Escape) << 0 << true << false;
    QTest::newRow("key down F2") << true << int(Qt::Key_F2) << int(Qt::Key_F2) << false << true;
    QTest::newRow("key down 2") << true << int(Qt::Key_2) << int(Qt::Key_2) << false << true;
    QTest::newRow("char 1") << false << int('1') << int('1') << true << true;
    QTest::newRow("char 2") << false << int('2') << int('2') << true << false;
    QTest::newRow("char ESC") << false << 27 << int('2') << true << false;
    QTest::newRow("char ENTER") << false << 13 << 13 << false << true;
    QTest::newRow("char x") << false << int('x') << int('x') << false << true;
}

void TestAlerta::handlerTable() {
    QFETCH(bool, keyDown);
    QFETCH(int, input);
    QFETCH(int, output);
    QFETCH(bool, closes);
    QFETCH(bool, confirma);

    Tfrmalerta box;
    box.qual = 1;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.confirma = true;

    int left = 0;
    if (keyDown) {
        int key = input;
        box.FormKeyDown(key, Qt::NoModifier);
        left = key;
    } else {
        QChar ch{char16_t(input)};
        box.FormKeyPress(ch);
        left = ch.unicode();
    }

    QCOMPARE(left, output);
    QCOMPARE(!box.isVisible(), closes);
    QCOMPARE(box.confirma, confirma);
}

void TestAlerta::showsTextAndCaption_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("qual");

    QTest::newRow("not found") << "O cadastro solicitado não foi encontrado !" << 0;
    QTest::newRow("blocked") << "O cadastro está bloqueado para operacões comerciais !" << 0;
    QTest::newRow("delete") << "Apagar o item selecionado ?!" << 1;
    QTest::newRow("status") << "Mudar o status deste cheque ?!" << 2;
    QTest::newRow("empty") << "" << 0;
}

void TestAlerta::showsTextAndCaption() {
    QFETCH(QString, texto);
    QFETCH(int, qual);

    const auto watch = tv::test::answerNextModal(Qt::Key_Escape);

    QCOMPARE(mostraalerta(texto, qual), false);

    QVERIFY(watch->seen);
    QCOMPARE(watch->title, QStringLiteral("A T E N Ç Ã O"));
    QCOMPARE(watch->text, texto);
}

void TestAlerta::messageShownWhole_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("qual");

    // Every text the program shows through mensagem.
    const QList<std::pair<QString, int>> programa{
        // main window
        {"Usuário não autorizado a realizar a operação !", 0},
        {"O cliente do filtro deve ser o código: tecle ENTER no campo para localizar o cadastro !", 0},
        {"O cadastro solicitado não foi encontrado !", 0},
        {"Não existe ítem para alterar !", 0},
        {"Não existe ítem para excluir !", 0},
        {"Usuário não autorizado a efetuar a operação !", 0},
        {"Apagar o item selecionado ?!", 1},
        {"Não existe ítem para mudar o status !", 0},
        {"Mudar o status deste cheque ?!", 2},
        {"O cadastro está bloqueado para operacões comerciais !", 0},
        {"Não existe ítem para imprimir !", 0},
        // cheque entry form
        {"O cliente responsável deve ser o código: tecle ENTER no campo para localizar o cadastro !", 0},
        {"A data do cheque não é uma data válida !", 0},
        {"A data de vencimento não é uma data válida !", 0},
        {"O valor do cheque não é um valor válido !", 0},
        {"O banco solicitado não foi encontrado !", 0},
        // reports
        {"Nenhuma impressora está instalada neste computador: o relatório não foi impresso.", 0},
        {"Nenhuma impressora foi escolhida como padrão neste computador: o relatório não foi impresso.", 0},
        {"Não foi possível gravar o arquivo \"C:\\Users\\Fulano\\Documents\\Relatórios de cheques\\"
         "listagem.pdf\": verifique a pasta e se o arquivo não está aberto em outro programa.",
         0},
        {"Não foi possível gravar o arquivo \"/home/fulano/Documentos/relatorios/listagem-cheques.pdf\": "
         "verifique a pasta e se o arquivo não está aberto em outro programa.",
         0},
        // city lookup
        {"O código solicitado não foi encontrado !!", 0},
        {"O código da cidade não está correto !!", 0},
        // client edit form
        {"CNPJ / CPF OK !", 0},
        {"O CNPJ / CPF não é valido !!", 0},
        {"A Inscrição OK !", 0},
        {"A Inscrição Estadual não é válida !!!", 0},
        // client search
        {"Não há cadastro selecionado !", 0},
        {"O cliente selecionado não possui página para navegar !", 0},
    };
    for (const auto& [texto, qual] : programa)
        QTest::newRow(qPrintable(texto)) << texto << qual;

    QTest::newRow("long, in words") << QStringLiteral("Uma mensagem muito longa ").repeated(12) << 0;
    QTest::newRow("very long, in words") << QStringLiteral("Uma mensagem muito longa ").repeated(40) << 1;
    QTest::newRow("line breaks")
        << "Primeira linha\nSegunda linha, bem mais comprida que a largura desenhada para a mensagem\nFim"
        << 0;
    QTest::newRow("short lines") << "Uma\nmensagem\nem\nlinhas" << 1;
    QTest::newRow("blank lines") << "\n\nLinhas em branco antes e depois\n\n" << 0;
    QTest::newRow("one long word") << QStringLiteral("ABCDEFGHIJ").repeated(6) << 0;
    QTest::newRow("one character") << "!" << 0;
    QTest::newRow("empty") << "" << 2;
}

namespace {

// The outer rectangle holds the inner one (which may be empty, as an empty text's).
bool holds(const QRect& outer, const QRect& inner) {
    return inner.left() >= outer.left() && inner.top() >= outer.top() &&
           inner.x() + inner.width() <= outer.x() + outer.width() &&
           inner.y() + inner.height() <= outer.y() + outer.height();
}

QString rect(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the box showed, read while it was open.
struct BoxSeen {
    QString text;
    QFont font;
    int flags = 0; // as the label draws: its alignment, and word wrap when set
    bool wordWrap = false;
    QRect label;
    QRect labelContents;
    QRect window;
    QRect screenArea;
    QRect textPanel;
    QRect buttonPanel;
    QList<QRect> buttons; // the visible ones, in the label's parent's coordinates
};

BoxSeen seeBox(Tfrmalerta* box) {
    BoxSeen seen;
    QLabel* label = box->lbalerta;
    seen.text = label->text();
    seen.font = label->font();
    seen.wordWrap = label->wordWrap();
    seen.flags = int(label->alignment()) | (seen.wordWrap ? int(Qt::TextWordWrap) : 0);
    seen.label = label->geometry();
    seen.labelContents = label->contentsRect();
    seen.window = box->frameGeometry();
    seen.screenArea = box->screen()->availableGeometry();
    seen.textPanel = box->Shape2->geometry();
    seen.buttonPanel = box->Shape1->geometry();
    for (QToolButton* button : {box->btok, box->btcancela})
        if (button->isVisible())
            seen.buttons.append(button->geometry());
    return seen;
}

} // namespace

// The message is drawn whole inside its label, the label inside the window and its panel, the
// buttons clear of it and the window on the screen.
void TestAlerta::messageShownWhole() {
    QFETCH(QString, texto);
    QFETCH(int, qual);

    BoxSeen seen;
    QRect client;
    const auto watch = tv::test::whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<Tfrmalerta*>(modal);
        QVERIFY(box);
        seen = seeBox(box);
        client = box->rect();
        tv::test::pressKey(modal, Qt::Key_Return);
    });

    QCOMPARE(mostraalerta(texto, qual), true);

    QVERIFY(watch->seen);
    QCOMPARE(seen.text, texto);
    const QFontMetrics metrics(seen.font);
    const QRect drawn = metrics.boundingRect(seen.labelContents, seen.flags, texto);
    QVERIFY2(holds(seen.labelContents, drawn),
             qPrintable(
                 QStringLiteral("text %1 outside the label %2").arg(rect(drawn), rect(seen.labelContents))));
    QVERIFY2(holds(client, seen.label), qPrintable("label " + rect(seen.label) + " outside the window"));
    QVERIFY2(holds(seen.textPanel.adjusted(1, 1, -1, -1), seen.label),
             qPrintable("label " + rect(seen.label) + " outside its panel " + rect(seen.textPanel)));
    QVERIFY(holds(client, seen.textPanel));
    QCOMPARE(seen.buttons.size(), qual == 0 ? 1 : 2);
    for (const QRect& button : seen.buttons) {
        QVERIFY2(holds(client, button), qPrintable("button " + rect(button) + " outside the window"));
        QVERIFY2(holds(seen.buttonPanel, button),
                 qPrintable("button " + rect(button) + " outside its panel " + rect(seen.buttonPanel)));
        QVERIFY2(!button.intersects(seen.textPanel),
                 qPrintable("button " + rect(button) + " over the text panel " + rect(seen.textPanel)));
    }
    if (seen.buttons.size() == 2)
        QVERIFY(!seen.buttons[0].intersects(seen.buttons[1]));
    QVERIFY(!seen.buttonPanel.intersects(seen.textPanel));
    QVERIFY2(holds(seen.screenArea, seen.window),
             qPrintable("window " + rect(seen.window) + " off the screen " + rect(seen.screenArea)));

    // Wrapped only when its lines do not fit the label as they are.
    const QRect ownLines = metrics.boundingRect(seen.labelContents, int(Qt::AlignCenter), texto);
    if (seen.wordWrap)
        QVERIFY2(ownLines.width() > seen.labelContents.width(), "wrapped a text that fits on its lines");
}

// A message that fits the designed label on one line leaves the box as designed, also after a
// longer one was shown in the same box.
void TestAlerta::shortMessageKeepsTheDesign() {
    Tfrmalerta box;
    const QSize designedSize = box.size();
    const QRect designedLabel = box.lbalerta->geometry();
    const QList<QRect> designed{box.Shape1->geometry(), box.Shape2->geometry(), box.btok->geometry(),
                                box.btcancela->geometry()};
    const QString curta = QStringLiteral("Mudar o status deste cheque ?!");
    QVERIFY(QFontMetrics(box.lbalerta->font()).horizontalAdvance(curta) <= designedLabel.width());

    box.qual = 1;
    box.lbalerta->setText(QStringLiteral("Uma mensagem muito longa ").repeated(12));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.size().width() > designedSize.width() || box.size().height() > designedSize.height());
    box.hide();

    box.lbalerta->setText(curta);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.size(), designedSize);
    QCOMPARE(box.lbalerta->geometry(), designedLabel);
    QVERIFY(!box.lbalerta->wordWrap());
    QCOMPARE((QList<QRect>{box.Shape1->geometry(), box.Shape2->geometry(), box.btok->geometry(),
                           box.btcancela->geometry()}),
             designed);
}

void TestAlerta::twoBoxesInARow() {
    QList<bool> confirmaAtStart;
    QList<QWidget*> boxes;
    auto record = [&](QWidget* modal) {
        auto* box = qobject_cast<Tfrmalerta*>(modal);
        QVERIFY(box);
        confirmaAtStart.append(box->confirma);
        boxes.append(box);
    };

    const auto first = tv::test::whenModal([&](QWidget* modal) {
        record(modal);
        tv::test::pressKey(modal, Qt::Key_Return);
    });
    QCOMPARE(mostraalerta(QStringLiteral("Primeira"), 1), true);

    // The second is closed without an answer: it answers False, whatever the first said.
    const auto second = tv::test::whenModal([&](QWidget* modal) {
        record(modal);
        modal->close();
    });
    QCOMPARE(mostraalerta(QStringLiteral("Segunda"), 1), false);

    QCOMPARE(first->text, QStringLiteral("Primeira"));
    QCOMPARE(second->text, QStringLiteral("Segunda"));
    QCOMPARE(confirmaAtStart, (QList<bool>{false, false}));
    QCOMPARE(boxes.size(), 2);
}

void TestAlerta::closedOtherwiseAnswersFalse() {
    for (int qual : {0, 1}) {
        const auto watch = tv::test::whenModal([](QWidget* modal) { modal->close(); });
        QCOMPARE(mostraalerta(QStringLiteral("Fechada"), qual), false);
        QVERIFY(watch->seen);
    }
}

void TestAlerta::centredOverParent_data() {
    QTest::addColumn<bool>("explicitParent");

    QTest::newRow("given parent") << true;
    QTest::newRow("active window") << false;
}

void TestAlerta::centredOverParent() {
    QFETCH(bool, explicitParent);

    QWidget main;
    main.setWindowTitle(QStringLiteral("Tarvolin"));
    main.setGeometry(40, 30, 700, 500);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QWidget* parentSeen = nullptr;
    QPoint boxCentre;
    const auto watch = tv::test::whenModal([&](QWidget* modal) {
        parentSeen = modal->parentWidget();
        boxCentre = modal->geometry().center();
        tv::test::pressKey(modal, Qt::Key_Return);
    });

    QVERIFY(mostraalerta(QStringLiteral("Centro"), 0, explicitParent ? &main : nullptr));

    QVERIFY(watch->seen);
    QCOMPARE(parentSeen, &main);
    const QPoint offset = boxCentre - main.geometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centred %1 px off").arg(offset.manhattanLength())));
}

void TestAlerta::boxIsDeletedAfterwards() {
    QPointer<QWidget> shown;
    const auto watch = tv::test::whenModal([&](QWidget* modal) {
        shown = modal;
        tv::test::pressKey(modal, Qt::Key_2);
    });

    QCOMPARE(mostraalerta(QStringLiteral("Liberada"), 1), false);

    QVERIFY(watch->seen);
    QTRY_VERIFY(shown.isNull());
}

QTEST_MAIN(TestAlerta)
#include "test_alerta.moc"
