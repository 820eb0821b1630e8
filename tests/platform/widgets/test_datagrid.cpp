/*
 * Tests that the data grid follows the table's current record, over a temporary SQLite file of 300
 * clients, whatever moves that record. GridWindow builds the file, the table, and a window that
 * holds only the grid bound to a model. Each test shows the window, fixes the viewport's height
 * and makes a record current. Then a key, mouse, wheel, scroll bar or table call moves things, and
 * checkPage compares the grid's page, cursor, selection and scroll bar with names read straight
 * from the file. Most tests are driven by data functions whose rows give a starting state or a
 * move and what must follow.
 */
#include "platform/database.h"
#include "platform/gridmodel.h"
#include "platform/session.h"
#include "platform/table.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridbinding.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tv;

namespace {

// The table numbers records 1 to 300. Client i is record i in name order, because the zero-padded
// names sort as their numbers do.
constexpr int kRecords = 300;
constexpr int kRowHeight = 20; // what bindGrid gives every row

// "CLIENTE 0010" to "CLIENTE 3000": the gaps of ten leave room for names that sort between two
// records.
QString clientName(int i) {
    // Example: i = 7 gives "CLIENTE 0070" and i = 300 gives "CLIENTE 3000". Padding to four digits
    // keeps text order equal to numeric order.
    return QString("CLIENTE %1").arg(i * 10, 4, 10, QChar('0'));
}

// A shown window whose only widget is a data grid over the clients of a SQLite file, in name order.
// Client i has code i % 50, so a filter on one code leaves six of them.
class GridWindow {
public:
    // Members are built in declaration order, so session exists before db is constructed against
    // it.
    GridWindow() : db(session, "banco") {
        // The SQLite file goes into the temporary folder, which QTemporaryDir removes when the
        // GridWindow is destroyed.
        db.directory = dir.path();
        session.open();
        db.openCreatingFile();
        db.exec("CREATE TABLE ficha (rid INTEGER PRIMARY KEY AUTOINCREMENT, nome "
                "TEXT, codigo INTEGER)");
        // The index orders by name, then rid, which is the same order expectedNames asks SQLite
        // for.
        db.exec("CREATE INDEX ficha_nome ON ficha (nome, rid)");
        // All 300 inserts run inside one transaction and are committed together before the table
        // is opened over them.
        db.startTransaction();
        for (int i = 1; i <= kRecords; ++i)
            db.exec("INSERT INTO ficha (nome, codigo) VALUES (?, ?)", {clientName(i), i % 50});
        db.commit();
        table = std::make_unique<Table>(db, "ficha");
        // Fields and the index name are set before open(), and the table then walks the records in
        // name order.
        table->addField("nome", FieldType::String, 20);
        table->addField("codigo", FieldType::Integer);
        table->setIndexName("nome");
        table->open();

        // With zero margins the grid is the window's only content, so the window and the viewport
        // differ in height by a fixed amount, which setViewportHeight relies on.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        grid = new DataGrid(&window);
        layout->addWidget(grid);
        // Grid and model are children of the window and are destroyed with it.
        model = new GridModel(*table, {{"nome", "Nome"}, {"codigo", "Código"}}, &window);
        // bindGrid ties the grid to the model, and every later move of the table or the grid is
        // checked through this pair.
        bindGrid(grid, model);
        window.resize(400, 300);
    }

    // Activates the window and gives the grid focus. Returns false if the window never becomes
    // active, and callers wrap it in QVERIFY.
    bool show() {
        window.show();
        window.activateWindow();
        grid->setFocus();
        return QTest::qWaitForWindowActive(&window);
    }

    // Resizes the window so that the grid's viewport is `height` pixels tall.
    bool setViewportHeight(int height) {
        // Window height minus viewport height is what the header and frame take up, so adding the
        // wanted height gives the new window height. For kTenRows the viewport becomes 205 pixels.
        window.resize(window.width(), window.height() - grid->viewport()->height() + height);
        // The layout applies a resize through events, so this polls until the viewport reaches the
        // height before the test goes on.
        if (QTest::qWaitFor([&] { return grid->viewport()->height() == height; }))
            return true;
        qWarning("the viewport is %d pixels tall, not %d", grid->viewport()->height(), height);
        return false;
    }

    // The names the table should list, in its order, read straight from the file.
    QStringList expectedNames() {
        QString sql = "SELECT nome FROM ficha";
        // The query uses the same filter text the table holds, but only while filtered() is true,
        // so the query and the table list the same records.
        if (table->filtered() && !table->filter().isEmpty())
            sql += " WHERE " + table->filter();
        QStringList names;
        // names[k] is the name of record k + 1, in nome then rid order.
        for (const QVariantList& row : db.select(sql + " ORDER BY nome, rid"))
            names << row.first().toString();
        return names;
    }

    QScrollBar* bar() const { return grid->verticalScrollBar(); }

