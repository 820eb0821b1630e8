// The client search window worked from its grid, as a user works it, on the demo register.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "clients/ubuscacli.h"
#include "platform/widgets/radiogroup.h"
#include "platform/widgets/typingpause.h"
#include "tests/common/demodata.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"
#include "ui_ubuscacli.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <set>

namespace {

// The word search's filter for CASTRO, compared as a whole string: the upper-cased word with an
// asterisk inside percent signs, tried on seven fields joined by or, so any change to the field
// order or spacing fails the tests that use it.
const QString kCastroFilter =
    "(TEXTSEARCH('%CASTRO*%' IN nome)) or (TEXTSEARCH('%CASTRO*%' IN fantasia)) or (TEXTSEARCH('%CASTRO*%' "
    "IN "
    "cidade)) or (TEXTSEARCH('%CASTRO*%' IN bairro)) or (TEXTSEARCH('%CASTRO*%' IN contato)) or "
    "(TEXTSEARCH('%CASTRO*%' IN referencia)) or (TEXTSEARCH('%CASTRO*%' IN endereco))";

// Collects the codes of all the rows the table holds at that moment, as a set, so the comparison
// does not depend on the order the grid lists them in.
std::set<qint64> codes(tv::Table& t) {
    std::set<qint64> out;
    for (int r = 0; r < t.recordCount(); ++r)
        out.insert(t.valueAt(r, t.field("codigo").index()).toLongLong());
    return out;
}

} // namespace

// The demo register lives for the whole run and each test gets a new search window: init shows it
// and waits until it is active, and cleanup destroys it, so no filter, order or pending search
// carries over through the window.
class TestBuscacli : public QObject {
    Q_OBJECT

    std::unique_ptr<tv::test::DemoData> demo_;
    std::unique_ptr<Tfrmbuscacli> window_;

    Ui::Tfrmbuscacli& ui() { return *window_->ui(); }
    // Keys typed quickly search once, when they pause: what they show is looked at after the pause.
    void type(const QString& text) {
        // Keys go to the grid, as a user types there; the window puts them into edtbusca
        // upper-cased, for instance "ri" shows as "RI".
        QTest::keyClicks(ui().dbgridforn, text);
        waitForTheSearch();
    }
    void key(Qt::Key k) {
        QTest::keyClick(ui().dbgridforn, k);
        waitForTheSearch();
    }
    // Polls until no search is still waiting for the pause in typing, so the table is only looked
    // at after the one search that the pause sets off.
    void waitForTheSearch() { QTRY_VERIFY(!window_->buscaEmEspera()); }

