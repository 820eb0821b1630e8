// The client alert notice and the photo view, on a demo working directory made by the admin tool.

#include "app/udm.h"
#include "clients/uavisocli.h"
#include "clients/uimagem.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int alertClient = 6;   // demo client with an alert and two lines of notes
constexpr int blockedClient = 4; // demo client with a one-line note
constexpr int plainClient = 1;   // demo client without notes

// Name and notes as the database file holds them, read by clientRow outside the program's own
// classes, so the notice is checked against the file and not against itself; both stay empty when
// the row is not found or the file does not open, which noticeShowsCurrentClient catches through
// its check on nome.
struct ClientRow {
    QString nome;
    QString obs;
};

// A 40 x 30 picture split at x = 20 lets photoFillsWindow tell a stretched picture from one drawn
// at its own size: in a 400 x 150 window, x = 100 is blue and x = 300 red only if the picture was
// stretched, since unstretched both points lie outside it.
QPixmap twoColourPicture() {
    QPixmap picture(40, 30);
    picture.fill(Qt::red);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 20, 30, Qt::blue); // left half blue, right half red
    return picture;
}

} // namespace

// Every test shares one data module, made in initTestCase inside a demo working directory; each
// test first puts the client register on a client with goToClient, because the notice shows
// whatever client dm->tblcli is on.
class TestAvisocli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void noticeLooksAsDesigned();
    void noticeShowsCurrentClient_data();
    void noticeShowsCurrentClient();
    void noticeReadsClientWhenShown();
    void noticeClosesOnEscapeThroughExec();
    void noticeClosesWithButton();
    void photoFillsWindow_data();
    void photoFillsWindow();
    void photoViewOpensEmpty();
    void photoViewClosesOnEscapeThroughExec();

private:
    // Makes a client of the register current, as a lookup leaves it.
    void goToClient(int code);
    // The client's row read straight from the database file, beside the program's own classes.
    ClientRow clientRow(int code);

    // Holds the demo working directory for the whole run; it is removed when the test object is
    // destroyed.
    QTemporaryDir temp_;
    // Restored in cleanupTestCase, so the directory switch does not outlast this test class.
    QString previousDir_;
    // The demo's SQLite file, which clientRow opens on its own connection.
    QString databaseFile_;
};

// The data module is made only after the switch into the demo directory, so it opens the demo and
// not the directory the runner started in.
void TestAvisocli::initTestCase() {
    QVERIFY(temp_.isValid());
    const QString workdir = temp_.filePath("trabalho");
    QVERIFY_THROWS_NO_EXCEPTION(tv::test::makeDemo(workdir, false));
    databaseFile_ = QDir(workdir).filePath("dados/banco.db");

    previousDir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workdir));
    dm = new Tdm;
    dm->DataModuleCreate();
}

// The data module is deleted before the directory is switched back, while its working directory
// still exists.
void TestAvisocli::cleanupTestCase() {
    delete dm;
    dm = nullptr;
    QDir::setCurrent(previousDir_);
}

// The table is reopened with no filter and no named index before findKey, so a filter or order
// left by an earlier test cannot hide the client or change what the key is looked up in.
void TestAvisocli::goToClient(int code) {
    tv::Table& cli = *dm->tblcli;
    cli.close();
    cli.setFilter(QString());
    cli.setFiltered(false);
    cli.open();
    cli.setIndexName(QString());
    QVERIFY(cli.findKey({code}));
}

// The database handle and query live in an inner block, so both are gone before removeDatabase,
// which Qt requires to drop a named connection without a warning that it is still in use.
ClientRow TestAvisocli::clientRow(int code) {
    ClientRow row;
    const QString connection = "avisocli-expected";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(databaseFile_);
        // Opened read-only, so the expected values are read without touching the file the program
        // itself has open.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare("select nome, obs from cliente where codigo = ?");
            q.addBindValue(code);
            if (q.exec() && q.next())
                row = {q.value(0).toString(), q.value(1).toString()};
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return row;
}