    // Members are destroyed in reverse order. The window, with the grid and model it owns, goes
    // before the table the model reads, and the temporary folder goes last.
    QTemporaryDir dir;
    Session session{"sessao"};
    Database db;
    std::unique_ptr<Table> table;
    QWidget window;
    DataGrid* grid = nullptr;
    GridModel* model = nullptr;
};

// What the grid must show whatever moved the table: the rows that fit whole, each with its record's
// text at its place in the viewport, no empty row that a record could fill, the current record
// selected under the view's cursor, and the scroll bar standing for it among all records.
void checkPage(GridWindow& w) {
    // Every check below compares against the file rather than the model, so a model that drifted
    // from the table fails here.
    const QStringList names = w.expectedNames();
    const int records = int(names.size());
    QCOMPARE(w.table->recordCount(), records);
    QVERIFY2(records > 0, "the checks below need a record");

    // Only whole rows count: a 205-pixel viewport fits 205 / 20 = 10.
    const int fit = w.grid->viewport()->height() / kRowHeight;
    const int rows = w.model->rowCount();
    // A list shorter than the page fills only its own rows. For example, six filtered records in a
    // ten-row viewport give six rows.
    QCOMPARE(rows, std::min(fit, records));
    for (int row = 0; row < rows; ++row) {
        // Hit-tests the middle of each row near its left edge. Row 3 is probed at y = 70.
        const QModelIndex shown = w.grid->indexAt(QPoint(4, row * kRowHeight + kRowHeight / 2));
        QCOMPARE(shown.row(), row);
        // The row must end inside the viewport, so no row is cut off at the bottom. With 205
        // pixels, row 9 spans y 180 to 199.
        QVERIFY(w.grid->visualRect(shown).bottom() < w.grid->viewport()->height());
        // recordRow maps a page row to a 0-based record index and modelRow maps it back. The two
        // must agree for every row on the page.
        const int record = w.model->recordRow(row);
        QVERIFY2(record >= 0 && record < records,
                 qPrintable(QString("row %1 shows record %2 of %3").arg(row).arg(record).arg(records)));
        QCOMPARE(shown.data().toString(), names[record]);
        QCOMPARE(w.model->modelRow(record), row);
    }

    // recNo counts from 1 while names counts from 0, hence the minus one.
    const int current = w.table->recNo() - 1;
    QVERIFY(current >= 0);
    QCOMPARE(w.table->field("nome").asString(), names[current]);
    const int row = w.model->modelRow(current);
    // The current record must be on the page. The failure message gives the 0-based indexes of the
    // page's first and last records.
    QVERIFY2(row >= 0, qPrintable(QString("record %1 is not on the page of records %2 to %3")
                                      .arg(current)
                                      .arg(w.model->recordRow(0))
                                      .arg(w.model->recordRow(rows - 1))));
    QCOMPARE(w.grid->currentIndex().row(), row);
    // Exactly one row is selected, and it is the current one.
    const QModelIndexList selected = w.grid->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), row);

    // The bar counts records, not pixels. With 300 records, ten rows and record 150 current, it
    // runs 0 to 299, stands at 149 and pages by 10.
    QVERIFY(w.bar()->isVisible());
    QCOMPARE(w.bar()->minimum(), 0);
    QCOMPARE(w.bar()->maximum(), records - 1);
    QCOMPARE(w.bar()->value(), current);
    QCOMPARE(w.bar()->pageStep(), fit);
}

