// The bank lookup, localizabanco and the lookup window, worked with real keys on real widgets over
// the 511 banks of bancos.csv, on SQLite and on PostgreSQL.
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/ubuscabanco.h"
#include "cheques/uprinc.h"
#include "tests/common/backenddirs.h"
#include "tests/common/gridview.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"
#include "ui_ubuscabanco.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;

namespace {

// Every check of a full, unfiltered listing compares against this count, whether it counts grid
// rows, table records or the names parsed from the file, on both backends.
constexpr int kBancos = 511; // the rows of bancos.csv that the admin tool imports
// The filter the table is left with after Escape or the Voltar button. The tests expect it to list
// zero records, so escolhido() turns false and bancoAtual() reads an empty string.
const QString kNenhum = "codigo=-999";

// Reads the name of the shared table's current record, so it still shows what the window or
// localizabanco left current after the dialog is gone. With no current record, as after Escape,
// the tests expect an empty string.
QString bancoAtual() {
    return dm->tblbancos->field("banco").text();
}

// The callers' rule: a bank was chosen when the table has a current record.
bool escolhido() {
    // The tests compare this with the expected choice. It is false after Escape or Voltar (the
    // kNenhum filter, no rows) and after a word search that lists nothing. It is true after Enter
    // on a listed bank.
    return !dm->tblbancos->field("codigo").isNull();
}

// Reads row r with textAt, for every record of the table as it is filtered and ordered now. The
// list therefore has the table's own order, which the tests compare with a sorted copy or with
// comPalavras.
QStringList nomesListados() {
    tv::Table& t = *dm->tblbancos;
    QStringList nomes;
    for (int r = 0; r < t.recordCount(); ++r)
        nomes << t.textAt(r, t.field("banco").index());
    return nomes;
}

// The name in the grid's highlighted row, as the user sees it.
QString nomeNaGrade(const QTableView* grid) {
    // Column 1 of the grid's model holds the name (the headers are Código, Nome do Banco, Página
    // do Banco). With no current index, row() is -1, the index is invalid and the result is an
    // empty string.
    return grid->model()->index(grid->currentIndex().row(), 1).data().toString();
}

// The bank names of the file the admin tool imported.
QStringList nomesDoArquivo() {
    // Reads the same file the import used, from the shared lists directory. This gives a reference
    // for the database's contents that does not go through the database.
    QFile file(QDir(tv::test::listsDir()).filePath("bancos.csv"));
    // An empty list makes every later comparison against the file fail instead of passing by
    // accident.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList nomes;
    // Empty lines, such as the one after a trailing newline, are dropped so they don't turn into
    // empty names.
    const QStringList linhas = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The import trims each name (one, cut at the field's width in the file, ends in a blank).
    for (const QString& linha : linhas.mid(1))
        nomes << linha.section(',', 1, 1).trimmed();
    return nomes;
}

// The names that have the typed words as words of their own, the last one as the start of a
// word: what the word search must list, worked out here without the database.
QStringList comPalavras(const QStringList& nomes, const QString& busca) {
    // Dropping empty pieces means doubled or trailing spaces add no empty word, which would
    // otherwise match anywhere.
    const QStringList palavras = busca.split(' ', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& nome : nomes) {
        bool todas = true;
        for (int i = 0; i < palavras.size(); ++i) {
            // Every word but the last must end at a non-word character or at the end of the name.
            // The last only has to begin a word. So "CAIXA G" matches "BANCO CAIXA GERAL - BRASIL
            // S.A.": CAIXA is a whole word and G begins GERAL.
            const QString fim = i + 1 == palavras.size() ? QString() : QString("(?![A-Za-z0-9_])");
            // The lookbehind makes each word start at the name's start or after a non-word
            // character. escape() keeps characters such as '.' literal, and the option lets any
            // casing match the uppercase names.
            const QRegularExpression re("(?<![A-Za-z0-9_])" + QRegularExpression::escape(palavras[i]) + fim,
                                        QRegularExpression::CaseInsensitiveOption);
            // Every word must match, each independently and in any order; one miss rules the name
            // out.
            todas = todas && re.match(nome).hasMatch();
        }
        if (todas)
            out << nome;
    }
    // Sorted so the result can be compared directly with the window's list, which the tests expect
    // in name order.
    out.sort();
    return out;
}

} // namespace

// Each private slot runs as one Qt test, and a *_data slot with the same stem supplies its rows.
// cleanup() closes the backend after each run, so every test calls abre() first and works on a
// fresh data module.
class TestBancos : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowLooksAsDesigned();
    void windowOpensCentredOnTheMainWindow();
    // addBackends() supplies the backend column that QFETCH(Backend, backend) reads in the test it
    // feeds.
    void windowListsEveryBankByName_data() { addBackends(); }
    void windowListsEveryBankByName();
    void windowKeepsTheBankFoundByNumber_data() { addBackends(); }
    void windowKeepsTheBankFoundByNumber();
    void lettersMoveToFirstBankBeginningWithThem_data();
    void lettersMoveToFirstBankBeginningWithThem();
    void innerWordFiltersToBanksHavingIt_data();
    void innerWordFiltersToBanksHavingIt();
    void prefixFoundAmongFilteredKeepsTheFilter_data() { addBackends(); }
    void prefixFoundAmongFilteredKeepsTheFilter();
    void erasingTheSearchShowsEveryBank_data() { addBackends(); }
    void erasingTheSearchShowsEveryBank();
    void otherCharactersChangeNothing_data();
    void otherCharactersChangeNothing();
    void closingGivesTheOutcome_data();
    void closingGivesTheOutcome();
    void emptyGridChoosesNothing_data();
    void emptyGridChoosesNothing();
    void buttonKeys_data();
    void buttonKeys();
    void reopeningKeepsTheBankChosen_data();
    void reopeningKeepsTheBankChosen();

