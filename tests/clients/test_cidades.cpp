// The city lookup window, filtracidade and the city fields of the client edit form, worked with
// real keys on real widgets over the 5,571 cities, on SQLite and on PostgreSQL.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "clients/ubuscacidades.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "tests/common/backenddirs.h"
#include "tests/common/gridview.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"
#include "ui_ubuscacidades.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;

namespace {

// Drives the city lookup window Tfrmbuscacidades, the filtracidade function and the key handlers
// of the client form's city edits with simulated keys and mouse clicks. Each test checks what they
// leave behind: the city table's filter, index, record count and current record, plus the edits'
// text and focus. Every test opens the backend directory through abre() and cleanup() closes it,
// so each test function and data row starts on a freshly opened table. Window tests run through
// rodaJanela; edit tests build a JanelaCidade, focus it with mostra(), and use whenModal or
// answerNextModal for any window the handlers raise. QTest macros return only from the lambda they
// sit in, so callbacks copy what they see into locals and the assertions run after the window
// closes.
constexpr int kCidades = 5571; // the rows of cidades.csv that the admin tool imports
// Compared with the text of the message box that follows an unknown code or a rejected full list.
const QString kNaoEncontrado = "O código solicitado não foi encontrado !!";
// Expected when a name matches no city while a code is already typed.
const QString kCodigoErrado = "O código da cidade não está correto !!";
// The filter the table is expected to hold after the window is closed with ESC, which leaves it
// with no records.
const QString kNenhuma = "id='xxxxxx'";
// Given as the window's filtro; the tests expect three cities to share this name.
const QString kSantaTerezinha = "cidade='SANTA TEREZINHA'";

// The name in the table's current record, which is the city the window or a lookup left selected.
QString cidadeAtual() {
    return dm->tblcidades->field("cidade").text();
}

// Collects the names of every record the table now holds, in the table's current order under its
// filter and index.
QStringList nomesListados() {
    tv::Table& t = *dm->tblcidades;
    QStringList nomes;
    for (int r = 0; r < t.recordCount(); ++r)
        nomes << t.textAt(r, t.field("cidade").index());
    return nomes;
}

// The city fields of the client edit form in a window of their own, wired as that form wires
// them: ENTER first moves to the next field in tab order, then the key-press handler runs.
class JanelaCidade : public QWidget {
public:
    // Creation order sets tab order: edtcidade, edtidcidade, edtuf, edtfone, edtcnpj. So ENTER in
    // edtcidade goes to edtidcidade, and ENTER in edtidcidade goes to edtuf.
    JanelaCidade() {
        auto* layout = new QVBoxLayout(this);
        // Iterating over the members' addresses lets one body create, lay out and set up all five
        // edits.
        for (QLineEdit** e : {&edtcidade, &edtidcidade, &edtuf, &edtfone, &edtcnpj}) {
            *e = new QLineEdit(this);
            layout->addWidget(*e);
            // Upper case forcing is why "são" typed into the name edit reads "SÃO".
            tv::forceCase(*e, tv::LetterCase::Upper);
            // The lambda captures this copy of the widget pointer, because `e` only lives for one
            // iteration of the loop.
            QLineEdit* edit = *e;
            // Only Return and Enter are acted on; every other key passes through unchanged.
            tv::KeyRouter::onKeyDown(edit, [edit](int& key, Qt::KeyboardModifiers) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    tv::focusNext(edit);
            });
        }
        // The object names let unknownName identify the focused edit by objectName().
        edtcidade->setObjectName("edtcidade");
        edtidcidade->setObjectName("edtidcidade");
        edtuf->setObjectName("edtuf");
        edtfone->setObjectName("edtfone");
        edtcnpj->setObjectName("edtcnpj");
        // The character reaches the key-press handler by reference, through the [&] capture, so
        // whatever the handler does to ch applies to the typed character.
        tv::KeyRouter::onKeyPress(
            edtidcidade, [this](QChar& ch) { executa([&] { cidadeCodigoKeyPress(campos(), ch); }); });
        tv::KeyRouter::onKeyPress(edtcidade,
                                  [this](QChar& ch) { executa([&] { cidadeNomeKeyPress(campos(), ch); }); });
    }
    // Built afresh on each call; edtfone is not among the fields, and the order here differs from
    // the layout order.
    CamposCidade campos() const { return {edtidcidade, edtcidade, edtuf, edtcnpj}; }
    // The three city edits, to see what a lookup left in them.
    QStringList valores() const { return {edtidcidade->text(), edtcidade->text(), edtuf->text()}; }

    // Null until the constructor runs; the constructor creates each edit with this window as
    // parent.
    QLineEdit* edtcidade = nullptr;
    QLineEdit* edtidcidade = nullptr;
    QLineEdit* edtuf = nullptr;
    QLineEdit* edtfone = nullptr;
    QLineEdit* edtcnpj = nullptr;
};

// What the city window showed when a test acted on it.
struct Visto {
    // True only when the modal is a Tfrmbuscacidades and also carries the expected window title.
    bool janelaCidades = false;
    // Starts at -1, so a Visto that ve never filled cannot match any real count.
    int registros = -1;
    // Whether the table had a filter active while the window showed.
    bool filtrada = false;
    // Left empty when the table holds 20 or more records, so the 5,571 names are never walked.
    QStringList nomes;
};