// QCOMPARE and QVERIFY inside checkPage return only from checkPage. The macro also ends the
// calling test once a check has failed, so no later step runs on a broken page.
#define CHECK_PAGE(w)                                                                                        \
    do {                                                                                                     \
        checkPage(w);                                                                                        \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// Ten whole rows and a strip too short for an eleventh.
constexpr int kTenRows = 10 * kRowHeight + 5;

// Presses of a key, `times` over.
QList<QKeyCombination> keys(QKeyCombination key, int times = 1) {
    // For example, keys(Qt::Key_Down, 3) is three Down presses, and lists of presses join with +.
    return QList<QKeyCombination>(times, key);
}

// The rectangle of a part of a scroll bar, in its own coordinates.
QRect barPart(QScrollBar* bar, QStyle::SubControl part) {
    // Fills the option the way a scroll bar describes itself to its style, so the style returns
    // the geometry drawn for the bar's current range, value and page step.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    // A part the style does not draw comes back as an invalid rectangle, which clickBarPart
    // rejects.
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// Turns the mouse wheel over the grid's rows: positive notches away from the user (up the list).
void turnWheel(GridWindow& w, int notches) {
    QWidget* viewport = w.grid->viewport();
    const QPoint at = viewport->rect().center();
    // angleDelta is 120 per notch with no pixel delta, as a plain wheel reports it. For example,
    // -1 notch gives y = -120, which moves down the list.
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the table has already moved when this returns.
    QApplication::sendEvent(viewport, &event);
}

void clickBarPart(GridWindow& w, QStyle::SubControl part) {
    const QRect rect = barPart(w.bar(), part);
    // A failed QVERIFY leaves only this helper, so the tests that call it check currentTestFailed
    // after the gesture.
    QVERIFY(rect.isValid());
    QTest::mouseClick(w.bar(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

using Gesture = std::function<void(GridWindow&)>;

// Writes the name and code into the current record, after append() or edit(), and posts it. The
// code defaults to 0.
void setName(GridWindow& w, const QString& name, int code = 0) {
    w.table->field("nome").setValue(name);
    w.table->field("codigo").setValue(code);
    w.table->post();
}

void filterOnCode(GridWindow& w, int code) {
    // The filter is an SQL condition, the same text expectedNames puts after WHERE.
    w.table->setFilter(QString("codigo = %1").arg(code));
    w.table->setFiltered(true);
}

} // namespace

// Lets a Gesture be a column of a data table and be read back with QFETCH.
Q_DECLARE_METATYPE(Gesture)

class TestDataGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void pageHoldsTheRowsThatFit_data();
    void pageHoldsTheRowsThatFit();
    void keysMoveTheRecord_data();
    void keysMoveTheRecord();
    void scrollBarAndWheelMoveTheRecord_data();
    void scrollBarAndWheelMoveTheRecord();
    void draggingTheHandleMovesTheRecord();
    void clickMakesTheRowCurrent_data();
    void clickMakesTheRowCurrent();
    void tableMovedByCode_data();
    void tableMovedByCode();
    void resizingRefitsThePage_data();
    void resizingRefitsThePage();
    void recordBeingEditedStays_data();
    void recordBeingEditedStays();
    void typingMovesNothing_data();
    void typingMovesNothing();
    void doubleClickOnTheRowsArea_data();
    void doubleClickOnTheRowsArea();
};

void TestDataGrid::initTestCase() {
    // The scroll bar's arrows and the page arithmetic below are those of Qt's own style.
    QApplication::setStyle("Fusion");
}

void TestDataGrid::pageHoldsTheRowsThatFit_data() {
    QTest::addColumn<int>("height"); // of the viewport
    QTest::addColumn<int>("code");   // the clients listed, -1 for all
    QTest::addColumn<int>("rows");

    // Rows are the whole rows that fit: 11 * 20 - 1 = 219 pixels gives 219 / 20 = 10.
    QTest::newRow("exactly ten rows") << 10 * kRowHeight << -1 << 10;
    QTest::newRow("a pixel short of eleven") << 11 * kRowHeight - 1 << -1 << 10;
    QTest::newRow("exactly eleven") << 11 * kRowHeight << -1 << 11;
    // 61 pixels hold three whole rows.
    QTest::newRow("three rows") << 3 * kRowHeight + 1 << -1 << 3;
    // Code 7 leaves six clients, fewer than the ten rows of kTenRows.
    QTest::newRow("list shorter than the page") << kTenRows << 7 << 6;
    QTest::newRow("list as long as the page") << 6 * kRowHeight << 7 << 6;
    // 119 pixels fit five rows, one fewer than the six filtered records.
    QTest::newRow("list one longer than the page") << 5 * kRowHeight + 19 << 7 << 5;
}

void TestDataGrid::pageHoldsTheRowsThatFit() {
    QFETCH(int, height);
    QFETCH(int, code);
    QFETCH(int, rows);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(height));
    // The filter is set after the resize, so the page must refit to the shorter list.
    if (code >= 0)
        filterOnCode(w, code);
    QCOMPARE(w.model->rowCount(), rows);
    // Before any move, the page starts at the first record.
    QCOMPARE(w.model->recordRow(0), 0);
    CHECK_PAGE(w);
    // The last page is as full as the first.
    QTest::keyClick(w.grid, Qt::Key_End, Qt::ControlModifier);
    // The last record's recNo is recordCount(), and it must sit on the page's last row as index
    // recordCount() - 1.
    QCOMPARE(w.table->recNo(), w.table->recordCount());
    QCOMPARE(w.model->rowCount(), rows);
    QCOMPARE(w.model->recordRow(rows - 1), w.table->recordCount() - 1);
    CHECK_PAGE(w);
}

void TestDataGrid::keysMoveTheRecord_data() {
    QTest::addColumn<int>("start"); // made current by code first, from the first page
    QTest::addColumn<QList<QKeyCombination>>("presses");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("row"); // where the page shows it
    QTest::addColumn<int>("column");

    const Qt::KeyboardModifier ctrl = Qt::ControlModifier;
    // Every row here uses kTenRows. setRecNo starting from the first page puts a later record on
    // the last row, so start 60 shows records 51 to 60.
    QTest::newRow("Down inside the page") << 1 << keys(Qt::Key_Down) << 2 << 1 << 0;
    // Start 10 is on row 9 of the first page. Down brings 11 in by scrolling one row, and it stays
    // on row 9.
    QTest::newRow("Down on the last row") << 10 << keys(Qt::Key_Down) << 11 << 9 << 0;
    QTest::newRow("Down three times on the last row") << 10 << keys(Qt::Key_Down, 3) << 13 << 9 << 0;
    // From 60 on row 9, nine Ups reach 51 on row 0, and the tenth pulls 50 onto the top row.
    QTest::newRow("Up to the first row and past it") << 60 << keys(Qt::Key_Up, 10) << 50 << 0 << 0;
    // PageDown moves by the page step of ten: record 1 goes to 11, on the last row.
    QTest::newRow("PageDown from the first row") << 1 << keys(Qt::Key_PageDown) << 11 << 9 << 0;
    // PageUp also moves by ten: 60 on row 9 goes to 50 on row 0.
    QTest::newRow("PageUp from the last row") << 60 << keys(Qt::Key_PageUp) << 50 << 0 << 0;
    // PageDown twice goes 1, 11, 21, each on the last row. PageUp then brings 11 to the top row.
    QTest::newRow("PageDown twice, PageUp once")
        << 1 << keys(Qt::Key_PageDown, 2) + keys(Qt::Key_PageUp) << 11 << 0 << 0;
    // Page moves stop at the ends: 5 - 10 stops at 1, and 295 + 10 stops at 300.
    QTest::newRow("PageUp near the first record") << 5 << keys(Qt::Key_PageUp) << 1 << 0 << 0;
    QTest::newRow("PageDown near the last record") << 295 << keys(Qt::Key_PageDown) << 300 << 9 << 0;
    QTest::newRow("Ctrl+End") << 1 << keys(ctrl | Qt::Key_End) << 300 << 9 << 0;
    QTest::newRow("Ctrl+Home") << 150 << keys(ctrl | Qt::Key_Home) << 1 << 0 << 0;
    QTest::newRow("Ctrl+End, then Up") << 1 << keys(ctrl | Qt::Key_End) + keys(Qt::Key_Up) << 299 << 8 << 0;
    QTest::newRow("Down on the last record") << 300 << keys(Qt::Key_Down) << 300 << 9 << 0;
    QTest::newRow("Up on the first record") << 1 << keys(Qt::Key_Up) << 1 << 0 << 0;
    // End goes to the last of the two columns and leaves the record where it is.
    QTest::newRow("End goes along the row") << 42 << keys(Qt::Key_End) << 42 << 9 << 1;
    QTest::newRow("End, then Home along the row")
        << 42 << keys(Qt::Key_End) + keys(Qt::Key_Home) << 42 << 9 << 0;
    // Ctrl+Home changes the record but keeps column 1.
    QTest::newRow("End, then Ctrl+Home keeps the column")
        << 42 << keys(Qt::Key_End) + keys(ctrl | Qt::Key_Home) << 1 << 0 << 1;
}

void TestDataGrid::keysMoveTheRecord() {
    QFETCH(int, start);
    QFETCH(QList<QKeyCombination>, presses);
    QFETCH(int, recNo);
    QFETCH(int, row);
    QFETCH(int, column);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    // setRecNo runs before the first check, so the page holding the start is fixed before any key
    // arrives.
    w.table->setRecNo(start);
    CHECK_PAGE(w);
    // Each press is sent to the grid with its own modifiers.
    for (const QKeyCombination press : presses)
        QTest::keyClick(w.grid, press.key(), press.keyboardModifiers());
    QCOMPARE(w.table->recNo(), recNo);
    QCOMPARE(w.grid->currentIndex().row(), row);
    QCOMPARE(w.grid->currentIndex().column(), column);
    CHECK_PAGE(w);
}

void TestDataGrid::scrollBarAndWheelMoveTheRecord_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("recNo");

    // The platform's wheel setting decides how many records one notch moves, so the wheel rows use
    // it.
    const int lines = QApplication::wheelScrollLines();
    // Bar value v stands for record v + 1, so 150 gives record 151.
    QTest::newRow("bar set to a value, as a drag does")
        << 1 << Gesture([](GridWindow& w) { w.bar()->setValue(150); }) << 151;
    QTest::newRow("bar set to its maximum")
        << 1 << Gesture([](GridWindow& w) { w.bar()->setValue(w.bar()->maximum()); }) << 300;
    QTest::newRow("bar set back to the top")
        << 200 << Gesture([](GridWindow& w) { w.bar()->setValue(0); }) << 1;
    // Starting at 150, the page shows records 141 to 150, and value 144 picks record 145 on that
    // page.
    QTest::newRow("bar set inside the page")
        << 150 << Gesture([](GridWindow& w) { w.bar()->setValue(144); }) << 145;
    // An arrow moves one record: 10 goes to 11, and 100 goes to 99.
    QTest::newRow("click on the down arrow")
        << 10 << Gesture([](GridWindow& w) { clickBarPart(w, QStyle::SC_ScrollBarAddLine); }) << 11;
    QTest::newRow("click on the up arrow")
        << 100 << Gesture([](GridWindow& w) { clickBarPart(w, QStyle::SC_ScrollBarSubLine); }) << 99;
    QTest::newRow("wheel down a notch") << 1 << Gesture([](GridWindow& w) { turnWheel(w, -1); }) << 1 + lines;
    QTest::newRow("wheel up a notch")
        << 100 << Gesture([](GridWindow& w) { turnWheel(w, 1); }) << 100 - lines;
    // The wheel stops at either end of the list.
    QTest::newRow("wheel down at the last record")
        << 300 << Gesture([](GridWindow& w) { turnWheel(w, -1); }) << 300;
    QTest::newRow("wheel up at the first record")
        << 1 << Gesture([](GridWindow& w) { turnWheel(w, 1); }) << 1;
}

void TestDataGrid::scrollBarAndWheelMoveTheRecord() {
    QFETCH(int, start);
    QFETCH(Gesture, gesture);
    QFETCH(int, recNo);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    w.table->setRecNo(start);
    CHECK_PAGE(w);
    // A QVERIFY inside a gesture leaves only the lambda, so the failure is checked for here before
    // going on.
    gesture(w);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w.table->recNo(), recNo);
    CHECK_PAGE(w);
}