    // Counts the statements the window runs on the database.
    struct Statements : tv::StatementObserver {
        int count = 0;
        // Counts every statement and ignores its text, parameters and timing, since the tests only
        // ask whether anything ran.
        void statementRun(const QString&, const QVariantList&, qint64) override { ++count; }
    };

private slots:
    // Building the demo register can throw; doing it under this macro turns a failure into a
    // failed initTestCase and not a crash.
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(demo_ = std::make_unique<tv::test::DemoData>()); }
    void cleanupTestCase() { demo_.reset(); }
    void init() {
        window_ = std::make_unique<Tfrmbuscacli>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }
    void cleanup() { window_.reset(); }

    // The demo register holds 20 clients and opens in name order on the first of them;
    // pesquisa_cli is set while the window is open and cleared when it closes.
    void opensOnTheRegisterByName() {
        QVERIFY(dm->pesquisa_cli);
        tv::Table& t = *dm->tblcli;
        QCOMPARE(t.indexName(), QString("nome"));
        QVERIFY(!t.filtered());
        QCOMPARE(t.recordCount(), 20);
        QCOMPARE(ui().DBEdit2->text(), QString("ACOUGUE BRAGA EPP"));
        QCOMPARE(ui().dbgridforn->model()->headerData(1, Qt::Horizontal).toString(),
                 QString("Nome do Cliente"));
        window_->close();
        QVERIFY(!dm->pesquisa_cli);
    }

    // A prefix of a name moves the current record without filtering; once no name begins with the
    // text, the same typing turns into a filtered word search.
    void typingFindsByNameThenByWords() {
        tv::Table& t = *dm->tblcli;
        type("ri");
        QCOMPARE(ui().edtbusca->text(), QString("RI"));
        QCOMPARE(t.field("nome").text(), QString("RITA CAVALCANTI TAVARES"));
        QVERIFY(!t.filtered()); // a name begins with it: the highlight moves, nothing is filtered
        QCOMPARE(ui().DBEdit1->text(), QString("8"));
        type("ta f");
        QCOMPARE(t.field("nome").text(), QString("RITA FABIANA FARIAS NOGUEIRA"));

        // No name begins with the text: the word search over seven fields takes over.
        for (int i = 0; i < 6; ++i)
            key(Qt::Key_Backspace);
        QVERIFY(ui().edtbusca->text().isEmpty());
        type("castro");
        QVERIFY(t.filtered());
        QCOMPARE(t.filter(), kCastroFilter);
        QCOMPARE(codes(t), (std::set<qint64>{12, 5, 4, 11})); // name, trade name, street
        key(Qt::Key_F11);                                     // off, the text stays
        QVERIFY(!t.filtered());
        QCOMPARE(ui().edtbusca->text(), QString("CASTRO"));
        for (int i = 0; i < 6; ++i)
            key(Qt::Key_Backspace);
        // A backspace on an empty box must leave the whole register of 20 listed.
        key(Qt::Key_Backspace); // nothing left to remove
        QCOMPARE(t.recordCount(), 20);
        type("1");
        QCOMPARE(ui().edtbusca->text(), QString("1")); // digits and punctuation are search text too
        key(Qt::Key_F12);
        QVERIFY(ui().edtbusca->text().isEmpty());
    }

    // CASTRO typed quickly: nothing is read while the keys come, one search when they pause, and the
    // clients having a word that begins with it.
    void typingQuicklySearchesOnceWhenTheKeysPause() {
        tv::Table& t = *dm->tblcli;
        Statements statements;
        dm->dbdados.setStatementObserver(&statements);
        // The guard detaches the observer even when a failed check returns from the test early, so
        // the local Statements is never called after it is gone.
        const auto stop = qScopeGuard([] { dm->dbdados.setStatementObserver(nullptr); });
        // Counts the table's reset signals: after the pause the table must be read again exactly
        // once, not once per key.
        QSignalSpy readAgain(&t, &tv::Table::reset);
        QTest::keyClicks(ui().dbgridforn, "castro");
        QCOMPARE(ui().edtbusca->text(), QString("CASTRO"));
        QVERIFY(window_->buscaEmEspera());
        QCOMPARE(statements.count, 0);
        QVERIFY(!t.filtered());
        QTRY_VERIFY(!window_->buscaEmEspera());
        QCOMPARE(readAgain.count(), 1);
        QCOMPARE(t.filter(), kCastroFilter);
        QCOMPARE(codes(t), (std::set<qint64>{12, 5, 4, 11}));
    }

    // A command key pressed before the pause acts on the list the typed text gives.
    void aCommandKeySearchesAtOnce_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("filtered");
        QTest::newRow("F9 orders the clients found") << int(Qt::Key_F9) << true;
        QTest::newRow("F7 orders them by code") << int(Qt::Key_F7) << true;
        QTest::newRow("F11 takes the search off") << int(Qt::Key_F11) << false;
    }
    void aCommandKeySearchesAtOnce() {
        QFETCH(int, command);
        QFETCH(bool, filtered);
        tv::Table& t = *dm->tblcli;
        QTest::keyClicks(ui().dbgridforn, "castro");
        QVERIFY(window_->buscaEmEspera());
        QTest::keyClick(ui().dbgridforn, Qt::Key(command));
        // Checked right after the key with no wait: the command key runs the waiting search at
        // once instead of leaving it to the timer.
        QVERIFY(!window_->buscaEmEspera());
        QCOMPARE(t.filtered(), filtered);
        if (filtered) {
            QCOMPARE(t.filter(), kCastroFilter);
            QCOMPARE(codes(t), (std::set<qint64>{12, 5, 4, 11}));
        }
        QTest::qWait(2 * tv::TypingPause::kPauseMs); // and nothing searches again later
        QCOMPARE(t.filtered(), filtered);
    }

    void wordTextsAndQuotes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("words");
        QTest::newRow("two words") << "MARIA SILVA"
                                   << "MARIA* SILVA*";
        QTest::newRow("asterisks dropped, spaces kept") << "MA*RIA  "
                                                        << "MARIA* *";
        QTest::newRow("trailing asterisk kept") << "JOSE*"
                                                << "JOSE*";
        QTest::newRow("only asterisks") << "**"
                                        << "*";
    }
    // textoPalavras turns the typed text into the searched words, and the filter must start with
    // the clause on nome built from exactly those words.
    void wordTextsAndQuotes() {
        QFETCH(QString, typed);
        QFETCH(QString, words);
        QCOMPARE(Tfrmbuscacli::textoPalavras(typed), words);
        QVERIFY(
            Tfrmbuscacli::filtroPalavras(typed).startsWith("(TEXTSEARCH('%" + words + "%' IN nome)) or "));
    }

    // A quote inside the typed text must not break the filter: the filter is applied and finds
    // nothing, and the window stays open with no message in the way.
    void aQuoteTypedIsOnlyText() {
        type("d'a");
        QVERIFY(dm->tblcli->filtered()); // the filter parsed: no error box was needed
        QCOMPARE(dm->tblcli->recordCount(), 0);
        QVERIFY(window_->isVisible());
    }

    // Leaving with ESC sets the filter codigo<0, which no client matches, so the register has no
    // current client for the caller to pick up.
    void escapeLeavesNoClient() {
        key(Qt::Key_Escape);
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Rejected));
        QCOMPARE(dm->tblcli->filter(), QString("codigo<0"));
        QCOMPARE(dm->tblcli->recordCount(), 0);
        QVERIFY(dm->tblcli->field("codigo").isNull());
    }

    // Every way out without a choice leaves as "ESC - Voltar": whatever has the focus, and the
    // close box too.
    void leavingWithoutChoosing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("ESC in the grid") << "grid";
        QTest::newRow("ESC after a click on an ordering item") << "ordering";
        QTest::newRow("ESC after a click in the notes") << "notes";
        QTest::newRow("close box") << "close";
    }
    void leavingWithoutChoosing() {
        QFETCH(QString, how);
        type("sonia r");
        QCOMPARE(dm->tblcli->field("codigo").text(), QString("6"));
        QWidget* focused = ui().dbgridforn;
        if (how == "ordering") {
            QRadioButton* item = ui().rgc->button(2);
            // The click lands 8 pixels from the button's left edge, halfway down, so it hits the
            // button's own marker and selects that ordering.
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
            QCOMPARE(dm->tblcli->indexName(), QString("cnpj")); // the click chose the order
            focused = item;
        } else if (how == "notes") {
            QTest::mouseClick(ui().Memo1->viewport(), Qt::LeftButton);
            focused = ui().Memo1;
        }
        if (how == "close") {
            window_->close();
        } else {
            // Checked before ESC is pressed, so the key really goes to the widget a user would
            // have left the focus on.
            QCOMPARE(QApplication::focusWidget(), focused);
            QTest::keyClick(focused, Qt::Key_Escape);
        }
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Rejected));
        QCOMPARE(dm->tblcli->filter(), QString("codigo<0"));
        QVERIFY(dm->tblcli->filtered());
        QCOMPARE(dm->tblcli->recordCount(), 0);
        QVERIFY(dm->tblcli->field("codigo").isNull());
        QVERIFY(!dm->pesquisa_cli);
    }

    // A double click on the grid's empty area is the grid's double click: OK, with no client.
    void doubleClickOnAnEmptyGridChoosesNothing() {
        // "zzz" matches no client, so the grid has no rows and the double click lands on its empty
        // area.
        type("zzz");
        QCOMPARE(dm->tblcli->recordCount(), 0);
        QWidget* rows = ui().dbgridforn->viewport();
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rect().center());
        QTest::mouseDClick(rows, Qt::LeftButton, {}, rows->rect().center());
        QVERIFY(!window_->isVisible());
        QCOMPARE(window_->result(), int(QDialog::Accepted));
        QVERIFY(dm->tblcli->field("codigo").isNull());
    }

    void enterChoosesAndShowsTheAlert() {
        type("sonia r");
        QCOMPARE(dm->tblcli->field("codigo").text(), QString("6"));
        // Closes the next modal window with ESC; here that is the alert notice shown for client 6
        // once it is chosen.
        const tv::test::ModalWatch notice = tv::test::answerNextModal(Qt::Key_Escape);
        key(Qt::Key_Return);
        QTRY_VERIFY(notice->seen);
        QCOMPARE(notice->title, QString("Alerta"));
        QCOMPARE(window_->result(), int(QDialog::Accepted));
        QCOMPARE(dm->tblcli->field("codigo").text(), QString("6"));
    }

    // F10 opens the filter form; the callback types "rita" into it and confirms with ALT+A, which
    // leaves the register filtered on names beginning with RITA, clients 7 and 8, with the search
    // window still open.
    void f10FiltersThroughTheFilterForm() {
        const tv::test::ModalWatch form = tv::test::whenModal([](QWidget* m) {
            tv::test::typeText(m, "rita");
            QTest::keyClick(m, Qt::Key_A, Qt::AltModifier);
        });
        key(Qt::Key_F10);
        QTRY_VERIFY(form->seen);
        QCOMPARE(form->title, QString("Filtragem de Cadastros"));
        QCOMPARE(dm->tblcli->filter(), QString("codigo>0  and nome like 'RITA%'"));
        QCOMPARE(codes(*dm->tblcli), (std::set<qint64>{7, 8}));
        QVERIFY(window_->isVisible());
    }

    // F9 orders by cnpj, F7 by code (no index name) and F8 by name again; the change of order
    // keeps the current client, 15 here, and the grid shows it in its current row.
    void functionKeysOrderTheGrid() {
        key(Qt::Key_F9);
        QCOMPARE(dm->tblcli->indexName(), QString("cnpj"));
        key(Qt::Key_F7);
        QCOMPARE(dm->tblcli->indexName(), QString(""));
        QCOMPARE(dm->tblcli->field("codigo").text(), QString("15")); // the current client stays
        // The grid lists by code, on the current client.
        const QAbstractItemModel* grid = ui().dbgridforn->model();
        QCOMPARE(grid->index(ui().dbgridforn->currentIndex().row(), 0).data().toString(), QString("15"));
        QVERIFY(grid->rowCount() > 1);
        for (int r = 1; r < grid->rowCount(); ++r)
            QVERIFY(grid->index(r - 1, 0).data().toInt() < grid->index(r, 0).data().toInt());
        key(Qt::Key_F8);
        QCOMPARE(dm->tblcli->indexName(), QString("nome"));
    }

    // With no current client, both the photo (CTRL+G) and the web page button answer with a
    // message box instead of acting.
    void photoAndPageWithoutClientAreRefused() {
        type("zzz"); // nothing matches: no current client
        const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
        QTest::keyClick(ui().dbgridforn, Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(box->seen);
        QCOMPARE(box->text, QString("Não há cadastro selecionado !"));
        const tv::test::ModalWatch page = tv::test::answerNextModal(Qt::Key_Return);
        QTest::mouseClick(ui().btnavega, Qt::LeftButton);
        QTRY_VERIFY(page->seen);
        QCOMPARE(page->text, QString("O cliente selecionado não possui página para navegar !"));
    }

    // Swaps the global data module for one on a PostgreSQL work directory; the guard puts the
    // local module and directory back and drops the server database even when a check fails, and
    // it closes the window before deleting the module the window uses.
    void searchOnPostgres() {
        window_.reset();
        // The process id in the database name keeps runs started at the same time from sharing one
        // server database.
        const QString name = "tvbusca_" + QString::number(QCoreApplication::applicationPid());
        const QString work = demo_->tempPath("servidor");
        QVERIFY_THROWS_NO_EXCEPTION(tv::test::makeServerWorkDir(
            work, name, false, {"--cheques", "10", "--clients", "60", "--seed", "11"}));
        Tdm* local = dm;
        const QString before = QDir::currentPath();
        QDir::setCurrent(work);
        dm = new Tdm;
        const auto restore = qScopeGuard([&] {
            window_.reset();
            delete dm;
            dm = local;
            QDir::setCurrent(before);
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        });
        dm->DataModuleCreate();
        init();

        // A name's first letters move to the first name (in byte order) that begins with them.
        tv::Table& t = *dm->tblcli;
        QStringList names;
        for (int r = 0; r < t.recordCount(); ++r)
            names << t.valueAt(r, t.field("nome").index()).toString();
        // The first four letters of the middle name in the name order; the one expected is the
        // first name in that order which begins with them.
        const QString prefix = names.at(names.size() / 2).left(4);
        type(prefix);
        QVERIFY(!t.filtered());
        QCOMPARE(t.field("nome").text(), *std::find_if(names.begin(), names.end(), [&](const QString& n) {
                     return n.startsWith(prefix);
                 }));

        // A surname begins no name: the word search finds every client having a word that begins
        // with it in one of the seven fields.
        key(Qt::Key_F12);
        const QString word = "SANT";
        std::set<qint64> expected;
        // Matches the word only at the start of a text or right after a non-word character, which
        // is how the word search is meant to match.
        const QRegularExpression startsWord("(^|[^\\w])" + word,
                                            QRegularExpression::UseUnicodePropertiesOption);
        for (const QVariantList& row : dm->dbdados.select("SELECT codigo, nome, fantasia, cidade, bairro, "
                                                          "contato, referencia, endereco FROM cliente")) {
            for (int c = 1; c < row.size(); ++c)
                if (row[c].toString().contains(startsWord)) {
                    expected.insert(row[0].toLongLong());
                    break;
                }
        }
        // If any name began with SANT, typing it would move the current record instead of
        // filtering, so the seed must give no such name.
        QVERIFY2(
            std::none_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(word); }),
            "the fixed seed must make no name that begins with the word");
        type(word.toLower());
        QVERIFY(t.filtered());
        QVERIFY(!expected.empty());
        QCOMPARE(codes(t), expected);
    }

    // Closing the window saves the column widths and order to gridbuscaclita.cnf in the working
    // directory and a new window reads them back; a file that is not a layout is ignored, and the
    // file is removed at the end so later tests start from the default layout.
    void columnLayoutIsKept() {
        const QString file = QDir(dm->workingDir()).filePath("gridbuscaclita.cnf");
        QHeaderView* header = ui().dbgridforn->horizontalHeader();
        header->resizeSection(1, 333);
        header->moveSection(3, 0);
        window_->close();
        QVERIFY(QFile::exists(file));
        window_ = std::make_unique<Tfrmbuscacli>();
        QCOMPARE(window_->ui()->dbgridforn->horizontalHeader()->sectionSize(1), 333);
        QCOMPARE(window_->ui()->dbgridforn->horizontalHeader()->logicalIndex(0), 3);
        window_->close();

        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("isto não é um layout");
        damaged.close();
        window_ = std::make_unique<Tfrmbuscacli>(); // ignored, not fatal
        QCOMPARE(window_->ui()->dbgridforn->horizontalHeader()->logicalIndex(0), 0);
        QVERIFY(QFile::remove(file));
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    // Closing the search window must not end the application while more tests are still to run.
    app.setQuitOnLastWindowClosed(false);
    TestBuscacli test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_buscacli.moc"