// Called from inside a modal callback, so it captures the table while the window is still open.
Visto ve(QWidget* modal) {
    Visto v;
    v.janelaCidades = qobject_cast<Tfrmbuscacidades*>(modal) != nullptr &&
                      modal->windowTitle() == "Pesquisa na tabela de cidades";
    v.registros = dm->tblcidades->recordCount();
    v.filtrada = dm->tblcidades->filtered();
    // Example: the three SANTA TEREZINHA rows are listed, but the full list of 5,571 is not.
    if (v.registros < 20)
        v.nomes = nomesListados();
    return v;
}

} // namespace

// Each private slot is one behaviour. A matching _data slot either adds the backend column through
// addBackends or builds its own columns and rows.
class TestCidades : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowLooksAsDesigned();
    // Supplies the Backend column that the test function fetches.
    void windowListsEveryCityByName_data() { addBackends(); }
    void windowListsEveryCityByName();
    void lettersMoveToFirstCityBeginningWithThem_data();
    void lettersMoveToFirstCityBeginningWithThem();
    void textBeginningNoNameSwitchesToWordSearch_data();
    void textBeginningNoNameSwitchesToWordSearch();
    void filterGivenStaysUntilAWordSearch_data();
    void filterGivenStaysUntilAWordSearch();
    void erasingTheSearchShowsEveryCity_data() { addBackends(); }
    void erasingTheSearchShowsEveryCity();
    void otherCharactersChangeNothing_data();
    void otherCharactersChangeNothing();
    void closingKeysGiveTheOutcome_data();
    void closingKeysGiveTheOutcome();
    void buttonKeysAndTheEmptyGrid_data();
    void buttonKeysAndTheEmptyGrid();
    void filtracidadeNarrowsToOneName_data();
    void filtracidadeNarrowsToOneName();

    void codeFillsTheCity_data();
    void codeFillsTheCity();
    void unknownCodeIsClearedAndFocused();
    void codeTakesOnlyDigitsAndAsterisk();
    void emptyCodeMovesToTheName();
    void asteriskOpensTheFullList();
    void escapeFromTheFullListIsACodeNotFound();
    void sharedNameOpensThoseCities_data() { addBackends(); }
    void sharedNameOpensThoseCities();
    void escapeFromSharedNameLeavesTheEdits();
    void uniqueNameFillsAndMovesOn_data();
    void uniqueNameFillsAndMovesOn();
    void unknownName_data();
    void unknownName();
    void searchButtonFillsWithoutMovingOn_data();
    void searchButtonFillsWithoutMovingOn();

private:
    // Makes the data module on the backend's working directory (deleted by cleanup()).
    bool abre(Backend backend, QString* why);
    // Shows a fresh city window (with `filtro`), lets `work` act on it once it has the keyboard,
    // and gives exec()'s result; -1 when the window never showed or had to be closed by force.
    int rodaJanela(const QString& filtro, const std::function<void(Tfrmbuscacidades&)>& work);
    // The edit window shown and active, with the focus on `edit`.
    bool mostra(JanelaCidade& janela, QLineEdit* edit);

    // Made once in initTestCase, opened per test by abre and closed after each one by cleanup.
    tv::test::BackendDirs dirs_;
};

void TestCidades::initTestCase() {
    // If the directories cannot be made, the whole test case fails here, before any test runs.
    QVERIFY_THROWS_NO_EXCEPTION(dirs_.make("tvcidades"));
}

// Qt calls this after every test function and every data row, so no test inherits an open table.
void TestCidades::cleanup() {
    dirs_.close();
}

bool TestCidades::abre(Backend backend, QString* why) {
    return dirs_.open(backend, why);
}

// The window is a local object, so each call gets a fresh one, destroyed when the call returns.
int TestCidades::rodaJanela(const QString& filtro, const std::function<void(Tfrmbuscacidades&)>& work) {
    Tfrmbuscacidades frm;
    // Set before exec(), so the window already has the filter when it shows.
    frm.filtro = filtro;
    // Armed before exec(), because exec() blocks; `work` then runs from inside the window's own
    // event loop.
    const tv::test::ModalWatch watch = tv::test::whenModal([&](QWidget*) { work(frm); });
    const int result = frm.exec();
    // Example: if `work` never closes the window, the watch reports leftOpen and the call gives -1
    // rather than a dialog code.
    return watch->seen && !watch->leftOpen ? result : -1;
}

// The focus check can only pass once the window is active, which is why activation is awaited
// first.
bool TestCidades::mostra(JanelaCidade& janela, QLineEdit* edit) {
    janela.show();
    janela.activateWindow();
    if (!QTest::qWaitForWindowActive(&janela))
        return false;
    edit->setFocus();
    return QApplication::focusWidget() == edit;
}

// ---- The window ----