void TestDataGrid::draggingTheHandleMovesTheRecord() {
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    // The style reports where the handle is drawn while record 1 is current.
    const QRect handle = barPart(w.bar(), QStyle::SC_ScrollBarSlider);
    QVERIFY(handle.isValid());
    const QPoint grab = handle.center();
    QTest::mousePress(w.bar(), Qt::LeftButton, Qt::NoModifier, grab);
    // Moves 40 pixels down while the button is still held.
    QTest::mouseMove(w.bar(), grab + QPoint(0, 40));
    // The record follows the handle while it is dragged, not only when it is let go.
    QVERIFY(w.table->recNo() > 1);
    // While dragging, the record matches the bar value plus one, as for any other bar move.
    QCOMPARE(w.table->recNo(), w.bar()->value() + 1);
    const int whileDragged = w.table->recNo();
    QTest::mouseMove(w.bar(), grab + QPoint(0, 80));
    QTest::mouseRelease(w.bar(), Qt::LeftButton, Qt::NoModifier, grab + QPoint(0, 80));
    // Dragging 40 pixels further and letting go moves the record on again.
    QVERIFY(w.table->recNo() > whileDragged);
    CHECK_PAGE(w);
}

void TestDataGrid::clickMakesTheRowCurrent_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("y"); // in the viewport
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("recNo");

    // From record 150 the page holds records 141 to 150.
    const Qt::KeyboardModifiers none;
    // y = 4 * 20 + 10 = 90 falls in row 4, which is record 141 + 4 = 145.
    QTest::newRow("a row in the middle") << 150 << 4 * kRowHeight + 10 << none << 145;
    QTest::newRow("the first row") << 150 << 2 << none << 141;
    // The test first sets record 150, fixing the page at 141 to 150. y = 198 is near the bottom of
    // row 9, which holds record 150.
    QTest::newRow("the last row") << 145 << 9 * kRowHeight + kRowHeight - 2 << none << 150;
    QTest::newRow("the current row") << 150 << 9 * kRowHeight + 10 << none << 150;
    QTest::newRow("Ctrl on another row")
        << 150 << 4 * kRowHeight + 10 << Qt::KeyboardModifiers(Qt::ControlModifier) << 145;
    // A Ctrl click on the current row keeps it current and selected, and checkPage requires
    // exactly one selected row.
    QTest::newRow("Ctrl on the current row")
        << 150 << 9 * kRowHeight + 10 << Qt::KeyboardModifiers(Qt::ControlModifier) << 150;
    // y = 202 lies in the 5-pixel strip below row 9, which holds no row, so record 145 stays
    // current.
    QTest::newRow("the strip below the last row") << 145 << 10 * kRowHeight + 2 << none << 145;
}