void TestAvisocli::noticeLooksAsDesigned() {
    goToClient(alertClient);
    QWidget mainWindow;
    mainWindow.setGeometry(60, 80, 700, 500);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    Tfrmavisocli frm(&mainWindow);
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));

    QCOMPARE(frm.windowTitle(), QString("Alerta"));
    // A Manhattan distance of at most 2 pixels between the two frame centres allows for rounding
    // when the 700 x 500 main window's centre is worked out.
    QVERIFY2((frm.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength() <= 2,
             "not centred on the main window");
    auto* title = frm.findChild<QLabel*>("Label19");
    QVERIFY(title);
    QCOMPARE(title->text(), QString("A T E N Ç Ã O"));
    QVERIFY(title->font().bold());
    QVERIFY(title->alignment().testFlag(Qt::AlignHCenter));
    QCOMPARE(frm.findChild<QLabel*>("Label2")->text(), QString("Código"));
    QCOMPARE(frm.findChild<QLabel*>("Label3")->text(), QString("Nome do Cliente / Fornecedor"));
    QCOMPARE(frm.findChild<QToolButton*>("btvolta")->text(), QString("ESC - Voltar"));
    QVERIFY(frm.findChild<QPlainTextEdit*>("DBMemo1")->font().bold());
    // Equal minimum and maximum sizes mean the notice cannot be resized.
    QCOMPARE(frm.minimumSize(), frm.maximumSize());

    // Displays only: nothing in the notice takes the keyboard, so the window itself gets the keys.
    for (const char* name : {"DBEdit1", "DBEdit2", "DBMemo1"})
        QVERIFY2(!frm.findChild<QWidget*>(name)->isEnabled(), name);
    QCOMPARE(frm.focusWidget(), nullptr);
}

void TestAvisocli::noticeShowsCurrentClient_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("alert") << alertClient;
    QTest::newRow("blocked") << blockedClient;
    QTest::newRow("no notes") << plainClient;
}

void TestAvisocli::noticeShowsCurrentClient() {
    QFETCH(int, code);
    const ClientRow expected = clientRow(code);
    QVERIFY(!expected.nome.isEmpty());
    // The two-line check is made only for the alert client, the one demo client whose notes run
    // over two lines.
    if (code == alertClient)
        QVERIFY2(expected.obs.contains("\r\n"), "the alert client's notes run over two lines");

    goToClient(code);
    Tfrmavisocli frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));

    QCOMPARE(frm.findChild<QLineEdit*>("DBEdit1")->text(), QString::number(code));
    QCOMPARE(frm.findChild<QLineEdit*>("DBEdit2")->text(), expected.nome);
    QString notes = expected.obs;
    // Stored notes end their lines with CR LF while the text box gives plain LF, so they are
    // brought to LF before they are compared.
    notes.replace("\r\n", "\n");
    QCOMPARE(frm.findChild<QPlainTextEdit*>("DBMemo1")->toPlainText(), notes);

    QSignalSpy voltaClicked(frm.findChild<QToolButton*>("btvolta"), &QToolButton::clicked);
    tv::test::pressKey(&frm, Qt::Key_Escape);
    QCOMPARE(voltaClicked.count(), 1); // ESC works through "ESC - Voltar"
    QVERIFY(!frm.isVisible());
    QCOMPARE(dm->tblcli->field("codigo").asInteger(), qint64(code)); // the notice moved nothing
}

// The notice is constructed while the register is on client 4 and shown after it moves to client
// 6; its boxes must show 6, so they have to be filled when it is shown and not when it is made.
void TestAvisocli::noticeReadsClientWhenShown() {
    goToClient(blockedClient);
    Tfrmavisocli frm;
    goToClient(alertClient); // the lookup moves on after the notice was made
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.findChild<QLineEdit*>("DBEdit1")->text(), QString::number(alertClient));
    QCOMPARE(frm.findChild<QLineEdit*>("DBEdit2")->text(), clientRow(alertClient).nome);
}