void TestCidades::windowLooksAsDesigned() {
    // Run on the local backend only, since it checks layout and texts rather than data.
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    // Filled inside the callback and checked only after exec() returns.
    struct {
        QWidget* focus = nullptr;
        QStringList headers;
        bool readOnly = false, rows = false, fixedRows = false, searchDisabled = false;
        QString titulo, label, ok, volta, busca;
    } seen;
    const int result = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        Ui::Tfrmbuscacidades& ui = *frm.ui();
        // Stays null unless the grid really holds the keyboard when the window shows.
        seen.focus = QApplication::focusWidget() == ui.dbgridcfop ? ui.dbgridcfop : nullptr;
        for (int c = 0; c < ui.dbgridcfop->model()->columnCount(); ++c)
            seen.headers << ui.dbgridcfop->model()->headerData(c, Qt::Horizontal).toString();
        seen.readOnly = ui.dbgridcfop->editTriggers() == QAbstractItemView::NoEditTriggers;
        seen.rows = ui.dbgridcfop->selectionBehavior() == QAbstractItemView::SelectRows;
        // Only the first row's resize mode is sampled.
        seen.fixedRows = ui.dbgridcfop->verticalHeader()->sectionResizeMode(0) == QHeaderView::Fixed;
        seen.searchDisabled = !ui.edtbusca->isEnabled();
        seen.titulo = ui.titulo->text();
        seen.label = ui.Label1->text();
        seen.ok = ui.btok->text();
        seen.volta = ui.btvolta->text();
        seen.busca = ui.edtbusca->text();
        // ESC ends exec(), which the test expects to give Rejected.
        QTest::keyClick(ui.dbgridcfop, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY2(seen.focus, "the grid does not hold the focus");
    QCOMPARE(seen.headers, QStringList({"Código", "Cidade", "UF"}));
    QVERIFY(seen.readOnly);
    QVERIFY(seen.rows);
    QVERIFY(seen.fixedRows);
    QVERIFY(seen.searchDisabled);
    QCOMPARE(seen.titulo, QString("Tabela de cidades"));
    QCOMPARE(seen.label, QString("Procurar por:"));
    QCOMPARE(seen.ok, QString("ENTER - Ok"));
    QCOMPARE(seen.volta, QString("ESC - Voltar"));
    QCOMPARE(seen.busca, QString());
    // A second window, never shown, checks the title, the empty default filtro, and a fixed size
    // (minimum equals maximum).
    Tfrmbuscacidades frm;
    QCOMPARE(frm.windowTitle(), QString("Pesquisa na tabela de cidades"));
    QCOMPARE(frm.filtro, QString());
    QVERIFY(frm.minimumSize() == frm.maximumSize());
}

void TestCidades::windowListsEveryCityByName() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // A filter and index left behind by an earlier user are dropped when the window shows.
    QVERIFY(filtracidade("CURITIBA") == false);
    // Together with that filter, this index must be replaced when the window shows: the test
    // expects index cidade and no filter.
    dm->tblcidades->setIndexName("id");
    QString first, gridFirst, index;
    // gridRow starts at -2 so it cannot be confused with the -1 row of an invalid index.
    int rows = -1, count = -1, gridRow = -2;
    const int result = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        tv::Table& t = *dm->tblcidades;
        count = t.recordCount();
        index = t.indexName();
        first = cidadeAtual();
        rows = tv::test::listedRecords(frm.ui()->dbgridcfop);
        gridRow = frm.ui()->dbgridcfop->currentIndex().row();
        gridFirst = frm.ui()->dbgridcfop->model()->index(0, 1).data().toString();
        // ENTER accepts; the table must then stay unfiltered on the first city.
        QTest::keyClick(frm.ui()->dbgridcfop, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(count, kCidades);
    QCOMPARE(rows, kCidades);
    QCOMPARE(index, QString("cidade"));
    QCOMPARE(first, QString("ABADIA DE GOIAS"));
    QCOMPARE(gridFirst, QString("ABADIA DE GOIAS"));
    QCOMPARE(gridRow, 0);
    QVERIFY(!dm->tblcidades->filtered());
    QCOMPARE(cidadeAtual(), QString("ABADIA DE GOIAS"));
}

void TestCidades::lettersMoveToFirstCityBeginningWithThem_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("busca");
    QTest::addColumn<QString>("cidade");
    // Example: "curit" must show "CURIT" in the search box and land on CURITIBA, while "ze" must
    // reach ZE DOCA.
    for (Backend b : tv::test::kBackends) {
        QTest::addRow("%s lower case", backendName(b)) << b << "curit"
                                                       << "CURIT"
                                                       << "CURITIBA";
        QTest::addRow("%s with a space", backendName(b)) << b << "SAO P"
                                                         << "SAO P"
                                                         << "SAO PATRICIO";
        QTest::addRow("%s whole name", backendName(b)) << b << "Sao Paulo"
                                                       << "SAO PAULO"
                                                       << "SAO PAULO";
        QTest::addRow("%s last city", backendName(b)) << b << "ze"
                                                      << "ZE"
                                                      << "ZE DOCA";
    }
}

void TestCidades::lettersMoveToFirstCityBeginningWithThem() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, busca);
    QFETCH(QString, cidade);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    QString shownBusca, shownCidade, gridCidade;
    int count = -1;
    bool filtered = true;
    const int result = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        QTableView* grid = frm.ui()->dbgridcfop;
        QTest::keyClicks(grid, typed);
        shownBusca = frm.ui()->edtbusca->text();
        shownCidade = cidadeAtual();
        // Reads the name column of the grid's current row, to confirm the grid follows the table
        // cursor.
        gridCidade = grid->model()->index(grid->currentIndex().row(), 1).data().toString();
        count = dm->tblcidades->recordCount();
        filtered = dm->tblcidades->filtered();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(shownBusca, busca);
    QCOMPARE(shownCidade, cidade);
    QCOMPARE(gridCidade, cidade);
    // Letters that begin a name only move the cursor; the table keeps every city and gains no
    // filter.
    QCOMPARE(count, kCidades);
    QVERIFY(!filtered);
    QCOMPARE(cidadeAtual(), cidade); // ENTER keeps the city that was found
}