void TestDataGrid::clickMakesTheRowCurrent() {
    QFETCH(int, start);
    QFETCH(int, y);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, recNo);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    // Record 150 fixes the page at 141 to 150, and every start in the data lies on that page.
    w.table->setRecNo(150);
    w.table->setRecNo(start);
    CHECK_PAGE(w);
    const int top = w.model->recordRow(0);
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, modifiers, QPoint(30, y));
    QCOMPARE(w.table->recNo(), recNo);
    QCOMPARE(w.model->recordRow(0), top); // a row on the page needs no move of the page
    CHECK_PAGE(w);
}

void TestDataGrid::tableMovedByCode_data() {
    QTest::addColumn<Gesture>("move");
    QTest::addColumn<QString>("current"); // the current record's name afterwards
    QTest::addColumn<int>("row");         // where the page shows it

    // Each move starts on record 150, on the last row of the page of records 141 to 150.
    QTest::newRow("setRecNo below the page")
        << Gesture([](GridWindow& w) { w.table->setRecNo(230); }) << clientName(230) << 9;
    // 230 is below the page and ends on the last row. 20 is above it and lands on the top row.
    QTest::newRow("setRecNo above the page")
        << Gesture([](GridWindow& w) { w.table->setRecNo(20); }) << clientName(20) << 0;
    // 143 is already on the page, at row 143 - 141 = 2.
    QTest::newRow("setRecNo inside the page")
        << Gesture([](GridWindow& w) { w.table->setRecNo(143); }) << clientName(143) << 2;
    // locate finds CLIENTE 0770, record 77, which is above the page.
    QTest::newRow("locate") << Gesture([](GridWindow& w) {
        QVERIFY(w.table->locate("nome", clientName(77)));
    }) << clientName(77) << 0;
    QTest::newRow("last") << Gesture([](GridWindow& w) { w.table->last(); }) << clientName(300) << 9;
    // The filter leaves clients 7, 57, 107, 157, 207 and 257, and the first of them becomes
    // current.
    QTest::newRow("filter shorter than a page")
        << Gesture([](GridWindow& w) { filterOnCode(w, 7); }) << clientName(7) << 0;
    // last() of the six is client 257, on row 5.
    QTest::newRow("filter, then last") << Gesture([](GridWindow& w) {
        filterOnCode(w, 7);
        w.table->last();
    }) << clientName(257) << 5;
    // With the filter lifted, the first record of the full list is current.
    QTest::newRow("filter on and off") << Gesture([](GridWindow& w) {
        filterOnCode(w, 7);
        w.table->last();
        w.table->setFiltered(false);
    }) << clientName(1) << 0;
    // "AAA" sorts before every CLIENTE name, so the new record is first in the list.
    QTest::newRow("append above the page") << Gesture([](GridWindow& w) {
        w.table->append();
        setName(w, "AAA");
    }) << "AAA" << 0;
    // "CLIENTE 1455" sorts between records 145 and 146, so it takes index 145. That is row 5 of
    // the unmoved page of indexes 140 to 149.
    QTest::newRow("append inside the page") << Gesture([](GridWindow& w) {
        w.table->append();
        setName(w, "CLIENTE 1455");
    }) << "CLIENTE 1455" << 5;
    // "ZZZ" sorts after everything and becomes record 301, on the last row.
    QTest::newRow("append below the last record") << Gesture([](GridWindow& w) {
        w.table->append();
        setName(w, "ZZZ");
    }) << "ZZZ" << 9;
    // Among the filtered 0070, 0570, 1070, 1570, 2070 and 2570, the new "CLIENTE 1075" comes
    // fourth, on row 3.
    QTest::newRow("append into a list shorter than the page") << Gesture([](GridWindow& w) {
        filterOnCode(w, 7);
        w.table->append();
        setName(w, "CLIENTE 1075", 7);
    }) << "CLIENTE 1075" << 3;
    // Renamed "AAB", record 150 moves to the top of the list.
    QTest::newRow("edit that moves the record above the page") << Gesture([](GridWindow& w) {
        w.table->edit();
        setName(w, "AAB");
    }) << "AAB" << 0;
    // Renamed "CLIENTE 1425", record 150 moves between 142 and 143 and takes index 142. That is
    // row 2 of the page of indexes 140 to 149.
    QTest::newRow("edit that moves the record up inside the page") << Gesture([](GridWindow& w) {
        w.table->edit();
        setName(w, "CLIENTE 1425");
    }) << "CLIENTE 1425" << 2;
    // Changing client 257's code to 8 takes it out of the filter. Client 207 becomes current, on
    // row 4 of the five left.
    QTest::newRow("edit that takes the last record out of the filter") << Gesture([](GridWindow& w) {
        filterOnCode(w, 7);
        w.table->last();
        w.table->edit();
        w.table->field("codigo").setValue(8);
        w.table->post();
    }) << clientName(207) << 4;
    // After record 150 is removed, client 151 takes its place on row 9.
    QTest::newRow("remove inside the page")
        << Gesture([](GridWindow& w) { w.table->remove(); }) << clientName(151) << 9;
    QTest::newRow("remove the last record") << Gesture([](GridWindow& w) {
        w.table->last();
        w.table->remove();
    }) << clientName(299) << 9;
    // Record 3 of the filter is client 107. Removing it leaves 157 third, on row 2.
    QTest::newRow("remove from a list shorter than the page") << Gesture([](GridWindow& w) {
        filterOnCode(w, 7);
        w.table->setRecNo(3);
        w.table->remove();
    }) << clientName(157) << 2;
    // Removing from client 7 onwards leaves 257 alone, on row 0.
    QTest::newRow("remove every record but one") << Gesture([](GridWindow& w) {
        filterOnCode(w, 7);
        while (w.table->recordCount() > 1)
            w.table->remove();
    }) << clientName(257) << 0;
    // Twelve "AA" names sort before every client. After refresh, client 150 stays current and on
    // the last row.
    QTest::newRow("refresh after records were added above") << Gesture([](GridWindow& w) {
        for (int i = 1; i <= 12; ++i)
            w.db.exec("INSERT INTO ficha (nome, codigo) VALUES (?, 0)", {QString("AA %1").arg(i)});
        w.table->refresh();
    }) << clientName(150) << 9;
    // Deletes clients 1 to 49, whose names sort below CLIENTE 0500. Client 300 stays current on
    // the last row.
    QTest::newRow("refresh after records above the last were removed") << Gesture([](GridWindow& w) {
        w.table->last();
        w.db.exec("DELETE FROM ficha WHERE nome < ?", {clientName(50)});
        w.table->refresh();
    }) << clientName(300) << 9;
    // Keeps only code 0, which is clients 50, 100, 150, 200, 250 and 300. Client 150 is third, on
    // row 2.
    QTest::newRow("refresh after the list became shorter than the page") << Gesture([](GridWindow& w) {
        w.db.exec("DELETE FROM ficha WHERE codigo <> 0");
        w.table->refresh();
    }) << clientName(150) << 2;
    // After reopening, the table stands on its first record.
    QTest::newRow("close and open") << Gesture([](GridWindow& w) {
        w.table->close();
        w.table->open();
    }) << clientName(1) << 0;
    // Three prior() calls from 300 give 297, and after enableControls the grid shows it on row 9.
    QTest::newRow("a walk with the controls disabled") << Gesture([](GridWindow& w) {
        w.table->disableControls();
        w.table->last();
        for (int i = 0; i < 3; ++i)
            w.table->prior();
        w.table->enableControls();
    }) << clientName(297) << 9;
}