// As the client checks use it: modal, closed by the key.
void TestAvisocli::noticeClosesOnEscapeThroughExec() {
    goToClient(alertClient);
    Tfrmavisocli frm;
    bool shownModal = false;
    QString codeShown;
    // The callback runs while exec runs its own event loop, so it sees the notice already open and
    // closes it; exec then returns only because ESC closed it.
    const tv::test::ModalWatch watch = tv::test::whenModal([&](QWidget* modal) {
        shownModal = modal == &frm;
        codeShown = frm.findChild<QLineEdit*>("DBEdit1")->text();
        tv::test::pressKey(modal, Qt::Key_Escape);
    });
    QCOMPARE(frm.exec(), int(QDialog::Rejected));
    QVERIFY(watch->seen);
    QVERIFY2(!watch->leftOpen, "ESC did not close the notice");
    QVERIFY(shownModal);
    QCOMPARE(codeShown, QString::number(alertClient));
}

void TestAvisocli::noticeClosesWithButton() {
    goToClient(alertClient);
    Tfrmavisocli frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    tv::test::pressKey(&frm, Qt::Key_A); // other keys leave it open
    QVERIFY(frm.isVisible());
    QTest::mouseClick(frm.findChild<QToolButton*>("btvolta"), Qt::LeftButton);
    QVERIFY(!frm.isVisible());
}

void TestAvisocli::photoFillsWindow_data() {
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("wide") << QSize(400, 150);
    QTest::newRow("tall") << QSize(160, 420);
}

// The sample points sit near the bottom edge and the top-right corner, which a 40 x 30 picture
// drawn at its own size in the top-left corner would not reach in either window size.
void TestAvisocli::photoFillsWindow() {
    QFETCH(QSize, windowSize);

    Tfrmimagem frm;
    QCOMPARE(frm.windowTitle(), QString("Visualização de imagem"));
    frm.setFoto(twoColourPicture());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    frm.resize(windowSize);
    QTRY_COMPARE(frm.size(), windowSize); // resizable

    auto* foto = frm.findChild<QLabel*>("foto");
    QVERIFY(foto);
    // The label covers the whole client area, so the stretch is the label's and the window shows
    // no margin around the picture.
    QCOMPARE(foto->geometry(), frm.rect());

    // Stretched to the window, not drawn at its own 40 x 30 pixels: each half of the picture
    // covers half of the window.
    const QImage shown = frm.grab().toImage();
    const int w = shown.width();
    const int h = shown.height();
    QCOMPARE(QColor(shown.pixel(w / 4, h - 2)), QColor(Qt::blue));
    QCOMPARE(QColor(shown.pixel(w * 3 / 4, h - 2)), QColor(Qt::red));
    QCOMPARE(QColor(shown.pixel(w - 2, 1)), QColor(Qt::red));
}

void TestAvisocli::photoViewOpensEmpty() {
    Tfrmimagem frm;
    frm.setFoto(twoColourPicture());
    // A null pixmap must also clear a picture set earlier, as when the view moves on to a client
    // with no photograph.
    frm.setFoto(QPixmap()); // a client without a photograph
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QVERIFY(frm.findChild<QLabel*>("foto")->pixmap().isNull());
}

void TestAvisocli::photoViewClosesOnEscapeThroughExec() {
    Tfrmimagem frm;
    frm.setFoto(twoColourPicture());
    bool shownModal = false;
    bool openAfterOtherKey = false;
    const tv::test::ModalWatch watch = tv::test::whenModal([&](QWidget* modal) {
        shownModal = modal == &frm;
        // Space first, to show that a key other than ESC leaves the view open under exec.
        tv::test::pressKey(modal, Qt::Key_Space);
        openAfterOtherKey = frm.isVisible();
        tv::test::pressKey(modal, Qt::Key_Escape);
    });
    QCOMPARE(frm.exec(), int(QDialog::Rejected));
    QVERIFY(watch->seen);
    QVERIFY2(!watch->leftOpen, "ESC did not close the view");
    QVERIFY(shownModal);
    QVERIFY(openAfterOtherKey);
}

QTEST_MAIN(TestAvisocli)
#include "test_avisocli.moc"