void TestCidades::textBeginningNoNameSwitchesToWordSearch_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("oneOfThem");
    for (Backend b : tv::test::kBackends) {
        // Example: "oeste" begins no name, so 52 cities containing the word OESTE are listed.
        QTest::addRow("%s OESTE", backendName(b)) << b << "oeste" << 52 << "SANTA BARBARA D'OESTE";
        QTest::addRow("%s LESTE", backendName(b)) << b << "LESTE" << 3 << "SANTA BARBARA DO LESTE";
        QTest::addRow("%s two words", backendName(b))
            << b << "MONTE VERDE" << 2 << "SANTA BARBARA DO MONTE VERDE";
        // "OES" gives no cities, since the word search must match whole words.
        QTest::addRow("%s part of a word", backendName(b)) << b << "OES" << 0 << "";
    }
}

void TestCidades::textBeginningNoNameSwitchesToWordSearch() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(int, count);
    QFETCH(QString, oneOfThem);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // The filter is built with the upper-case text, so the expected filter uses the upper-cased
    // input.
    const QString word = typed.toUpper();
    QString filter;
    QStringList nomes;
    int shown = -1;
    const int result = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        QTest::keyClicks(frm.ui()->dbgridcfop, typed);
        // Recorded only when a filter is active, so an unfiltered table compares as an empty
        // string.
        filter = dm->tblcidades->filtered() ? dm->tblcidades->filter() : QString();
        nomes = nomesListados();
        shown = tv::test::listedRecords(frm.ui()->dbgridcfop);
        QTest::keyClick(frm.ui()->dbgridcfop, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(filter, "textsearch('" + word + "' in cidade)");
    QCOMPARE(nomes.size(), count);
    QCOMPARE(shown, count);
    // Each listed name must contain every typed word, bounded by non-letters. In "SANTA BARBARA
    // D'OESTE" the apostrophe counts as such a boundary.
    for (const QString& nome : nomes) {
        for (const QString& w : word.split(' '))
            QVERIFY2(QRegularExpression("(^|[^A-Z])" + w + "([^A-Z]|$)").match(nome).hasMatch(),
                     qPrintable(nome));
    }
    if (!oneOfThem.isEmpty())
        QVERIFY(nomes.contains(oneOfThem));
    QCOMPARE(cidadeAtual(), nomes.value(0)); // the first found, or nothing when none is
}

void TestCidades::filterGivenStaysUntilAWordSearch_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("oneOfThem");
    for (Backend b : tv::test::kBackends) {
        // Letters that begin the names shown move among them, under the filter given.
        QTest::addRow("%s prefix", backendName(b))
            << b << "SANTA TER" << kSantaTerezinha << 3 << "SANTA TEREZINHA";
        // Letters that begin none of them search the word over every city.
        QTest::addRow("%s word", backendName(b))
            << b << "TEREZINHA"
            << "textsearch('TEREZINHA' in cidade)" << 8 << "SANTA TEREZINHA DO TOCANTINS";
    }
}

void TestCidades::filterGivenStaysUntilAWordSearch() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(int, count);
    QFETCH(QString, oneOfThem);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    QStringList before, after;
    QString filterShown;
    // The window opens narrowed to the three SANTA TEREZINHA rows.
    const int result = rodaJanela(kSantaTerezinha, [&](Tfrmbuscacidades& frm) {
        before = nomesListados();
        QTest::keyClicks(frm.ui()->dbgridcfop, typed);
        after = nomesListados();
        filterShown = dm->tblcidades->filtered() ? dm->tblcidades->filter() : QString();
        QTest::keyClick(frm.ui()->dbgridcfop, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // Before any typing, exactly the three cities of the given filter are listed.
    QCOMPARE(before, QStringList(3, "SANTA TEREZINHA"));
    QCOMPARE(filterShown, filter);
    QCOMPARE(after.size(), count);
    QVERIFY(after.contains(oneOfThem));
    // In both rows the three cities of the given filter are still present: under the prefix search
    // and within the 8 results of the word search.
    QCOMPARE(after.count("SANTA TEREZINHA"), 3);
    // The cursor ends on the first listed city.
    QCOMPARE(cidadeAtual(), after.first());
}

void TestCidades::erasingTheSearchShowsEveryCity() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    int onEmpty = -1, typed = -1, erased = -1;
    QString buscaOnEmpty, buscaErased;
    bool filteredErased = true;
    const int result = rodaJanela(kSantaTerezinha, [&](Tfrmbuscacidades& frm) {
        QTableView* grid = frm.ui()->dbgridcfop;
        // Here the given filter still lists 3 cities.
        QTest::keyClick(grid, Qt::Key_Backspace); // nothing to erase: the filter given stays
        onEmpty = dm->tblcidades->recordCount();
        buscaOnEmpty = frm.ui()->edtbusca->text();
        // "SA" begins the three listed names, so the count stays 3.
        QTest::keyClicks(grid, "SA");
        typed = dm->tblcidades->recordCount();
        // Erasing both letters drops every filter, including the one given; the table shows all
        // 5,571 cities.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QTest::keyClick(grid, Qt::Key_Backspace);
        erased = dm->tblcidades->recordCount();
        buscaErased = frm.ui()->edtbusca->text();
        filteredErased = dm->tblcidades->filtered();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(onEmpty, 3);
    QCOMPARE(buscaOnEmpty, QString());
    QCOMPARE(typed, 3);
    QCOMPARE(erased, kCidades);
    QCOMPARE(buscaErased, QString());
    QVERIFY(!filteredErased);
}

void TestCidades::otherCharactersChangeNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("digit") << "1";
    QTest::newRow("digits") << "4106902";
    QTest::newRow("accented capital") << "Ã";
    QTest::newRow("accented small") << "é";
    QTest::newRow("cedilla") << "ç";
    QTest::newRow("punctuation") << "'-.";
    QTest::newRow("double quote") << "\"";
}

void TestCidades::otherCharactersChangeNothing() {
    QFETCH(QString, typed);
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    QString busca, before, after, afterLetter;
    int count = -1;
    const int result = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        QTableView* grid = frm.ui()->dbgridcfop;
        // Two Down presses move from the first city to the third, ABADIANIA, so any cursor move
        // caused by typing would show.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        before = cidadeAtual();
        tv::test::typeInto(grid, typed);
        busca = frm.ui()->edtbusca->text();
        after = cidadeAtual();
        count = dm->tblcidades->recordCount();
        // Typing "b" must leave just "B" in the search box, showing the earlier characters left
        // nothing behind.
        QTest::keyClicks(grid, "b"); // a letter still works after them
        afterLetter = frm.ui()->edtbusca->text();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(before, QString("ABADIANIA"));
    QCOMPARE(busca, QString());
    QCOMPARE(after, before);
    QCOMPARE(count, kCidades);
    QCOMPARE(afterLetter, QString("B"));
}

void TestCidades::closingKeysGiveTheOutcome_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("cidade");
    for (Backend b : tv::test::kBackends) {
        QTest::addRow("%s enter", backendName(b)) << b << "enter" << int(QDialog::Accepted) << "ABADIANIA";
        QTest::addRow("%s double click", backendName(b))
            << b << "dblclick" << int(QDialog::Accepted) << "ABADIANIA";
        QTest::addRow("%s button", backendName(b)) << b << "btok" << int(QDialog::Accepted) << "ABADIANIA";
        QTest::addRow("%s escape", backendName(b)) << b << "escape" << int(QDialog::Rejected) << "";
    }
}

void TestCidades::closingKeysGiveTheOutcome() {
    QFETCH(Backend, backend);
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, cidade);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    const int got = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        QTableView* grid = frm.ui()->dbgridcfop;
        if (how == "dblclick") {
            // The centre of row 2's name cell, which is the same third city that two Down presses
            // reach.
            const QPoint at = grid->visualRect(grid->model()->index(2, 1)).center();
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            // The double click alone must close the window, so no Down presses follow.
            return;
        }
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        if (how == "enter")
            QTest::keyClick(grid, Qt::Key_Return);
        else if (how == "btok")
            frm.ui()->btok->click();
        else
            QTest::keyClick(grid, Qt::Key_Escape);
    });
    QCOMPARE(got, result);
    QCOMPARE(cidadeAtual(), cidade);
    tv::Table& t = *dm->tblcidades;
    // On Rejected, the table is left filtered to kNenhuma with no records, which is why the
    // current city is empty.
    if (result == QDialog::Rejected) {
        QVERIFY(t.filtered());
        QCOMPARE(t.filter(), kNenhuma);
        QCOMPARE(t.recordCount(), 0);
    } else {
        QVERIFY(!t.filtered());
        // recNo counts from 1: grid row 2 is record 3.
        QCOMPARE(t.recNo(), 3);
    }
}