    void localizabancoFindsByNumber_data();
    void localizabancoFindsByNumber();
    void localizabancoAfterEscapeStillFinds_data() { addBackends(); }
    void localizabancoAfterEscapeStillFinds();
    void localizabancoAfterWordSearchStillFinds_data() { addBackends(); }
    void localizabancoAfterWordSearchStillFinds();
    void unknownNumberLeavesTableUnfiltered_data();
    void unknownNumberLeavesTableUnfiltered();

private:
    // Makes the data module on the backend's working directory (deleted by cleanup()).
    bool abre(Backend backend, QString* why);
    // Shows a fresh bank window, lets `work` act on it once it has the keyboard, and gives
    // exec()'s result; -1 when the window never showed or had to be closed by force.
    int rodaJanela(const std::function<void(Tfrmbuscabanco&)>& work);

    // Made once in initTestCase, then opened per test by abre() and closed by cleanup().
    tv::test::BackendDirs dirs_;
};

void TestBancos::initTestCase() {
    // Every test needs these directories, so failing to make them fails the run at its start.
    QVERIFY_THROWS_NO_EXCEPTION(dirs_.make("tvbancos"));
}

void TestBancos::cleanup() {
    // Runs after every test function and every data row, so the next abre() starts from a newly
    // opened backend.
    dirs_.close();
}

// On failure why gets the reason, which the tests hand to QVERIFY2 as the message.
bool TestBancos::abre(Backend backend, QString* why) {
    return dirs_.open(backend, why);
}

// The dialog lives on this stack frame, so each call gets a new window, destroyed before the
// function returns.
int TestBancos::rodaJanela(const std::function<void(Tfrmbuscabanco&)>& work) {
    Tfrmbuscabanco frm;
    // The callback runs inside exec()'s event loop, where the captured frm is still valid. It must
    // end the dialog itself, with Enter, Escape, a button or close(), for exec() to return
    // normally.
    const tv::test::ModalWatch watch = tv::test::whenModal([&](QWidget*) { work(frm); });
    const int result = frm.exec();
    // -1 matches neither Accepted (1) nor Rejected (0), so a window that never showed or had to be
    // forced shut fails the caller's comparison.
    return watch->seen && !watch->leftOpen ? result : -1;
}

// ---- The window ----