void TestDataGrid::tableMovedByCode() {
    QFETCH(Gesture, move);
    QFETCH(QString, current);
    QFETCH(int, row);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    // Every move starts at record 150, on the last row of the page of records 141 to 150.
    w.table->setRecNo(150);
    CHECK_PAGE(w);
    move(w);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w.table->field("nome").asString(), current);
    QCOMPARE(w.grid->currentIndex().row(), row);
    CHECK_PAGE(w);
}

void TestDataGrid::resizingRefitsThePage_data() {
    QTest::addColumn<QList<int>>("visits"); // records made current in turn
    QTest::addColumn<QList<int>>("pages");  // the whole rows the viewport is made to hold in turn
    QTest::addColumn<int>("row");           // where the current record ends up

    // Growing from ten to fifteen rows keeps record 10 on row 9.
    QTest::newRow("taller, the record on the last row") << QList<int>{10} << QList<int>{15} << 9;
    // Shrinking to six rows keeps record 10 in view on the new last row, row 5.
    QTest::newRow("shorter, the record on the last row") << QList<int>{10} << QList<int>{6} << 5;
    // Visiting 60 and then 51 leaves 51 on the top row, and shrinking keeps it there.
    QTest::newRow("shorter, the record on the first row") << QList<int>{60, 51} << QList<int>{4} << 0;
    // At the end of the list, fifteen rows show records 286 to 300, with 300 on row 14.
    QTest::newRow("taller at the end of the list") << QList<int>{300} << QList<int>{15} << 14;
    // Three rows show 148 to 150. Growing back keeps 150 on row 2.
    QTest::newRow("down to three rows and back") << QList<int>{150} << QList<int>{3, 10} << 2;
    // Record 200 sits on row 9 of 12 rows, then on row 2 of 3, and stays on row 2 as the page
    // grows to 7 and then 20 rows.
    QTest::newRow("in steps") << QList<int>{200} << QList<int>{12, 3, 7, 20} << 2;
}