void TestCidades::buttonKeysAndTheEmptyGrid_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("cidade");
    QTest::newRow("ENTER on Ok") << "btok enter" << int(QDialog::Accepted) << "ABADIANIA";
    QTest::newRow("SPACE on Ok") << "btok space" << int(QDialog::Accepted) << "ABADIANIA";
    QTest::newRow("ESC on Ok") << "btok escape" << int(QDialog::Rejected) << "";
    QTest::newRow("ENTER on Voltar") << "btvolta enter" << int(QDialog::Rejected) << "";
    // A search that matches nothing leaves the grid empty; a double click there is still OK.
    QTest::newRow("double click on the empty grid") << "empty dblclick" << int(QDialog::Accepted) << "";
}

// A focused button takes ENTER and SPACE as a press, and ESC on it is "ESC - Voltar".
void TestCidades::buttonKeysAndTheEmptyGrid() {
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, cidade);
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    bool focused = false;
    const int got = rodaJanela(QString(), [&](Tfrmbuscacidades& frm) {
        QTableView* grid = frm.ui()->dbgridcfop;
        if (how == "empty dblclick") {
            // "xq" begins no name and is no word of any city, so the grid is left empty.
            QTest::keyClicks(grid, "xq");
            // Here `focused` records that the grid really was empty before the double click.
            focused = tv::test::listedRecords(grid) == 0;
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
            return;
        }
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        const QStringList parts = how.split(' ');
        // The button is found by its object name, the first word of `how`.
        auto* target = frm.findChild<QPushButton*>(parts[0]);
        target->setFocus();
        focused = QApplication::focusWidget() == target;
        // The second word of `how` picks the key; anything other than enter or space becomes ESC.
        const Qt::Key key = parts[1] == "enter"   ? Qt::Key_Return
                            : parts[1] == "space" ? Qt::Key_Space
                                                  : Qt::Key_Escape;
        QTest::keyClick(target, key);
    });
    QVERIFY(focused);
    QCOMPARE(got, result);
    QCOMPARE(cidadeAtual(), cidade);
    // Every rejecting key leaves the same empty filter as ESC in the grid.
    if (result == QDialog::Rejected)
        QCOMPARE(dm->tblcidades->filter(), kNenhuma);
}