void TestBancos::windowLooksAsDesigned() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    // Everything is recorded inside the callback while the window is up and checked after exec()
    // returns, so a failing check can't leave a modal dialog open.
    struct {
        bool gridFocused = false, readOnly = false, rows = false, searchDisabled = false, flat = false;
        QStringList headers;
        QList<int> headerAlignments;
        int count = -1;
        QString label7, label1, ok, cancela, busca;
    } seen;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        Ui::Tfrmbuscabanco& ui = *frm.ui();
        // Compared with the application's focus widget, so the grid must already hold the keyboard
        // when the window becomes modal.
        seen.gridFocused = QApplication::focusWidget() == ui.dbgridpgto;
        const QAbstractItemModel* model = ui.dbgridpgto->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            seen.headers << model->headerData(c, Qt::Horizontal).toString();
            // Each header's alignment is read as an int so the list can be compared with three
            // AlignCenter values.
            seen.headerAlignments << model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        }
        seen.count = tv::test::listedRecords(ui.dbgridpgto);
        seen.readOnly = ui.dbgridpgto->editTriggers() == QAbstractItemView::NoEditTriggers;
        seen.rows = ui.dbgridpgto->selectionBehavior() == QAbstractItemView::SelectRows;
        seen.searchDisabled = !ui.edtbusca->isEnabled();
        seen.flat = ui.btok->isFlat() && ui.btcancela->isFlat();
        seen.label7 = ui.Label7->text();
        seen.label1 = ui.Label1->text();
        seen.ok = ui.btok->text();
        seen.cancela = ui.btcancela->text();
        seen.busca = ui.edtbusca->text();
        // Escape on the grid ends the dialog as Rejected, which the result check below confirms.
        QTest::keyClick(ui.dbgridpgto, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY2(seen.gridFocused, "the grid does not hold the focus");
    QCOMPARE(seen.headers, QStringList({"Código", "Nome do Banco", "Página do Banco"}));
    QCOMPARE(seen.headerAlignments, QList<int>(3, int(Qt::AlignCenter)));
    QCOMPARE(seen.count, kBancos);
    QVERIFY(seen.readOnly);
    QVERIFY(seen.rows);
    QVERIFY(seen.searchDisabled);
    QVERIFY(seen.flat);
    QCOMPARE(seen.label7, QString("Pesquisa de bancos"));
    QCOMPARE(seen.label1, QString("Procurar por:"));
    QCOMPARE(seen.ok, QString("ENTER - Ok"));
    QCOMPARE(seen.cancela, QString("ESC - Voltar"));
    QCOMPARE(seen.busca, QString());
    // Title, size and window flags need no exec(), so a second window that is never shown is
    // enough.
    Tfrmbuscabanco frm;
    QCOMPARE(frm.windowTitle(), QString("Cadastro de bancos"));
    // Equal minimum and maximum sizes mean the window can't be resized.
    QVERIFY(frm.minimumSize() == frm.maximumSize());
    QVERIFY(!(frm.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(frm.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestBancos::windowOpensCentredOnTheMainWindow() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    // The main window away from the screen's centre, where Qt would put a window of no parent.
    Login login;
    // Sets the global main window the dialog centres on; the guard deletes it when the test
    // returns, even after a failed check.
    frmprinc = new Tfrmprinc(login);
    const auto release = qScopeGuard([] { delete frmprinc; });
    frmprinc->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmprinc));
    // Moved after it is shown, so its centre is away from the screen's, and a match below can only
    // come from centring on it.
    frmprinc->move(40, 30);
    QPoint centre, mainCentre;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        // Both centres are read while the dialog is shown, after it has been placed.
        centre = frm.frameGeometry().center();
        mainCentre = frmprinc->frameGeometry().center();
        QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(centre, mainCentre);
}

void TestBancos::windowListsEveryBankByName() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // An earlier Escape left the table showing nothing; the next window shows every bank again.
    QCOMPARE(rodaJanela([](Tfrmbuscabanco& frm) { QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Escape); }),
             int(QDialog::Rejected));
    // After Escape the table holds no records, the state the next window has to undo.
    QCOMPARE(dm->tblbancos->recordCount(), 0);
    QStringList nomes;
    QString index, gridFirst, first;
    bool filtered = true;
    int gridRow = -2;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        tv::Table& t = *dm->tblbancos;
        nomes = nomesListados();
        index = t.indexName();
        // Either the filtering flag or leftover filter text counts as filtered, and the check
        // below wants neither.
        filtered = t.filtered() || !t.filter().isEmpty();
        first = bancoAtual();
        gridRow = frm.ui()->dbgridpgto->currentIndex().row();
        gridFirst = nomeNaGrade(frm.ui()->dbgridpgto);
        // Return accepts, keeping the highlighted first bank as the current record after the
        // dialog closes.
        QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(nomes.size(), kBancos);
    QStringList sorted = nomes;
    std::sort(sorted.begin(), sorted.end()); // byte order, as both stores sort the names
    // Equal to its own sorted copy, so the window lists the banks ordered by name.
    QCOMPARE(nomes, sorted);
    // Compared with the file, this shows the table holds exactly the imported names, none lost or
    // doubled.
    QStringList arquivo = nomesDoArquivo();
    arquivo.sort();
    QCOMPARE(nomes, arquivo);
    QCOMPARE(index, QString("banco"));
    QVERIFY(!filtered);
    // In byte order digits come before letters, so this name, starting with 321, is row 0; the
    // erasing test expects 99PAY in row 1.
    QCOMPARE(first, QString("321 SOCIEDADE DE CREDITO DIRETO S.A."));
    QCOMPARE(gridRow, 0);
    QCOMPARE(gridFirst, first);
    // The accepted bank stays current in the shared table after the window closes.
    QCOMPARE(bancoAtual(), first);
}

void TestBancos::windowKeepsTheBankFoundByNumber() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // Puts the table on bank 341 before the window opens. The window must keep that record current
    // even though it reorders the table by name.
    QVERIFY(localizabanco(341));
    QString current, shown, index;
    int count = -1;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        current = bancoAtual();
        shown = nomeNaGrade(frm.ui()->dbgridpgto);
        index = dm->tblbancos->indexName();
        count = dm->tblbancos->recordCount();
        QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(index, QString("banco")); // listed by name, yet still on the bank found
    // The window lists every bank, not only the one found.
    QCOMPARE(count, kBancos);
    QCOMPARE(current, QString("ITAU UNIBANCO S.A."));
    QCOMPARE(shown, current);
    // After Enter the current record still has number 341.
    QCOMPARE(dm->tblbancos->field("codigo").asInteger(), 341);
}