void TestDataGrid::resizingRefitsThePage() {
    QFETCH(QList<int>, visits);
    QFETCH(QList<int>, pages);
    QFETCH(int, row);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    for (int recNo : visits)
        w.table->setRecNo(recNo);
    const int recNo = w.table->recNo();
    for (int rows : pages) {
        // rows * 20 + 7 leaves a strip too short for another row, so pageRows must equal rows.
        QVERIFY(w.setViewportHeight(rows * kRowHeight + 7));
        QCOMPARE(w.model->pageRows(), rows);
        QCOMPARE(w.table->recNo(), recNo); // a resize never moves the record
        CHECK_PAGE(w);
    }
    QCOMPARE(w.grid->currentIndex().row(), row);
}

void TestDataGrid::recordBeingEditedStays_data() {
    QTest::addColumn<Gesture>("gesture");

    // Each way the grid can move the record, by key, bar, wheel or click, is tried while record
    // 150 is being edited.
    QTest::newRow("Down") << Gesture([](GridWindow& w) { QTest::keyClick(w.grid, Qt::Key_Down); });
    QTest::newRow("PageUp") << Gesture([](GridWindow& w) { QTest::keyClick(w.grid, Qt::Key_PageUp); });
    QTest::newRow("Ctrl+Home") << Gesture(
        [](GridWindow& w) { QTest::keyClick(w.grid, Qt::Key_Home, Qt::ControlModifier); });
    QTest::newRow("bar set") << Gesture([](GridWindow& w) { w.bar()->setValue(10); });
    QTest::newRow("click on the bar's arrow")
        << Gesture([](GridWindow& w) { clickBarPart(w, QStyle::SC_ScrollBarAddLine); });
    QTest::newRow("wheel") << Gesture([](GridWindow& w) { turnWheel(w, -1); });
    QTest::newRow("click on another row") << Gesture([](GridWindow& w) {
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(30, 2 * kRowHeight + 10));
    });
}