void TestCidades::filtracidadeNarrowsToOneName_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("ambiguous");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("filter");
    for (Backend b : tv::test::kBackends) {
        // Ambiguous only when more than one city carries the name; one match or none returns
        // false.
        QTest::addRow("%s several", backendName(b))
            << b << "SANTA TEREZINHA" << true << QStringList{"2612802", "4215679", "5107776"}
            << "cidade='SANTA TEREZINHA'";
        QTest::addRow("%s one", backendName(b))
            << b << "CURITIBA" << false << QStringList{"4106902"} << "cidade='CURITIBA'";
        // The apostrophe is doubled inside the quoted filter value.
        QTest::addRow("%s apostrophe", backendName(b))
            << b << "SANTA BARBARA D'OESTE" << false << QStringList{"3545803"}
            << "cidade='SANTA BARBARA D''OESTE'";
        QTest::addRow("%s none", backendName(b))
            << b << "CIDADE NENHUMA" << false << QStringList{} << "cidade='CIDADE NENHUMA'";
        // The filter needs the whole name, so a prefix finds nothing.
        QTest::addRow("%s prefix only", backendName(b))
            << b << "SANTA TEREZ" << false << QStringList{} << "cidade='SANTA TEREZ'";
    }
}

void TestCidades::filtracidadeNarrowsToOneName() {
    QFETCH(Backend, backend);
    QFETCH(QString, nome);
    QFETCH(bool, ambiguous);
    QFETCH(QStringList, ids);
    QFETCH(QString, filter);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    tv::Table& t = *dm->tblcidades;
    // The table starts closed after abre.
    QVERIFY(!t.isOpen()); // opened by filtracidade itself
    QCOMPARE(filtracidade(nome), ambiguous);
    QVERIFY(t.isOpen());
    QVERIFY(t.filtered());
    QCOMPARE(t.filter(), filter);
    QCOMPARE(t.indexName(), QString("cidade"));
    QStringList got;
    for (int r = 0; r < t.recordCount(); ++r) {
        // Every row must carry exactly the name asked for.
        QCOMPARE(t.textAt(r, t.field("cidade").index()), nome);
        got << t.textAt(r, t.field("id").index());
    }
    // Sorted, because the cidade index does not fix an order among rows that share a name.
    got.sort();
    QCOMPARE(got, ids);
    // With one match, that city is the current record.
    if (ids.size() == 1)
        QCOMPARE(t.field("id").text(), ids.first());
    // Once open, the table is narrowed again in place.
    QCOMPARE(filtracidade("SANTA TEREZINHA"), true);
    QCOMPARE(t.recordCount(), 3);
}

// ---- The city fields of the client edit form ----

namespace {

// The control that holds the focus in the edit window. After a modal window the focus comes back
// to the window's focus widget once it is active again, which the offscreen platform does late.
QWidget* foco(JanelaCidade& w) {
    // Waits up to 1000 ms for activation. If there is still no application focus widget, the
    // window's own focus widget is returned.
    if (QTest::qWaitForWindowActive(&w, 1000) && QApplication::focusWidget())
        return QApplication::focusWidget();
    return w.focusWidget();
}

} // namespace

void TestCidades::codeFillsTheCity_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("city");
    for (Backend b : tv::test::kBackends) {
        QTest::addRow("%s curitiba", backendName(b))
            << b << "4106902" << QStringList{"4106902", "CURITIBA", "PR"};
        QTest::addRow("%s apostrophe", backendName(b))
            << b << "3545803" << QStringList{"3545803", "SANTA BARBARA D'OESTE", "SP"};
    }
}

void TestCidades::codeFillsTheCity() {
    QFETCH(Backend, backend);
    QFETCH(QString, code);
    QFETCH(QStringList, city);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    // A filter left by an earlier lookup does not hide the city.
    QVERIFY(filtracidade("SANTA TEREZINHA"));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtidcidade));
    // Stale values that the lookup must overwrite.
    w.edtcidade->setText("OUTRA");
    w.edtuf->setText("XX");
    // Armed so that any unexpected box is answered instead of blocking the test; it must stay
    // unseen.
    const tv::test::ModalWatch none = tv::test::answerNextModal(Qt::Key_Return);
    QTest::keyClicks(w.edtidcidade, code);
    QTest::keyClick(w.edtidcidade, Qt::Key_Return);
    QVERIFY2(!none->seen, qPrintable("unexpected window: " + none->title));
    QCOMPARE(w.valores(), city);
    QCOMPARE(foco(w), w.edtcnpj);
    // After a code lookup the table is left on the id index with no filter.
    QCOMPARE(dm->tblcidades->indexName(), QString("id"));
    QVERIFY(!dm->tblcidades->filtered());
}

void TestCidades::unknownCodeIsClearedAndFocused() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtidcidade));
    w.edtcidade->setText("CURITIBA");
    w.edtuf->setText("PR");
    const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
    QTest::keyClicks(w.edtidcidade, "410690"); // a code one digit short
    QTest::keyClick(w.edtidcidade, Qt::Key_Return);
    QVERIFY(box->seen);
    QVERIFY(!box->leftOpen);
    QCOMPARE(box->text, kNaoEncontrado);
    // Only the code is cleared; the name and UF stay as they were.
    QCOMPARE(w.valores(), QStringList({"", "CURITIBA", "PR"}));
    QCOMPARE(foco(w), w.edtidcidade);
}

void TestCidades::codeTakesOnlyDigitsAndAsterisk() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtidcidade));
    // Only digits and the asterisk survive: "4a1-0 6é9\"0.2*x" becomes "4106902*".
    tv::test::typeInto(w.edtidcidade, "4a1-0 6é9\"0.2*x");
    QCOMPARE(w.edtidcidade->text(), QString("4106902*"));
    QTest::keyClick(w.edtidcidade, Qt::Key_Backspace);
    QCOMPARE(w.edtidcidade->text(), QString("4106902"));
    // The name refuses only ENTER, ESC and the double quote.
    w.edtcidade->setFocus();
    // Here the double quotes are dropped while the space and accented letters stay, upper-cased.
    tv::test::typeInto(w.edtcidade, "são \"joão\"");
    QCOMPARE(w.edtcidade->text(), QString("SÃO JOÃO"));
}