void TestBancos::lettersMoveToFirstBankBeginningWithThem_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QString>("banco");
    for (Backend b : tv::test::kBackends) {
        // The search field shows the typed letters in upper case, so "caixa" appears as CAIXA.
        QTest::addRow("%s lower case", backendName(b)) << b << "caixa"
                                                       << "CAIXA"
                                                       << "CAIXA ECONOMICA FEDERAL";
        // Two names begin with ITAU. In byte order "ITAU UNIBANCO HOLDING S.A." comes before "ITAU
        // UNIBANCO S.A." because H < S, so the first is the one found.
        QTest::addRow("%s first of two", backendName(b)) << b << "Itau"
                                                         << "ITAU"
                                                         << "ITAU UNIBANCO HOLDING S.A.";
        // Spaces count as part of the prefix, so "BANCO DO B" has to match from the name's first
        // letter.
        QTest::addRow("%s with spaces", backendName(b)) << b << "banco do b"
                                                        << "BANCO DO B"
                                                        << "BANCO DO BRASIL S.A.";
        QTest::addRow("%s one letter", backendName(b)) << b << "z"
                                                       << "Z"
                                                       << "Z-ON SOCIEDADE DE CREDITO DIRETO S.A.";
        // ZIPDIN is the last name in the order; the search must reach the end of the list too.
        QTest::addRow("%s last bank", backendName(b)) << b << "ZIP"
                                                      << "ZIP"
                                                      << "ZIPDIN SCD S.A.";
    }
}

void TestBancos::lettersMoveToFirstBankBeginningWithThem() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, busca);
    QFETCH(QString, banco);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    QString shownBusca, shownBanco, gridBanco;
    int count = -1;
    bool filtered = true;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        // Keys go to the grid, not to the disabled search field; the window copies accepted
        // letters into the field.
        QTest::keyClicks(grid, typed);
        shownBusca = frm.ui()->edtbusca->text();
        shownBanco = bancoAtual();
        gridBanco = nomeNaGrade(grid);
        // A prefix match only moves the cursor. All banks stay listed and no filter is set, unlike
        // the word search.
        count = dm->tblbancos->recordCount();
        filtered = dm->tblbancos->filtered();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shownBusca, busca);
    QCOMPARE(shownBanco, banco);
    QCOMPARE(gridBanco, banco);
    QCOMPARE(count, kBancos);
    QVERIFY(!filtered);
    QVERIFY(escolhido());
    QCOMPARE(bancoAtual(), banco); // ENTER keeps the bank that was found
}

void TestBancos::innerWordFiltersToBanksHavingIt_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("oneOfThem");
    for (Backend b : tv::test::kBackends) {
        // No name begins with BRAD, so the window falls back to the word search. It lists the five
        // names that have a word starting with BRAD.
        QTest::addRow("%s start of a word", backendName(b)) << b << "brad" << 5 << "BANCO BRADESCO S.A.";
        QTest::addRow("%s whole word", backendName(b))
            << b << "SICOOB" << 1 << "BANCO COOPERATIVO SICOOB S.A. - BANCO SICOOB";
        QTest::addRow("%s two banks", backendName(b))
            << b << "nordeste" << 2 << "BANCO DO NORDESTE DO BRASIL S.A.";
        QTest::addRow("%s two words", backendName(b))
            << b << "caixa g" << 1 << "BANCO CAIXA GERAL - BRASIL S.A.";
        // Only the last word needs to be a word start, so "pagamento" also lists names with
        // PAGAMENTOS, such as bank 260.
        QTest::addRow("%s many", backendName(b)) << b << "pagamento" << 74 << "NU PAGAMENTOS - IP";
    }
}

void TestBancos::innerWordFiltersToBanksHavingIt() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(int, count);
    QFETCH(QString, oneOfThem);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // The expected filter and word list use the upper-case text the search field shows.
    const QString busca = typed.toUpper();
    QString filter, first, second;
    QStringList nomes;
    int shown = -1;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        QTest::keyClicks(grid, typed);
        // The filter is read only while filtering is on, so an unfiltered table gives an empty
        // string and fails the check below.
        filter = dm->tblbancos->filtered() ? dm->tblbancos->filter() : QString();
        nomes = nomesListados();
        shown = tv::test::listedRecords(grid);
        first = bancoAtual();
        // Down moves to the second bank listed, showing that Enter keeps the row the user moved to
        // rather than the first match.
        QTest::keyClick(grid, Qt::Key_Down);
        second = bancoAtual();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // The filter wraps the upper-case search in textsearch, with a trailing * so the last word
    // matches as the start of a word.
    QCOMPARE(filter, "textsearch('" + busca + "*' in banco)");
    QCOMPARE(nomes.size(), count);
    QCOMPARE(shown, count);
    QVERIFY(nomes.contains(oneOfThem));
    // Both backends must list the same names, in the same order, as the regex rule in comPalavras
    // applied to the file.
    QCOMPARE(nomes, comPalavras(nomesDoArquivo(), busca));
    QCOMPARE(first, nomes.first()); // the first bank found is highlighted
    // ENTER keeps the bank the user moved to, and the table stays filtered as it was left.
    QCOMPARE(second, nomes.value(1, nomes.first()));
    QCOMPARE(bancoAtual(), second);
    QVERIFY(dm->tblbancos->filtered());
    QCOMPARE(dm->tblbancos->recordCount(), count);
}