// While the current record is being edited the grid cannot leave it: the table and the grid's
// cursor stay on it, and the grid moves again once the edit is over.
void TestDataGrid::recordBeingEditedStays() {
    QFETCH(Gesture, gesture);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    w.table->setRecNo(150);
    // edit() puts the table in Edit state on record 150 before the gesture.
    w.table->edit();
    gesture(w);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(w.table->state() == Table::State::Edit);
    QCOMPARE(w.table->recNo(), 150);
    CHECK_PAGE(w);
    // cancel() ends the edit, after which Down moves to 151 as usual.
    w.table->cancel();
    QTest::keyClick(w.grid, Qt::Key_Down);
    QCOMPARE(w.table->recNo(), 151);
    CHECK_PAGE(w);
}

void TestDataGrid::typingMovesNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("column"); // where the grid's cursor is

    // Record 150 is on the last row of its page; each of these begins another row's text there.
    QTest::newRow("a capital letter") << "C" << 0;
    QTest::newRow("a small letter") << "c" << 0;
    QTest::newRow("the start of a name") << "CLIENTE 14" << 0;
    QTest::newRow("a space") << " " << 0;
    QTest::newRow("a digit in the code column") << "4" << 1;
    QTest::newRow("digits in the code column") << "41" << 1;
    QTest::newRow("punctuation") << "-.," << 0;
}

// No grid searches by itself: what is typed is its window's, and the current record stays.
void TestDataGrid::typingMovesNothing() {
    QFETCH(QString, typed);
    QFETCH(int, column);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    w.table->setRecNo(150);
    // End moves the cursor to column 1 for the rows that type into the code column.
    if (column > 0)
        QTest::keyClick(w.grid, Qt::Key_End); // along the row
    QCOMPARE(w.grid->currentIndex().column(), column);
    // keyClicks sends one key press per character to the grid.
    QTest::keyClicks(w.grid, typed);
    QCOMPARE(w.table->recNo(), 150);
    QCOMPARE(w.grid->currentIndex().row(), 9);
    CHECK_PAGE(w);
}

void TestDataGrid::doubleClickOnTheRowsArea_data() {
    QTest::addColumn<int>("code"); // the clients listed, -1 for all
    QTest::addColumn<QString>("where");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("signalled");
    QTest::addColumn<int>("recNo"); // current afterwards; -1: not looked at

    // y = 3 * 20 + 10 = 70 hits row 3 of the first page, so record 4 becomes current and the
    // signal fires once.
    QTest::newRow("on a row") << -1 << "row" << Qt::LeftButton << 1 << 4;
    // With code 7, the six rows end at y = 120. y = 202 lies below them, the signal still fires,
    // and record 1 stays current.
    QTest::newRow("below the last row") << 7 << "below" << Qt::LeftButton << 1 << 1;
    // Code 999 matches no client, so recNo is 0, and a double click still signals.
    QTest::newRow("on an empty list") << 999 << "below" << Qt::LeftButton << 1 << 0;
    // A right-button double click emits nothing.
    QTest::newRow("with the right button") << -1 << "row" << Qt::RightButton << 0 << -1;
    // Double clicks on the column titles emit nothing, and record 1 stays current.
    QTest::newRow("on the column titles") << -1 << "header" << Qt::LeftButton << 0 << 1;
}

void TestDataGrid::doubleClickOnTheRowsArea() {
    QFETCH(int, code);
    QFETCH(QString, where);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, signalled);
    QFETCH(int, recNo);
    GridWindow w;
    QVERIFY(w.show());
    QVERIFY(w.setViewportHeight(kTenRows));
    if (code >= 0)
        filterOnCode(w, code);
    // The spy counts each rowsDoubleClicked emission.
    QSignalSpy doubleClicked(w.grid, &DataGrid::rowsDoubleClicked);
    QWidget* target =
        where == "header" ? static_cast<QWidget*>(w.grid->horizontalHeader()) : w.grid->viewport();
    // "row" aims inside row 3. "below" aims 3 pixels above the viewport's bottom, which is y = 202
    // for kTenRows and under the last whole row. "header" aims at the header's centre.
    const QPoint at = where == "row"     ? QPoint(30, 3 * kRowHeight + 10)
                      : where == "below" ? QPoint(30, w.grid->viewport()->height() - 3)
                                         : target->rect().center();
    // As the system delivers a double click: a click, then the second press.
    QTest::mouseClick(target, button, Qt::NoModifier, at);
    QTest::mouseDClick(target, button, Qt::NoModifier, at);
    QCOMPARE(doubleClicked.count(), signalled);
    // -1 marks the right-button row, where the record is not checked.
    if (recNo >= 0)
        QCOMPARE(w.table->recNo(), recNo);
}

// QTEST_MAIN creates the application and runs every private slot. A slot with a _data function
// runs once per data row.
QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