void TestCidades::emptyCodeMovesToTheName() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    // The single match returns false and leaves the cidade='CURITIBA' filter for the later check.
    QVERIFY(!filtracidade("CURITIBA"));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtidcidade));
    // ESC would close any window that appeared, but none is expected.
    const tv::test::ModalWatch none = tv::test::answerNextModal(Qt::Key_Escape);
    QTest::keyClick(w.edtidcidade, Qt::Key_Return);
    QVERIFY(!none->seen);
    QCOMPARE(foco(w), w.edtcidade);
    QCOMPARE(w.valores(), QStringList({"", "", ""}));
    // No search ran: the table is as the last user left it.
    QCOMPARE(dm->tblcidades->filter(), QString("cidade='CURITIBA'"));
    QCOMPARE(dm->tblcidades->indexName(), QString("cidade"));
}

void TestCidades::asteriskOpensTheFullList() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    QVERIFY(filtracidade("SANTA TEREZINHA"));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtidcidade));
    Visto visto;
    // Acts inside the lookup window: it types the name, then accepts with ENTER.
    const tv::test::ModalWatch window = tv::test::whenModal([&](QWidget* modal) {
        visto = ve(modal);
        tv::test::typeText(modal, "curitiba");
        tv::test::pressKey(modal, Qt::Key_Return);
    });
    // An asterisk followed by ENTER opens the whole list, even though a three-city filter was left
    // on the table.
    QTest::keyClicks(w.edtidcidade, "*");
    QTest::keyClick(w.edtidcidade, Qt::Key_Return);
    QVERIFY(window->seen);
    QVERIFY(!window->leftOpen);
    QVERIFY(visto.janelaCidades);
    QCOMPARE(visto.registros, kCidades);
    // The earlier filter must not carry into the full list.
    QVERIFY(!visto.filtrada);
    QCOMPARE(w.valores(), QStringList({"4106902", "CURITIBA", "PR"}));
    QCOMPARE(foco(w), w.edtcnpj);
}

void TestCidades::escapeFromTheFullListIsACodeNotFound() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtidcidade));
    w.edtcidade->setText("CURITIBA");
    w.edtuf->setText("PR");
    tv::test::ModalWatch box;
    Visto visto;
    const tv::test::ModalWatch window = tv::test::whenModal([&](QWidget* modal) {
        visto = ve(modal);
        // Armed only once the window is up, so it answers the message that follows ESC rather than
        // the lookup window itself.
        box = tv::test::answerNextModal(Qt::Key_Return); // the message that follows
        tv::test::pressKey(modal, Qt::Key_Escape);
    });
    QTest::keyClicks(w.edtidcidade, "*");
    QTest::keyClick(w.edtidcidade, Qt::Key_Return);
    QVERIFY(window->seen);
    QVERIFY(visto.janelaCidades);
    QCOMPARE(visto.registros, kCidades);
    QVERIFY(box && box->seen);
    QCOMPARE(box->text, kNaoEncontrado);
    QCOMPARE(w.valores(), QStringList({"", "CURITIBA", "PR"}));
    QCOMPARE(foco(w), w.edtidcidade);
    // ESC from the full list leaves the same empty filter as ESC in the window alone.
    QCOMPARE(dm->tblcidades->filter(), kNenhuma);
}

void TestCidades::sharedNameOpensThoseCities() {
    QFETCH(Backend, backend);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtcidade));
    Visto visto;
    QStringList chosen; // the second city listed, as the table holds it
    const tv::test::ModalWatch window = tv::test::whenModal([&](QWidget* modal) {
        visto = ve(modal);
        // Down moves to the second of the three cities; its fields are read from the table at that
        // point.
        tv::test::pressKey(modal, Qt::Key_Down);
        tv::Table& t = *dm->tblcidades;
        chosen = QStringList{t.field("id").text(), t.field("cidade").text(), t.field("uf").text()};
        tv::test::pressKey(modal, Qt::Key_Return);
    });
    QTest::keyClicks(w.edtcidade, "santa terezinha");
    QTest::keyClick(w.edtcidade, Qt::Key_Return);
    QVERIFY(window->seen);
    QVERIFY(!window->leftOpen);
    QVERIFY(visto.janelaCidades);
    QCOMPARE(visto.registros, 3);
    QCOMPARE(visto.nomes, QStringList(3, "SANTA TEREZINHA"));
    QCOMPARE(chosen.size(), 3);
    // Which of the three comes second is not fixed by the test, so any of their ids is accepted.
    QVERIFY(QStringList({"2612802", "4215679", "5107776"}).contains(chosen[0]));
    // The edits must receive exactly the record that was current when ENTER was pressed.
    QCOMPARE(w.valores(), chosen);
    // The focus stays where ENTER took it.
    QCOMPARE(foco(w), w.edtidcidade);
}