void TestBancos::prefixFoundAmongFilteredKeepsTheFilter() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    QString filterBra, filterBr, bancoBr;
    QStringList listedBr;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        QTest::keyClicks(grid, "brad"); // no name begins with BRAD: the banks having the word
        // BRA begins none of those five names: the word search widens to BRA.
        QTest::keyClick(grid, Qt::Key_Backspace);
        // Taken after the first Backspace, when the search reads BRA.
        filterBra = dm->tblbancos->filter();
        // BR begins a name among those shown: the cursor moves there and the filter stays.
        QTest::keyClick(grid, Qt::Key_Backspace);
        // Read only while filtering is on, so losing the filter shows up as an empty string.
        filterBr = dm->tblbancos->filtered() ? dm->tblbancos->filter() : QString();
        listedBr = nomesListados();
        bancoBr = bancoAtual();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(filterBra, QString("textsearch('BRA*' in banco)"));
    // The filter is still the BRA one, so BR was looked for only among the banks it shows.
    QCOMPARE(filterBr, filterBra);
    QCOMPARE(listedBr, comPalavras(nomesDoArquivo(), "BRA"));
    QVERIFY(bancoBr.startsWith("BR"));
    // Finds the first listed name starting with BR and stops there. If none does, the startsWith
    // check above has already failed.
    for (const QString& nome : listedBr) {
        if (nome.startsWith("BR")) {
            QCOMPARE(bancoBr, nome); // the first such name in the list
            break;
        }
    }
    QCOMPARE(bancoAtual(), bancoBr);
}

void TestBancos::erasingTheSearchShowsEveryBank() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    int onEmpty = -1, typed = -1, erased = -1;
    QString buscaOnEmpty, currentOnEmpty, buscaTyped, buscaErased;
    bool filteredErased = true;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        // Down moves off row 0, so the values read next also show that the empty Backspace left
        // the cursor alone.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Backspace); // nothing to erase: nothing changes
        onEmpty = dm->tblbancos->recordCount();
        buscaOnEmpty = frm.ui()->edtbusca->text();
        currentOnEmpty = bancoAtual();
        // SICOOB begins no name, so the word search leaves a single bank.
        QTest::keyClicks(grid, "sicoob");
        typed = dm->tblbancos->recordCount();
        buscaTyped = frm.ui()->edtbusca->text();
        // Six Backspaces erase the six letters of SICOOB, leaving the search empty.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(grid, Qt::Key_Backspace);
        erased = dm->tblbancos->recordCount();
        buscaErased = frm.ui()->edtbusca->text();
        // Once the search is empty, neither the filtering flag nor leftover filter text may
        // remain.
        filteredErased = dm->tblbancos->filtered() || !dm->tblbancos->filter().isEmpty();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(onEmpty, kBancos);
    QCOMPARE(buscaOnEmpty, QString());
    // The second bank in name order, reached by the single Down above.
    QCOMPARE(currentOnEmpty, QString("99PAY INSTITUICAO DE PAGAMENTO S.A."));
    QCOMPARE(buscaTyped, QString("SICOOB"));
    QCOMPARE(typed, 1);
    QCOMPARE(buscaErased, QString());
    QCOMPARE(erased, kBancos);
    QVERIFY(!filteredErased);
}

void TestBancos::otherCharactersChangeNothing_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::newRow("digit") << ""
                           << "1";
    QTest::newRow("a bank number") << ""
                                   << "237";
    // Accented letters and the cedilla are not A–Z, and the test expects them ignored just like
    // digits.
    QTest::newRow("accented capital") << ""
                                      << "Ã";
    QTest::newRow("cedilla") << ""
                             << "ç";
    QTest::newRow("punctuation") << ""
                                 << "-./&'\"";
    // Digits must also be ignored while a word filter is in force (brad) and after a prefix move
    // (itau).
    QTest::newRow("digits after a word search") << "brad"
                                                << "0123456789";
    QTest::newRow("digits after a name") << "itau"
                                         << "99";
}

void TestBancos::otherCharactersChangeNothing() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QString why;
    // Only the local backend is used, since these characters are expected to change nothing in the
    // table.
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    QString buscaBefore, buscaAfter, bancoBefore, bancoAfter, filterBefore, filterAfter, afterLetter;
    QStringList listedBefore, listedAfter;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        QTest::keyClicks(grid, before);
        // The Down makes the current bank differ from the one a fresh search would pick, so any
        // jump caused by the typed characters would show.
        QTest::keyClick(grid, Qt::Key_Down);
        buscaBefore = frm.ui()->edtbusca->text();
        bancoBefore = bancoAtual();
        filterBefore = dm->tblbancos->filtered() ? dm->tblbancos->filter() : QString();
        listedBefore = nomesListados();
        // The typed characters go through the test helper typeInto. The search text, current bank,
        // filter and listing are all compared before and after.
        tv::test::typeInto(grid, typed);
        buscaAfter = frm.ui()->edtbusca->text();
        bancoAfter = bancoAtual();
        filterAfter = dm->tblbancos->filtered() ? dm->tblbancos->filter() : QString();
        listedAfter = nomesListados();
        QTest::keyClicks(grid, " "); // a space still goes into the search after them
        afterLetter = frm.ui()->edtbusca->text();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // When before is empty, the search stays empty and bancoBefore is the second bank in name
    // order.
    QCOMPARE(buscaBefore, before.toUpper());
    QVERIFY(!bancoBefore.isEmpty());
    QCOMPARE(buscaAfter, buscaBefore);
    QCOMPARE(bancoAfter, bancoBefore);
    QCOMPARE(filterAfter, filterBefore);
    QCOMPARE(listedAfter, listedBefore);
    // The space shows the window still takes input into the search after ignoring the other
    // characters.
    QCOMPARE(afterLetter, buscaBefore + " ");
}

void TestBancos::closingGivesTheOutcome_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("chosen");
    for (Backend b : tv::test::kBackends) {
        // Enter, a double click and the Ok button all accept. Each must keep the third bank
        // current and leave the table unfiltered.
        QTest::addRow("%s enter", backendName(b)) << b << "enter" << int(QDialog::Accepted) << true;
        QTest::addRow("%s double click", backendName(b)) << b << "dblclick" << int(QDialog::Accepted) << true;
        QTest::addRow("%s ok button", backendName(b)) << b << "btok" << int(QDialog::Accepted) << true;
        // The close box is no Escape: the highlighted bank stays current and counts as chosen.
        QTest::addRow("%s close box", backendName(b)) << b << "close" << int(QDialog::Rejected) << true;
        // Escape and Voltar reject and apply the kNenhum filter, so no bank remains chosen.
        QTest::addRow("%s escape", backendName(b)) << b << "escape" << int(QDialog::Rejected) << false;
        QTest::addRow("%s cancel button", backendName(b))
            << b << "btcancela" << int(QDialog::Rejected) << false;
    }
}

void TestBancos::closingGivesTheOutcome() {
    QFETCH(Backend, backend);
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(bool, chosen);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    QString third;
    const int got = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        // Read before any key, from the unfiltered grid, so this is the third bank in name order.
        third = grid->model()->index(2, 1).data().toString();
        if (how == "dblclick") {
            // As the system delivers a double click: the first click, then the double click.
            const QPoint at = grid->visualRect(grid->model()->index(2, 1)).center();
            // The first click selects row 2; the double click that follows accepts it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            // The double click has already ended the dialog, so none of the keys below are sent.
            return;
        }
        // Two Downs from row 0 land on row 2, the bank read above.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        if (how == "enter")
            QTest::keyClick(grid, Qt::Key_Return);
        else if (how == "btok")
            frm.ui()->btok->click();
        else if (how == "close")
            frm.close();
        else if (how == "btcancela")
            frm.ui()->btcancela->click();
        else
            QTest::keyClick(grid, Qt::Key_Escape);
    });
    QCOMPARE(got, result);
    QCOMPARE(third, QString("A55 SOCIEDADE DE CREDITO DIRETO S.A."));
    QCOMPARE(escolhido(), chosen);
    tv::Table& t = *dm->tblbancos;
    if (chosen) {
        QVERIFY(!t.filtered());
        // Grid row 2 is record number 3, so recNo counts from 1.
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(bancoAtual(), third);
    } else {
        // A rejection leaves the table filtered to kNenhum with no records, so the current name
        // reads empty.
        QVERIFY(t.filtered());
        QCOMPARE(t.filter(), kNenhum);
        QCOMPARE(t.recordCount(), 0);
        QCOMPARE(bancoAtual(), QString());
    }
}

void TestBancos::emptyGridChoosesNothing_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("how");
    for (Backend b : tv::test::kBackends) {
        QTest::addRow("%s enter", backendName(b)) << b << "enter";
        QTest::addRow("%s double click", backendName(b)) << b << "dblclick";
    }
}

void TestBancos::emptyGridChoosesNothing() {
    QFETCH(Backend, backend);
    QFETCH(QString, how);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    int shown = -1;
    QString busca;
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        QTest::keyClicks(grid, "xyz"); // X begins a name, XY neither begins one nor any word
        shown = tv::test::listedRecords(grid);
        busca = frm.ui()->edtbusca->text();
        // The double click hits the centre of an empty viewport, with no row under it.
        if (how == "dblclick")
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
        else
            QTest::keyClick(grid, Qt::Key_Return);
    });
    // Even an empty grid accepts. The outcome lies in escolhido() being false, not in exec()'s
    // result.
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(busca, QString("XYZ"));
    QCOMPARE(shown, 0);
    QVERIFY(!escolhido());
    // The word filter is still set after the window closes, which is why no bank is current.
    QCOMPARE(dm->tblbancos->filter(), QString("textsearch('XYZ*' in banco)"));
}