void TestCidades::escapeFromSharedNameLeavesTheEdits() {
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtcidade));
    w.edtidcidade->setText("1234567");
    w.edtuf->setText("ZZ");
    tv::test::ModalWatch box;
    Visto visto;
    const tv::test::ModalWatch window = tv::test::whenModal([&](QWidget* modal) {
        visto = ve(modal);
        // Armed to catch any message after ESC; the test expects none.
        box = tv::test::answerNextModal(Qt::Key_Return, Qt::NoModifier);
        tv::test::pressKey(modal, Qt::Key_Escape);
    });
    QTest::keyClicks(w.edtcidade, "SANTA TEREZINHA");
    QTest::keyClick(w.edtcidade, Qt::Key_Return);
    QVERIFY(window->seen);
    QCOMPARE(visto.registros, 3);
    QVERIFY2(box && !box->seen, "a message followed ESC");
    // The edits keep their earlier code and UF, and the name stays as typed.
    QCOMPARE(w.valores(), QStringList({"1234567", "SANTA TEREZINHA", "ZZ"}));
    // After ESC the table holds no records.
    QCOMPARE(dm->tblcidades->recordCount(), 0);
}

void TestCidades::uniqueNameFillsAndMovesOn_data() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("city");
    for (Backend b : tv::test::kBackends) {
        QTest::addRow("%s curitiba", backendName(b))
            << b << "curitiba" << QStringList{"4106902", "CURITIBA", "PR"};
        QTest::addRow("%s apostrophe", backendName(b))
            << b << "Santa Barbara d'Oeste" << QStringList{"3545803", "SANTA BARBARA D'OESTE", "SP"};
    }
}

void TestCidades::uniqueNameFillsAndMovesOn() {
    QFETCH(Backend, backend);
    QFETCH(QString, typed);
    QFETCH(QStringList, city);
    QString why;
    QVERIFY2(abre(backend, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtcidade));
    w.edtidcidade->setText("1100015"); // an earlier city's code is replaced
    const tv::test::ModalWatch none = tv::test::answerNextModal(Qt::Key_Escape);
    QTest::keyClicks(w.edtcidade, typed);
    QTest::keyClick(w.edtcidade, Qt::Key_Return);
    QVERIFY2(!none->seen, qPrintable("unexpected window: " + none->title));
    QCOMPARE(w.valores(), city);
    QCOMPARE(foco(w), w.edtcnpj);
    // The unique name leaves the table narrowed to that one city.
    QCOMPARE(dm->tblcidades->recordCount(), 1);
}

void TestCidades::unknownName_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("focus");
    // With a code present, the unknown name clears the code, shows kCodigoErrado and leaves the
    // focus on edtuf.
    QTest::newRow("with a code") << "4106902" << kCodigoErrado << QStringList{"", "CURITIBAX", "PR"}
                                 << "edtuf";
    // Without a code, no message appears and the focus goes to edtidcidade.
    QTest::newRow("without a code") << ""
                                    << "" << QStringList{"", "CURITIBAX", "PR"} << "edtidcidade";
}

void TestCidades::unknownName() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    QFETCH(QString, focus);
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    JanelaCidade w;
    QVERIFY(mostra(w, w.edtcidade));
    w.edtidcidade->setText(code);
    w.edtuf->setText("PR");
    const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
    QTest::keyClicks(w.edtcidade, "CURITIBAX");
    QTest::keyClick(w.edtcidade, Qt::Key_Return);
    // The box must appear only when a message is expected; its text is empty when none appears.
    QCOMPARE(box->seen, !message.isEmpty());
    QCOMPARE(box->text, message);
    QCOMPARE(w.valores(), after);
    // Checked first so that the objectName call below never runs on a null pointer.
    QVERIFY(foco(w));
    QCOMPARE(foco(w)->objectName(), focus);
}

void TestCidades::searchButtonFillsWithoutMovingOn_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("chosen") << "ZE" << int(Qt::Key_Return) << QStringList{"2114007", "ZE DOCA", "MA"};
    // ESC leaves the three edits with the values set before the window opened.
    QTest::newRow("escape") << "ZE" << int(Qt::Key_Escape) << QStringList{"1", "A", "B"};
}

void TestCidades::searchButtonFillsWithoutMovingOn() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QStringList, after);
    QString why;
    QVERIFY2(abre(Backend::Local, &why), qPrintable(why));
    QVERIFY(filtracidade("SANTA TEREZINHA"));
    JanelaCidade w;
    // Starting from edtfone shows that the search button does not move the focus.
    QVERIFY(mostra(w, w.edtfone));
    w.edtidcidade->setText("1");
    w.edtcidade->setText("A");
    w.edtuf->setText("B");
    tv::test::ModalWatch box;
    Visto visto;
    const tv::test::ModalWatch window = tv::test::whenModal([&](QWidget* modal) {
        visto = ve(modal);
        // Armed within the window so it catches any message that follows it; none is expected.
        box = tv::test::answerNextModal(Qt::Key_Return);
        tv::test::typeText(modal, typed);
        tv::test::pressKey(modal, Qt::Key(key));
    });
    // Called directly, the way a button click would call it, without any key in the edits.
    cidadeBuscaClick(w.campos());
    QVERIFY(window->seen);
    QVERIFY(!window->leftOpen);
    QVERIFY(visto.janelaCidades);
    // Opened over all 5,571 cities despite the filter left by filtracidade.
    QCOMPARE(visto.registros, kCidades);
    QVERIFY2(box && !box->seen, "a message followed the window");
    QCOMPARE(w.valores(), after);
    QCOMPARE(foco(w), w.edtfone);
}

int main(int argc, char** argv) {
    // Built as TarvolinApplication rather than a plain QApplication before any test runs.
    TarvolinApplication app(argc, argv);
    // Keeps the application from quitting when a dialog or edit window closes, since each test
    // shows and closes windows of its own.
    app.setQuitOnLastWindowClosed(false);
    TestCidades test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cidades.moc"