void TestBancos::buttonKeys_data() {
    QTest::addColumn<QString>("button"); // focused
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("ENTER on Ok") << "btok" << int(Qt::Key_Return) << int(QDialog::Accepted) << true;
    // Space presses a focused push button just as Enter does.
    QTest::newRow("SPACE on Ok") << "btok" << int(Qt::Key_Space) << int(QDialog::Accepted) << true;
    // Escape on the focused Ok button still rejects, as it does on the grid.
    QTest::newRow("ESC on Ok") << "btok" << int(Qt::Key_Escape) << int(QDialog::Rejected) << false;
    // Enter on Voltar presses Voltar, so it rejects instead of accepting.
    QTest::newRow("ENTER on Voltar") << "btcancela" << int(Qt::Key_Return) << int(QDialog::Rejected) << false;
    QTest::newRow("ESC on Voltar") << "btcancela" << int(Qt::Key_Escape) << int(QDialog::Rejected) << false;
}

// A focused button takes ENTER and SPACE as a press; ESC on it is the grid's ESC, "ESC - Voltar".
void TestBancos::buttonKeys() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(bool, chosen);
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    QString third;
    bool focused = false;
    const int got = rodaJanela([&](Tfrmbuscabanco& frm) {
        QTableView* grid = frm.ui()->dbgridpgto;
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        third = bancoAtual();
        // Buttons are found by object name, the btok and btcancela strings of the data rows.
        auto* target = frm.findChild<QPushButton*>(button);
        target->setFocus();
        // Confirms setFocus took effect, so the key below reaches the button and not the grid.
        focused = QApplication::focusWidget() == target;
        // The key is kept as an int in the data table and cast back to Qt::Key here.
        QTest::keyClick(target, Qt::Key(key));
    });
    QVERIFY(focused);
    QCOMPARE(got, result);
    QCOMPARE(escolhido(), chosen);
    // On acceptance the third bank stays current; on rejection the kNenhum filter shows nothing
    // was chosen.
    if (chosen)
        QCOMPARE(bancoAtual(), third);
    else
        QCOMPARE(dm->tblbancos->filter(), kNenhum);
}

void TestBancos::reopeningKeepsTheBankChosen_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed"); // in the first window, before ENTER
    QTest::addColumn<QString>("banco");
    for (Backend b : tv::test::kBackends) {
        // A word that begins no name: the word search leaves one bank, which is chosen.
        QTest::addRow("%s after a word search", backendName(b))
            << b << "sicoob"
            << "BANCO COOPERATIVO SICOOB S.A. - BANCO SICOOB";
        // "itau" moves to the first name beginning with ITAU without filtering the table.
        QTest::addRow("%s after a name", backendName(b)) << b << "itau"
                                                         << "ITAU UNIBANCO HOLDING S.A.";
    }
}

// The window shows every bank again when reopened, still on the bank chosen last time.
void TestBancos::reopeningKeepsTheBankChosen() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, banco);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // The first window types the search and accepts with Enter, leaving its choice in the shared
    // table.
    QCOMPARE(rodaJanela([&](Tfrmbuscabanco& frm) {
                 QTest::keyClicks(frm.ui()->dbgridpgto, typed);
                 QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Return);
             }),
             int(QDialog::Accepted));
    QCOMPARE(bancoAtual(), banco);
    QString current, shown, index;
    int count = -1;
    bool filtered = true;
    // The second window opens on the table as the first left it, filtered to one bank in the
    // SICOOB row.
    const int result = rodaJanela([&](Tfrmbuscabanco& frm) {
        current = bancoAtual();
        shown = nomeNaGrade(frm.ui()->dbgridpgto);
        index = dm->tblbancos->indexName();
        // Counted from the grid itself, so the view, and not just the table, must show every bank
        // again.
        count = tv::test::listedRecords(frm.ui()->dbgridpgto);
        filtered = dm->tblbancos->filtered();
        QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(current, banco);
    QCOMPARE(shown, banco);
    QCOMPARE(index, QString("banco"));
    QCOMPARE(count, kBancos);
    QVERIFY(!filtered);
    // Enter in the second window keeps the same bank current.
    QCOMPARE(bancoAtual(), banco);
}

// ---- localizabanco ----

void TestBancos::localizabancoFindsByNumber_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("banco");
    for (Backend b : tv::test::kBackends) {
        // Bank number 1 is the lowest number the lookup has to find.
        QTest::addRow("%s first", backendName(b)) << b << 1 << "BANCO DO BRASIL S.A.";
        QTest::addRow("%s bradesco", backendName(b)) << b << 237 << "BANCO BRADESCO S.A.";
        // Bank 260 is also one of the names the pagamento word search lists.
        QTest::addRow("%s no web page", backendName(b)) << b << 260 << "NU PAGAMENTOS - IP";
        QTest::addRow("%s sicoob", backendName(b))
            << b << 756 << "BANCO COOPERATIVO SICOOB S.A. - BANCO SICOOB";
    }
}

void TestBancos::localizabancoFindsByNumber() {
    QFETCH(Backend, backend);
    QFETCH(int, codigo);
    QFETCH(QString, banco);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    tv::Table& t = *dm->tblbancos;
    QVERIFY(!t.isOpen()); // opened by localizabanco itself
    QVERIFY(localizabanco(codigo));
    QVERIFY(t.isOpen());
    QCOMPARE(t.field("codigo").asInteger(), codigo);
    QCOMPARE(bancoAtual(), banco);
    // localizabanco leaves no index name and no filter on the table.
    QCOMPARE(t.indexName(), QString());
    QVERIFY(!t.filtered());
    // Once open, a second search moves within it.
    QVERIFY(localizabanco(341));
    QCOMPARE(bancoAtual(), QString("ITAU UNIBANCO S.A."));
    // Going back to the first number shows a lookup works from whichever record is current, not
    // only from the start.
    QVERIFY(localizabanco(codigo));
    QCOMPARE(bancoAtual(), banco);
}

void TestBancos::localizabancoAfterEscapeStillFinds() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // "brad" filters to five banks, and Escape then replaces that filter with kNenhum.
    QCOMPARE(rodaJanela([](Tfrmbuscabanco& frm) {
                 QTest::keyClicks(frm.ui()->dbgridpgto, "brad");
                 QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Escape);
             }),
             int(QDialog::Rejected));
    tv::Table& t = *dm->tblbancos;
    QCOMPARE(t.filter(), kNenhum);
    QVERIFY(!escolhido());
    // Bank 237 can be reached only if localizabanco clears kNenhum. Afterwards there is no filter,
    // no index and every bank is listed.
    QVERIFY(localizabanco(237));
    QCOMPARE(bancoAtual(), QString("BANCO BRADESCO S.A."));
    QVERIFY(!t.filtered());
    QCOMPARE(t.filter(), QString());
    QCOMPARE(t.indexName(), QString());
    QCOMPARE(t.recordCount(), kBancos);
}

void TestBancos::localizabancoAfterWordSearchStillFinds() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    QCOMPARE(rodaJanela([](Tfrmbuscabanco& frm) {
                 QTest::keyClicks(frm.ui()->dbgridpgto, "brad");
                 QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Return);
             }),
             int(QDialog::Accepted));
    tv::Table& t = *dm->tblbancos;
    QCOMPARE(t.recordCount(), 5); // the window left the Bradesco banks only
    // Bank 1 is outside the five Bradesco rows, so localizabanco has to drop the word filter to
    // find it.
    QVERIFY(localizabanco(1));
    QCOMPARE(bancoAtual(), QString("BANCO DO BRASIL S.A."));
    QVERIFY(!t.filtered());
    QCOMPARE(t.indexName(), QString());
}

void TestBancos::unknownNumberLeavesTableUnfiltered_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("codigo");
    for (Backend b : tv::test::kBackends) {
        // No bank has the number 2, so the lookup has to fail.
        QTest::addRow("%s no such bank", backendName(b)) << b << 2;
        QTest::addRow("%s zero", backendName(b)) << b << 0;
        // -999 is the number the kNenhum filter uses; looking it up must still fail.
        QTest::addRow("%s the cancel number", backendName(b)) << b << -999;
        // Far beyond any bank number in the table.
        QTest::addRow("%s large", backendName(b)) << b << 999999;
    }
}

void TestBancos::unknownNumberLeavesTableUnfiltered() {
    QFETCH(Backend, backend);
    QFETCH(int, codigo);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // The window leaves the table filtered and ordered by name.
    QCOMPARE(rodaJanela([](Tfrmbuscabanco& frm) { QTest::keyClick(frm.ui()->dbgridpgto, Qt::Key_Escape); }),
             int(QDialog::Rejected));
    tv::Table& t = *dm->tblbancos;
    QCOMPARE(t.indexName(), QString("banco"));
    // A failed lookup still clears the window's filter and name index, leaving every bank listed.
    QVERIFY(!localizabanco(codigo));
    QVERIFY(!t.filtered());
    QCOMPARE(t.filter(), QString());
    QCOMPARE(t.indexName(), QString());
    QCOMPARE(t.recordCount(), kBancos);
}

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    // Without this, closing the tests' dialogs and the main window could end the event loop that
    // the later tests still need.
    app.setQuitOnLastWindowClosed(false);
    TestBancos test;
    // qExec runs each private slot in declaration order, once per data row, and returns the number
    // of failed tests.
    return QTest::qExec(&test, argc, argv);
}

#include "test_bancos.moc"
