// The data module started as the program starts it, in a working directory made by the admin tool
// (SQLite files and the PostgreSQL test server), and the texts that its fields show.
#include "access/tarvolinapp.h"
#include "app/documentos.h"
#include "app/udm.h"
#include "platform/dberror.h"
#include "platform/filesystem.h"
#include "platform/sqldialect.h"
#include "tests/common/backends.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"
#include "util/ufuncoes.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <memory>
#include <stdexcept>

namespace {

using tv::test::Backend;
using tv::test::backendName;
using tv::test::copyTree;
using tv::test::execOnSqliteFile;
using tv::test::setPath;

// Tests how the data module starts in a working directory and what texts its fields show, against
// a SQLite template and a PostgreSQL template that initTestCase builds once and seeds with the
// rows below. Most tests copy a template with makeWorkDir, change its settings with setPath or by
// editing its files, then build a Module, which makes the working directory current and creates
// the global dm, and run DataModuleCreate through startModule. They then check which connection
// parts opened, what was raised, and what the boxes answered by answerBox showed. The global dm,
// the current directory and the two templates are shared by every test. A Module must exist before
// startModule, openParts or chequeTableError is called, and cleanup requires that no modal window
// is left and dm is null after each test.
const QString kLongName = "ESTABELECIMENTOS COMERCIAIS REUNIDOS LTD"; // 40 characters

// The data that the display tests read, on both backends.
struct ClientRow {
    // Client code; the cheque rows point at these values, and the test rows locate clients by
    // them.
    int codigo;
    // Shown name; only the 40-character name is long enough to be cut to 20 by the
    // responsible-client column.
    QString nome;
    // A null QVariant stores null in every flag, which the Boolean display test expects to show as
    // an empty text.
    QVariant flags; // every Boolean field of the client
};
// One seeded cheque; the null members test how missing values are shown and summed.
struct ChequeRow {
    // Unique key that the display tests locate rows by, from UDM-01 to UDM-06.
    QString documento;
    // Client code of the cheque: 999 matches no seeded client, and a null QVariant leaves the
    // cheque without a client.
    QVariant codigo;
    // Cheque value; a null value must show as 0,00, and it is left out of sums.
    QVariant valor;
    // Returned flag: false shows as DEVOLVIDO, while true and null both show as OK.
    QVariant bom;
};

// Built once on first call as a function-local static, so both seed runs and every test row read
// the same list.
const QList<ClientRow>& clients() {
    static const QList<ClientRow> rows{
        {9001, kLongName, QVariant(true)},
        {9002, "ANA", QVariant(false)},
        {9003, "SEM MARCAS", QVariant()},
    };
    // Each code is unique, and 9003 has null flags and a short name so that a rename to NOME NOVO
    // is visible.
    return rows;
}

// Six cheques that together cover null, negative, large and unmatched values for the value, status
// and client-name tests.
const QList<ChequeRow>& cheques() {
    static const QList<ChequeRow> rows{
        {"UDM-01", 9001, QVariant(), QVariant()}, {"UDM-02", 9002, 1234.5, false},
        {"UDM-03", 999, 1000000.0, true},         {"UDM-04", QVariant(), QVariant(), false},
        {"UDM-05", 9001, -37.1, QVariant()},      {"UDM-06", 9003, 1.0, true},
    };
    // UDM-01, UDM-02 and UDM-05 sum to 1234.5 - 37.1 = 1197.4, which sumTotalText expects as
    // 1.197,40.
    return rows;
}

// Order matters: seed writes the columns in this order, and clientBooleanFieldsShowTheDefaultText
// compares the table's Boolean fields, lower-cased and in table order, with this exact list.
const QStringList kClientFlags{"limitar", "cliente", "fornecedor",         "bloqueio",
                               "alerta",  "marca",   "servico_cobrar_taxa"};

// Writes the same rows on either backend by passing every nullable value through db.toStorage with
// its field type instead of binding the raw QVariant.
void seed(tv::Database& db) {
    using tv::FieldType;
    // A client's single flags value goes into all seven flag columns, so each client is either all
    // true, all false or all null.
    for (const ClientRow& c : clients()) {
        // The two leading placeholders; the seven flag values follow to fill the nine placeholders
        // of the insert.
        QVariantList params{c.codigo, c.nome};
        // One parameter per name in kClientFlags; a flag added to the list also needs one more
        // placeholder in the VALUES clause.
        for (int i = 0; i < kClientFlags.size(); ++i)
            params << db.toStorage(c.flags, FieldType::Boolean);
        // Column names are joined from kClientFlags so that the column order matches the parameter
        // order.
        db.exec("INSERT INTO cliente (codigo, nome, " + kClientFlags.join(", ") +
                    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                params);
    }
    // Every cheque gets status 'A' and a holder name built from its document, for example TITULAR
    // UDM-02.
    for (const ChequeRow& c : cheques())
        db.exec(
            "INSERT INTO cheque (documento, nome, codigo, valor, bom, status) VALUES (?, ?, ?, ?, ?, 'A')",
            {c.documento, "TITULAR " + c.documento, db.toStorage(c.codigo, FieldType::Integer),
             db.toStorage(c.valor, FieldType::Float), db.toStorage(c.bom, FieldType::Boolean)});
}

// The data module built in a working directory as the program builds it: that directory is the
// current one from before the module is made until it is freed.
class Module {
public:
    // Keeps the current directory first so that the destructor can put it back, then switches to
    // workDir before the module is created.
    explicit Module(const QString& workDir) : previous_(QDir::currentPath()) {
        // Throws before anything is created, so a failed switch leaves dm untouched.
        if (!QDir::setCurrent(workDir))
            throw std::runtime_error("no working directory " + workDir.toStdString());
        // Created only after the switch, because the module takes its working directory from the
        // directory current at this point.
        dm = new Tdm;
    }
    // Deletes the module first and only then restores the earlier directory, the reverse of the
    // constructor.
    ~Module() {
        delete dm;
        QDir::setCurrent(previous_);
    }
    // Copying is disabled because two copies would each delete dm and restore the directory.
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

private:
    // Current directory at construction, restored by the destructor.
    QString previous_;
};

// What DataModuleCreate raised: the kind of error ("" when none) and its text.
struct Outcome {
    // Either DbError, ConversionError or the empty text when the start succeeded.
    QString kind;
    // The error's own text, which the tests search for file names, quoted values and server
    // messages.
    QString text;
};

// Runs DataModuleCreate on the current dm and turns the two expected error types into an Outcome;
// any other exception is not caught and fails the test that called it.
Outcome startModule() {
    try {
        dm->DataModuleCreate();
        // An empty Outcome, so both kind and text are empty on success.
        return {};
    } catch (const tv::DbError& e) {
        return {"DbError", e.text()};
    } catch (const tv::ConversionError& e) {
        return {"ConversionError", e.text()};
    }
}

// The connection parts that are open now, in the order DataModuleCreate opens them.
QStringList openParts() {
    // Checked in start-up order, so a start that stops early yields a prefix such as slocal,
    // dblocal, tblpath.
    QStringList parts;
    if (dm->slocal.isOpen())
        parts << "slocal";
    if (dm->dblocal.isOpen())
        parts << "dblocal";
    // tblpath is reached through a pointer, unlike the other parts.
    if (dm->tblpath->isOpen())
        parts << "tblpath";
    if (dm->sessao.isOpen())
        parts << "sessao";
    if (dm->dbdados.isOpen())
        parts << "dbdados";
    return parts;
}

// The error text that opening the cheque table raises, or an empty text when it opens.
QString chequeTableError() {
    // Lets a test compare the later error of an unopened table with the start error without ending
    // the test.
    try {
        dm->tblcheque->open();
        return QString();
    } catch (const tv::DbError& e) {
        return e.text();
    }
}

// What the error boxes that were answered showed.
struct Boxes {
    // Number of modal windows answered; the tests expect exactly 1 to prove that an error is shown
    // once.
    int count = 0;
    // Object name of the modal, used to tell caixaerro from Tfrmalerta.
    QString name;
    // Left empty when the modal is not a QMessageBox.
    QString text;
};

// Answers the next modal window with ENTER, as the user does, after noting what it showed.
tv::test::ModalWatch answerBox(const std::shared_ptr<Boxes>& boxes, int timeoutMs = 10000) {
    // The callback captures the shared pointer by value, so the Boxes stays alive for as long as
    // the watch can still call it.
    return tv::test::whenModal(
        [boxes](QWidget* modal) {
            ++boxes->count;
            // Recorded for any modal window, while the text below is read only from message boxes.
            boxes->name = modal->objectName();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                boxes->text = box->text();
            // Return is sent last, so that the name and the text are read while the window is
            // still showing.
            tv::test::pressKey(modal, Qt::Key_Return);
        },
        timeoutMs);
}

// A port of this machine on which nothing listens.
int closedPort() {
    // Listening on port 0 lets the system choose a free local port.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port");
    const int port = server.serverPort();
    // Closing the server leaves the chosen port with nothing listening on it, which the
    // refused-connection test uses.
    server.close();
    return port;
}

} // namespace

// Test class; the private slots run in declaration order, between initTestCase and
// cleanupTestCase, with cleanup after each test.
class TestUdm : public QObject {
    Q_OBJECT

    QTemporaryDir templates_;
    // Paths of the two templates, the name of the server database, and the reason the server setup
    // failed (empty when it succeeded).
    QString sqliteTemplate_, pgTemplate_, pgName_, pgError_;

    // A fresh working directory on a backend, copied from the one made at the start: the SQLite
    // one with its own main database, the server one naming the shared server database.
    bool makeWorkDir(Backend backend, const QTemporaryDir& tmp, QString* workDir, QString* why) {
        *workDir = QFileInfo(tmp.path()).canonicalFilePath() + "/trabalho";
        // A server setup failure is returned as a reason, so the caller's QVERIFY2 fails the test
        // with that reason instead of skipping it.
        if (backend == Backend::Server && !pgError_.isEmpty()) {
            *why = pgError_;
            return false;
        }
        // workDir is already set before this point, even when a failure is returned.
        try {
            // The SQLite copy has its data directory reset to an absolute path inside the copy, so
            // it never reaches the template's database.
            if (backend == Backend::Local) {
                copyTree(sqliteTemplate_, *workDir);
                setPath(*workDir, {{"dados", *workDir + "/dados"}});
            } else {
                // Server copies are used as they are and all name the same pgName_ database.
                copyTree(pgTemplate_, *workDir);
            }
        } catch (const std::exception& e) {
            *why = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }

private slots:
    // Builds both templates once; every later test copies them, so a failure here fails all of
    // them.
    void initTestCase() {
        // The templates live under templates_, which is removed when the test object is destroyed.
        QVERIFY(templates_.isValid());
        sqliteTemplate_ = templates_.path() + "/sqlite";
        QCOMPARE(tv::test::runAdminTool(
                     {"demo", sqliteTemplate_, "--data-dir", tv::test::listsDir(), "--no-passwords"}),
                 0);
        // The template must have no temp entry, so that every copy starts with the private
        // directory missing.
        QVERIFY(!QFileInfo::exists(sqliteTemplate_ + "/temp"));
        {
            // This scope closes the seeding session and database before any test copies the
            // template files.
            tv::Session session("seed-local");
            tv::Database db(session, "banco");
            tv::test::configure(session, db, Backend::Local, sqliteTemplate_ + "/dados");
            db.open();
            seed(db);
        }
        // Guards the constant that the name-cutting and long-name rows depend on.
        QCOMPARE(kLongName.size(), 40);

        // The server database; a missing server fails the tests that need it, never skips them.
        try {
            pgTemplate_ = templates_.path() + "/postgres";
            // The process id keeps concurrent runs from sharing a database.
            pgName_ = "tvudm_" + QString::number(QCoreApplication::applicationPid());
            // Drops a database left behind by an earlier run with the same name.
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
            tv::test::makeServerWorkDir(pgTemplate_, pgName_, false);
            tv::Session session("seed-remote");
            tv::Database db(session, "banco");
            tv::test::configure(session, db, Backend::Server, pgName_);
            db.open();
            seed(db);
        } catch (const std::exception& e) {
            pgError_ = QString::fromUtf8(e.what());
        }
    }

    void cleanupTestCase() {
        // Drops the database only when the server setup succeeded.
        if (!pgName_.isEmpty() && pgError_.isEmpty())
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
    }

    void cleanup() {
        // A box left open, or a module left alive, would carry over into the next test.
        QVERIFY(!tv::test::openModal());
        QVERIFY(dm == nullptr);
    }

    // ---- start-up ----

    void localModeOpensTheMainDatabase_data() {
        // Value stored in the local setting; rows use 1 and 7 to show that any non-zero value
        // selects local mode.
        QTest::addColumn<QVariant>("local");
        // %W is replaced with the working directory, which lets a row give an absolute or a
        // relative data directory.
        QTest::addColumn<QString>("dados");
        // Server fields that would fail at once if anything read them.
        const QVariantMap garbage{{"ipserver", "999.1.1.1"}, {"hostserver", "ninguem.invalid"},
                                  {"portabanco", "abc"},     {"user", "ninguem"},
                                  {"pw", "errada"},          {"banco", "mw58-r"}};
        // The garbage map would fail at once if local mode read it, so a clean start proves that
        // it is ignored.
        QTest::addColumn<QVariantMap>("server");
        QTest::newRow("absolute directory") << QVariant(1) << "%W/dados" << garbage;
        QTest::newRow("directory relative to the working directory") << QVariant(1) << "dados" << garbage;
        QTest::newRow("server fields empty")
            << QVariant(1) << "%W/dados" << QVariantMap{{"ipserver", ""}, {"portabanco", ""}};
        QTest::newRow("any non-zero value is true") << QVariant(7) << "%W/dados" << garbage;
    }
    void localModeOpensTheMainDatabase() {
        QFETCH(QVariant, local);
        QFETCH(QString, dados);
        QFETCH(QVariantMap, server);
        QTemporaryDir tmp;
        QString work, why;
        // All rows use the SQLite copy, because local mode opens a database file.
        QVERIFY2(makeWorkDir(Backend::Local, tmp, &work, &why), qPrintable(why));
        QVariantMap settings = server;
        settings.insert("local", local);
        // With dados as the relative path, the database resolves under the working directory that
        // Module makes current.
        settings.insert("dados", QString(dados).replace("%W", work));
        setPath(work, settings);
        // A mark that only this main database carries.
        execOnSqliteFile(work + "/dados/banco.db", "UPDATE sistema SET fantasia = ?", {"LOJA DE " + work});

        // The working directory becomes current here, before the module exists.
        Module module(work);
        const Outcome out = startModule();
        // The text is compared before the kind so that a failure shows the error message.
        QCOMPARE(out.text, QString());
        QCOMPARE(out.kind, QString());
        QCOMPARE(openParts(), QStringList({"slocal", "dblocal", "tblpath", "sessao", "dbdados"}));
        // The session must be local even when the server fields hold values.
        QVERIFY(dm->sessao.type == tv::SessionType::Local);
        // Canonical paths make the relative and absolute rows compare equal with the copy's
        // database.
        QCOMPARE(QFileInfo(dm->dbdados.filePath()).canonicalFilePath(),
                 QFileInfo(work + "/dados/banco.db").canonicalFilePath());

        // Nothing else is open until something needs it.
        for (tv::Table* t : {dm->tblcheque.get(), dm->tblcli.get(), dm->tblbancos.get(), dm->tblcidades.get(),
                             dm->tblconfigsenhas.get()})
            QVERIFY2(!t->isOpen(), qPrintable(t->tableName()));
        // The start leaves these queries closed as well.
        for (tv::Query* q : {&dm->qrpath, &dm->qrsistema, &dm->qru, &dm->qrsoma})
            QVERIFY(!q->isOpen());
        QCOMPARE(dm->pesquisa_cli, false);

        dm->qrsistema.open();
        // The path in the mark proves that this copy's database was opened and not the template's.
        QCOMPARE(dm->qrsistema.value("fantasia").toString(), "LOJA DE " + work);
        QCOMPARE(chequeTableError(), QString());
        // The table must show every stored cheque, counted straight from the same database.
        QCOMPARE(dm->tblcheque->recordCount(),
                 dm->dbdados.selectValue("SELECT count(*) FROM cheque").toInt());
        QVERIFY(dm->tblcheque->recordCount() > 0);
    }

    void remoteModeConnectsToTheNamedDatabase_data() {
        QTest::addColumn<QVariant>("local");
        // %H is replaced with the test server's address.
        QTest::addColumn<QString>("ipserver");
        QTest::addColumn<QString>("hostserver");
        // %H: the test server's address.
        QTest::newRow("local null") << QVariant() << "%H"
                                    << "ninguem.invalid";
        // Rows show that null, zero and false in any letter case all select server mode.
        QTest::newRow("local false") << QVariant(0) << "%H"
                                     << "ninguem.invalid";
        QTest::newRow("local 'false'") << QVariant("false") << "%H"
                                       << "ninguem.invalid";
        QTest::newRow("local 'FALSE'") << QVariant("FALSE") << "%H"
                                       << "ninguem.invalid";
        QTest::newRow("local 'fAlSe'") << QVariant("fAlSe") << "%H"
                                       << "ninguem.invalid";
        // With ipserver empty the host name alone must reach the server.
        QTest::newRow("host name only") << QVariant(0) << ""
                                        << "%H";
    }
    void remoteModeConnectsToTheNamedDatabase() {
        QFETCH(QVariant, local);
        QFETCH(QString, ipserver);
        QFETCH(QString, hostserver);
        QTemporaryDir tmp;
        QString work, why;
        // Fails instead of skipping when the server setup failed.
        QVERIFY2(makeWorkDir(Backend::Server, tmp, &work, &why), qPrintable(why));
        const tv::test::PgServer pg = tv::test::pgServer();
        // The data directory points nowhere, so a successful start shows that server mode never
        // opens it.
        setPath(work, {{"local", local},
                       {"ipserver", ipserver.replace("%H", pg.host)},
                       {"hostserver", hostserver.replace("%H", pg.host)},
                       {"dados", work + "/nao/existe"}});

        Module module(work);
        const Outcome out = startModule();
        QCOMPARE(out.text, QString());
        QCOMPARE(out.kind, QString());
        QCOMPARE(openParts(), QStringList({"slocal", "dblocal", "tblpath", "sessao", "dbdados"}));
        QVERIFY(dm->sessao.type == tv::SessionType::Remote);
        // Port and user come from the settings that the admin tool wrote, which must match the
        // running test server.
        QCOMPARE(dm->sessao.remotePort, pg.port);
        QCOMPARE(dm->sessao.remoteUser, pg.user);
        QCOMPARE(dm->dbdados.remoteDatabase, pgName_);
        QVERIFY(&dm->dbdados.sqlDialect() == &tv::postgresDialect());
        // The connection must reach the seeded database and be logged in as the test user, not
        // just open.
        QCOMPARE(dm->dbdados.selectValue("SELECT current_database()").toString(), pgName_);
        QCOMPARE(dm->dbdados.selectValue("SELECT current_user").toString(), pg.user);
        QCOMPARE(chequeTableError(), QString());
        // UDM-02 was seeded by initTestCase, so finding it shows that the shared database is read.
        QVERIFY(dm->tblcheque->locate("documento", "UDM-02"));
    }

    void startStopsAtTheFailingStep_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QString>("kind");
        // The needle must occur in the error text after %W is replaced.
        QTest::addColumn<QString>("needle"); // %W: the working directory
        // Parts expected open after the failure, in openParts order.
        QTest::addColumn<QStringList>("opened");
        // The settings database and table opened, but the session did not.
        const QStringList settingsOpen{"slocal", "dblocal", "tblpath"};
        // An unreadable port fails as a conversion before any connection is made, and the error
        // quotes the value.
        QTest::newRow("port abc") << ""
                                  << QVariantMap{{"local", 0},
                                                 {"ipserver", "127.0.0.1"},
                                                 {"portabanco", "abc"}}
                                  << "ConversionError"
                                  << "'abc'" << settingsOpen;
        // A port with a space inside is refused as a whole and not read as 54.
        QTest::newRow("port with a space inside")
            << "" << QVariantMap{{"local", QVariant()}, {"ipserver", "127.0.0.1"}, {"portabanco", "54 32"}}
            << "ConversionError"
            << "'54 32'" << settingsOpen;
        // Said as what it is, not as the empty port that an empty record would give.
        QTest::newRow("empty settings table") << "empty path" << QVariantMap{} << "DbError"
                                              << "\"path\" de %W/dblocal.db" << settingsOpen;
        // The session opens, but the data directory does not exist.
        QTest::newRow("data directory missing")
            << "" << QVariantMap{{"local", 1}, {"dados", "%W/naoexiste"}} << "DbError"
            << "%W/naoexiste" << QStringList{"slocal", "dblocal", "tblpath", "sessao"};
        // The directory exists but holds no banco.db, so the error names the database file.
        QTest::newRow("data directory without the database")
            << "empty data directory" << QVariantMap{{"local", 1}, {"dados", "%W/vazio"}} << "DbError"
            << "banco.db" << QStringList{"slocal", "dblocal", "tblpath", "sessao"};
        // Without the settings file only slocal opens.
        QTest::newRow("settings database missing") << "no dblocal" << QVariantMap{} << "DbError"
                                                   << "%W/dblocal.db" << QStringList{"slocal"};
        // The file opens but its table is gone, so dblocal is open and tblpath is not.
        QTest::newRow("settings table missing") << "no path table" << QVariantMap{} << "DbError"
                                                << "path" << QStringList{"slocal", "dblocal"};
    }
    void startStopsAtTheFailingStep() {
        QFETCH(QString, change);
        QFETCH(QVariantMap, settings);
        QFETCH(QString, kind);
        QFETCH(QString, needle);
        QFETCH(QStringList, opened);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(Backend::Local, tmp, &work, &why), qPrintable(why));
        // Only string values carry %W; the integer and null settings are left as they are.
        for (auto it = settings.begin(); it != settings.end(); ++it)
            if (it.value().typeId() == QMetaType::QString)
                it.value() = it.value().toString().replace("%W", work);
        setPath(work, settings);
        // Each change breaks one step on top of the settings written above.
        if (change == "empty path")
            execOnSqliteFile(work + "/dblocal.db", "DELETE FROM path");
        else if (change == "empty data directory")
            QVERIFY(QDir().mkpath(work + "/vazio"));
        else if (change == "no dblocal")
            QVERIFY(QFile::remove(work + "/dblocal.db"));
        else if (change == "no path table")
            execOnSqliteFile(work + "/dblocal.db", "DROP TABLE path");

        Module module(work);
        const Outcome out = startModule();
        QCOMPARE(out.kind, kind);
        // needle.replace also changes the fetched copy, which is fine because it is used only
        // here.
        QVERIFY2(out.text.contains(needle.replace("%W", work)), qPrintable(out.text));
        QCOMPARE(openParts(), opened);
        // The private directory is made first, so it exists whatever step failed.
        QVERIFY(QFileInfo(work + "/temp").isDir()); // made before anything can fail

        // The module stays usable as an object; each later use of what did not open raises its
        // own error.
        const QString later = chequeTableError();
        // A later open of the cheque table raises an error of its own that names banco, not a copy
        // of the start error.
        QVERIFY2(later.contains("banco"), qPrintable(later));
        QVERIFY(later != out.text);
        QVERIFY(!dm->tblcheque->isOpen());
    }

    void remoteStartFailsWithTheServersReason_data() {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<QStringList>("needles"); // %D: the database, %U: the user, %P: the port
        // A refused password must name the quoted database and the user.
        QTest::newRow("password refused")
            << QVariantMap{{"pw", "senha-errada"}} << QStringList{"\"%D\"", "%U"};
        // A missing database is named in quotes.
        QTest::newRow("no database of that name")
            << QVariantMap{{"banco", "udm_nao_existe"}} << QStringList{"\"udm_nao_existe\""};
        // %P becomes a port with nothing listening, so the error must show the address and that
        // port.
        QTest::newRow("nothing listens on the port")
            << QVariantMap{{"ipserver", "127.0.0.1"}, {"portabanco", "%P"}} << QStringList{"127.0.0.1:%P"};
    }
    void remoteStartFailsWithTheServersReason() {
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, needles);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(Backend::Server, tmp, &work, &why), qPrintable(why));
        const tv::test::PgServer pg = tv::test::pgServer();
        // Chosen whatever the row, because fill replaces %P in both settings and needles.
        const QString port = QString::number(closedPort());
        // Takes the string by value and returns the replaced copy, so the row's data stays
        // unchanged.
        const auto fill = [&](QString s) {
            return s.replace("%D", pgName_).replace("%U", pg.user).replace("%P", port);
        };
        for (auto it = settings.begin(); it != settings.end(); ++it)
            it.value() = fill(it.value().toString());
        setPath(work, settings);

        Module module(work);
        // The clock covers only DataModuleCreate, so the 5000 ms limit bounds how long the failed
        // connection takes.
        QElapsedTimer clock;
        clock.start();
        const Outcome out = startModule();
        QVERIFY2(clock.elapsed() < 5000, "the failed connection took too long");
        QCOMPARE(out.kind, QString("DbError"));
        for (const QString& needle : needles)
            QVERIFY2(out.text.contains(fill(needle)), qPrintable(out.text));
        // The session opens, but the server database does not.
        QCOMPARE(openParts(), QStringList({"slocal", "dblocal", "tblpath", "sessao"}));
        const QString later = chequeTableError();
        // The later error must be non-empty and must differ from the start error.
        QVERIFY2(!later.isEmpty() && later != out.text, qPrintable(later));
    }

    void privateDirectoryIsMadeOrReused_data() {
        // Missing, a directory holding a file, or a plain file named temp.
        QTest::addColumn<QString>("before"); // what "temp" is before the start
        QTest::newRow("missing") << "missing";
        QTest::newRow("directory with a file") << "directory";
        QTest::newRow("a file of that name") << "file";
    }
    void privateDirectoryIsMadeOrReused() {
        QFETCH(QString, before);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(Backend::Local, tmp, &work, &why), qPrintable(why));
        const QString temp = work + "/temp";
        // For a directory the file inside it is kept; for a plain file, temp is itself the kept
        // file.
        const QString kept = before == "directory" ? temp + "/sessao.tmp" : temp;
        if (before != "missing") {
            // The || means the directory is made only in the directory row; in the file row temp
            // is written as a file.
            QVERIFY(before == "file" || QDir().mkpath(temp));
            QFile f(kept);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("guardado");
        }

        Module module(work);
        const Outcome out = startModule();
        // A private directory that cannot be made is not an error of the start.
        QCOMPARE(out.text, QString());
        // Both parts are given the same path even when temp is a file and not a directory.
        QCOMPARE(dm->slocal.privateDir, temp);
        QCOMPARE(dm->sessao.privateDir, temp);
        // A file named temp is neither removed nor replaced by a directory.
        if (before == "file") {
            QVERIFY(QFileInfo(temp).isFile());
        } else {
            QVERIFY(QFileInfo(temp).isDir());
        }
        // Existing content must survive the start, whether it is a file inside temp or temp
        // itself.
        if (before != "missing") {
            QFile f(kept);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("guardado"));
        }
    }

    // Two copies with different marks show which directory the module uses when the current
    // directory changes after it was made.
    void workingDirectoryIsTheCurrentDirectory() {
        QTemporaryDir tmpA, tmpB;
        QString a, b, why;
        QVERIFY2(makeWorkDir(Backend::Local, tmpA, &a, &why), qPrintable(why));
        QVERIFY2(makeWorkDir(Backend::Local, tmpB, &b, &why), qPrintable(why));
        // Each directory names its own main database by a relative path.
        setPath(a, {{"dados", "dados"}});
        setPath(b, {{"dados", "dados"}});
        execOnSqliteFile(a + "/dados/banco.db", "UPDATE sistema SET fantasia = 'LOJA A'");
        execOnSqliteFile(b + "/dados/banco.db", "UPDATE sistema SET fantasia = 'LOJA B'");
        // The start must not make a temp entry beside the program's executable, so its state
        // before the start is recorded.
        const QString besideProgram = QCoreApplication::applicationDirPath() + "/temp";
        const bool besideBefore = QFileInfo::exists(besideProgram);

        Module module(b);
        // Switches away after the module was made and before it starts; the module must still use
        // b.
        QDir::setCurrent(a); // only the directory current when the module was made counts
        const Outcome out = startModule();
        QCOMPARE(out.text, QString());
        QCOMPARE(QFileInfo(dm->workingDir()).canonicalFilePath(), QFileInfo(b).canonicalFilePath());
        QVERIFY(QFileInfo(b + "/temp").isDir());
        // Nothing is made in a, although a is current during the start.
        QVERIFY(!QFileInfo::exists(a + "/temp"));
        // Compares with the earlier state, since a temp beside the program may have existed
        // before.
        QCOMPARE(QFileInfo::exists(besideProgram), besideBefore);
        QCOMPARE(QFileInfo(dm->dblocal.filePath()).canonicalFilePath(),
                 QFileInfo(b + "/dblocal.db").canonicalFilePath());
        dm->qrsistema.open();
        QCOMPARE(dm->qrsistema.value("fantasia").toString(), QString("LOJA B"));
    }

    // A working directory made by the admin tool and then moved, or copied (a backup put back, a
    // second workstation), works on the main database and the client documents inside it.
    void aCopiedWorkingDirectoryUsesItsOwnData_data() {
        QTest::addColumn<bool>("keepOriginal");
        QTest::newRow("moved, the original gone") << false;
        QTest::newRow("copied, the original kept") << true;
    }
    void aCopiedWorkingDirectoryUsesItsOwnData() {
        QFETCH(bool, keepOriginal);
        QTemporaryDir tmp;
        const QString root = QFileInfo(tmp.path()).canonicalFilePath();
        // The copy lies at a different depth, so any path that still pointed to the original would
        // miss it.
        const QString original = root + "/loja", copy = root + "/copia/loja";
        // A fresh admin-tool directory, not a template copy, so the paths written by the admin
        // tool are the ones tested.
        QCOMPARE(
            tv::test::runAdminTool({"demo", original, "--data-dir", tv::test::listsDir(), "--no-passwords"}),
            0);
        copyTree(original, copy);
        // In the moved row the original path no longer exists, so any use of it fails.
        if (!keepOriginal)
            QVERIFY(QDir().rename(original, root + "/antiga"));
        // Marks that only the copy carries.
        execOnSqliteFile(copy + "/dados/banco.db", "UPDATE sistema SET fantasia = 'LOJA DA COPIA'");
        {
            // Overwrites a document inside the copy's data folder, so reading the copy's text back
            // proves where it came from.
            QFile document(copy + "/dados/dados/documentos/obscli_1.txt");
            QVERIFY(document.open(QIODevice::WriteOnly | QIODevice::Truncate));
            document.write("DOCUMENTO DA COPIA");
        }

        // Started in the copy, so the copy's settings and database are used.
        Module module(copy);
        const Outcome out = startModule();
        QCOMPARE(out.text, QString());
        QCOMPARE(QFileInfo(dm->dbdados.filePath()).canonicalFilePath(),
                 QFileInfo(copy + "/dados/banco.db").canonicalFilePath());
        dm->qrsistema.open();
        QCOMPARE(dm->qrsistema.value("fantasia").toString(), QString("LOJA DA COPIA"));
        // Local mode copies the client documents from the copy's data folder too.
        QVERIFY(::trazdocumento("obscli_1.txt", kPastaDocumentos));
        // The fetched file must hold the copy's text, not the original's.
        QFile fetched(copiatemporaria("obscli_1.txt"));
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), QByteArray("DOCUMENTO DA COPIA"));
    }

    // ---- a local data folder on a network share ----

    void localDataFolderOnANetworkShareIsRefused_data() {
        QTest::addColumn<Backend>("backend");
        // Type number that the overridden file-system query returns for the data folder.
        QTest::addColumn<quint64>("statfsType");
        // Mount type returned with it; the fuseblk row shares its type number with the sshfs row,
        // so only this value tells them apart.
        QTest::addColumn<QString>("mountType");
        QTest::addColumn<QString>("share"); // empty: the folder is not a share and the start goes on
        // Each share row expects its share name in parentheses in the error text.
        QTest::newRow("NFS") << Backend::Local << quint64(0x6969) << "nfs4"
                             << "NFS";
        QTest::newRow("SMB") << Backend::Local << quint64(0x517B) << "smbfs"
                             << "SMB";
        QTest::newRow("CIFS") << Backend::Local << quint64(0xFF534D42) << "cifs"
                              << "CIFS";
        QTest::newRow("SMB2") << Backend::Local << quint64(0xFE534D42) << "smb3"
                              << "SMB2";
        QTest::newRow("sshfs") << Backend::Local << quint64(0x65735546) << "fuse.sshfs"
                               << "FUSE sshfs";
        // A FUSE mount that is not sshfs is accepted.
        QTest::newRow("disk-backed FUSE") << Backend::Local << quint64(0x65735546) << "fuseblk" << QString();
        QTest::newRow("ext4") << Backend::Local << quint64(0xEF53) << "ext4" << QString();
        // The server mode keeps no database in the folder.
        QTest::newRow("server mode") << Backend::Server << quint64(0x6969) << "nfs4" << QString();
    }
    // Replaces what the file-system query reports for the data folder, so network shares can be
    // tested on a local disk.
    void localDataFolderOnANetworkShareIsRefused() {
        QFETCH(Backend, backend);
        QFETCH(quint64, statfsType);
        QFETCH(QString, mountType);
        QFETCH(QString, share);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        // Makes sure the folder exists on both backends, since the server copy may have none.
        QVERIFY(QDir().mkpath(work + "/dados"));
        setPath(work, {{"dados", work + "/dados"}});
        // The destructor clears the overrides even when a QCOMPARE returns early, so no later test
        // sees a fake share.
        struct Overrides {
            ~Overrides() { tv::clearFileSystemOverrides(); }
        } overrides;
        tv::overrideFileSystem(work + "/dados", {statfsType, mountType});

        Module module(work);
        const Outcome out = startModule();
        // Accepted rows must start fully, with every part open.
        if (share.isEmpty()) {
            QCOMPARE(out.text, QString());
            QCOMPARE(openParts(), QStringList({"slocal", "dblocal", "tblpath", "sessao", "dbdados"}));
            return;
        }
        QCOMPARE(out.kind, QString("DbError"));
        // The error names the folder, the share type and the server mode.
        for (const QString& needle : {work + "/dados", "(" + share + ")", QString("modo servidor")})
            QVERIFY2(out.text.contains(needle), qPrintable(out.text));
        // Refused before the file is touched.
        QCOMPARE(openParts(), QStringList({"slocal", "dblocal", "tblpath", "sessao"}));
        // No write-ahead log file next to banco.db shows that the database file was not opened.
        QVERIFY(!QFileInfo::exists(work + "/dados/banco.db-wal"));

        // The program's start says it once, in the system's box, and does not go on.
        auto boxes = std::make_shared<Boxes>();
        tv::test::ModalWatch watch = answerBox(boxes);
        // executaInicio returns false when the start fails.
        QCOMPARE(executaInicio([] { dm->DataModuleCreate(); }), false);
        // Exactly one box was seen and answered.
        QVERIFY(watch->seen && !watch->leftOpen);
        QCOMPARE(boxes->count, 1);
        QCOMPARE(boxes->name, QString("Tfrmalerta"));
        // The box shows the same text that startModule caught.
        QCOMPARE(watch->text, out.text);
        QVERIFY(!dm->dbdados.isOpen());
    }

    // ---- how errors reach the user ----

    void startErrorIsShownOnceAndLaterUsesShowTheirOwn() {
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(Backend::Local, tmp, &work, &why), qPrintable(why));
        // A non-numeric port in server mode fails the start with a conversion error after tblpath.
        setPath(work, {{"local", 0}, {"ipserver", "127.0.0.1"}, {"portabanco", "abc"}});

        Module module(work);
        auto boxes = std::make_shared<Boxes>();
        tv::test::ModalWatch watch = answerBox(boxes);
        // executa returns false and shows the error in the caixaerro box.
        QCOMPARE(executa([] { dm->DataModuleCreate(); }), false);
        QVERIFY(watch->seen);
        QVERIFY(!watch->leftOpen);
        QCOMPARE(boxes->name, QString("caixaerro"));
        QVERIFY2(boxes->text.contains("'abc'"), qPrintable(boxes->text));
        QVERIFY(!tv::test::openModal());
        QCOMPARE(boxes->count, 1);
        // The module survives a failed start.
        QVERIFY(dm != nullptr);
        QCOMPARE(openParts(), QStringList({"slocal", "dblocal", "tblpath"}));

        auto later = std::make_shared<Boxes>();
        // Replacing watch arms a new watch that records into later, while boxes keeps the first
        // count.
        watch = answerBox(later);
        QCOMPARE(executa([] { dm->tblcheque->open(); }), false);
        QVERIFY(watch->seen);
        QCOMPARE(later->name, QString("caixaerro"));
        // The second box's text equals the error that the same open raises again.
        QCOMPARE(later->text, chequeTableError());
        // The first watch was not called again.
        QCOMPARE(boxes->count, 1);
    }

    // One row for each exception kind the event loop may receive, with the text the error box must
    // show.
    void errorOfAnEventHandlerGoesToTheErrorBox_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("database error") << "DbError"
                                        << "Registro travado por outro usuário";
        QTest::newRow("conversion error") << "ConversionError"
                                          << "'12,3,4' não é um valor válido";
        QTest::newRow("standard exception") << "runtime_error"
                                            << "falha ao gravar o arquivo";
        // A thrown int carries no text, so the box shows a fixed text.
        QTest::newRow("anything else") << "int"
                                       << "Erro desconhecido";
    }
    void errorOfAnEventHandlerGoesToTheErrorBox() {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        auto boxes = std::make_shared<Boxes>();
        tv::test::ModalWatch watch = answerBox(boxes);
        // Thrown from a timer callback, so the exception leaves an event handler and not a direct
        // call.
        QTimer::singleShot(1, qApp, [kind, shown] {
            if (kind == "DbError")
                throw tv::DbError(shown);
            if (kind == "ConversionError")
                throw tv::ConversionError(shown);
            if (kind == "runtime_error")
                throw std::runtime_error(shown.toStdString());
            throw 42;
        });
        // QTRY_VERIFY runs the event loop until the timer has fired and the box was answered.
        QTRY_VERIFY(watch->seen);
        QTRY_VERIFY(!tv::test::openModal());
        QVERIFY(!watch->leftOpen);
        QCOMPARE(boxes->name, QString("caixaerro"));
        QCOMPARE(boxes->text, shown);

        // The program goes on: the next event is handled as usual and shows nothing.
        bool ran = false;
        // A second event must run as usual and show no box.
        QTimer::singleShot(1, qApp, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
        // Still one box, so the second event showed nothing.
        QCOMPARE(boxes->count, 1);
    }

    // ---- display rules ----

    void valueAndStatusTexts_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("bom");
        // Each row runs on both backends, named by backendName.
        for (Backend b : tv::test::kBackends) {
            // Values are right-aligned to 14 characters with a dot between thousands and a decimal
            // comma, for example 1234.5 becomes "      1.234,50".
            QTest::addRow("%s null value, null status", backendName(b)) << b << "UDM-01"
                                                                        << "          0,00"
                                                                        << "OK";
            QTest::addRow("%s returned", backendName(b)) << b << "UDM-02"
                                                         << "      1.234,50"
                                                         << "DEVOLVIDO";
            QTest::addRow("%s good", backendName(b)) << b << "UDM-03"
                                                     << "  1.000.000,00"
                                                     << "OK";
            // A null value shows as 0,00 whatever the status.
            QTest::addRow("%s null value, returned", backendName(b)) << b << "UDM-04"
                                                                     << "          0,00"
                                                                     << "DEVOLVIDO";
            // -37.1 becomes "        -37,10", with the sign next to the digits.
            QTest::addRow("%s negative, null status", backendName(b)) << b << "UDM-05"
                                                                      << "        -37,10"
                                                                      << "OK";
        }
    }
    void valueAndStatusTexts() {
        QFETCH(Backend, backend);
        QFETCH(QString, documento);
        QFETCH(QString, valor);
        QFETCH(QString, bom);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        Module module(work);
        QCOMPARE(startModule().text, QString());
        tv::Table& t = *dm->tblcheque;
        t.open();
        QVERIFY(t.locate("documento", documento));
        QCOMPARE(t.field("valor").text(), valor);
        QCOMPARE(t.field("bom").text(), bom);
        // The grid reads the same texts.
        QCOMPARE(t.textAt(t.recNo() - 1, t.field("valor").index()), valor);
        QCOMPARE(t.textAt(t.recNo() - 1, t.field("bom").index()), bom);
        // The list total reads the value back from its text.
        QCOMPARE(formatavalor(textovalor(t.field("valor").text())), valor);
    }

    void responsibleClientName_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("documento");
        // How the client table component stands when the name is read: closed, open, filtered,
        // closed again or renamed.
        QTest::addColumn<QString>("clients"); // how the client table stands
        QTest::addColumn<QString>("expected");
        // The name is read from the client register itself, however its table component stands.
        for (Backend b : tv::test::kBackends) {
            QTest::addRow("%s client table closed", backendName(b)) << b << "UDM-02"
                                                                    << "closed"
                                                                    << "ANA";
            // The 40-character name is cut to its first 20 characters, ESTABELECIMENTOS COM.
            QTest::addRow("%s long name cut to 20", backendName(b)) << b << "UDM-01"
                                                                    << "open" << kLongName.left(20);
            QTest::addRow("%s short name", backendName(b)) << b << "UDM-02"
                                                           << "open"
                                                           << "ANA";
            // UDM-03 has code 999, which matches no client, so the name is empty.
            QTest::addRow("%s code of no client", backendName(b)) << b << "UDM-03"
                                                                  << "open"
                                                                  << "";
            QTest::addRow("%s no code", backendName(b)) << b << "UDM-04"
                                                        << "open"
                                                        << "";
            // Filtered to client 9002, the table still yields client 9001's name for UDM-01.
            QTest::addRow("%s client filtered out", backendName(b)) << b << "UDM-01"
                                                                    << "filtered" << kLongName.left(20);
            // Read once while the table is open and then after it closes, and both reads must give
            // the same name.
            QTest::addRow("%s client table closed again", backendName(b))
                << b << "UDM-01"
                << "closed again" << kLongName.left(20);
            // The name is read after the client is renamed, so the change must show.
            QTest::addRow("%s client renamed", backendName(b)) << b << "UDM-06"
                                                               << "renamed"
                                                               << "NOME NOVO";
        }
    }
    void responsibleClientName() {
        QFETCH(Backend, backend);
        QFETCH(QString, documento);
        QFETCH(QString, clients);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        Module module(work);
        QCOMPARE(startModule().text, QString());
        tv::Table& t = *dm->tblcheque;
        tv::Table& cli = *dm->tblcli;
        t.open();
        QVERIFY(t.locate("documento", documento));
        const tv::Field& nomecli = t.field("nomecli");
        // In the closed row the client table is never opened.
        if (clients != "closed") {
            cli.open();
            // Only client 9002 is visible through the component, while UDM-01 needs client 9001.
            if (clients == "filtered")
                cli.setView("", "codigo = 9002", true);
            if (clients == "closed again") {
                // Reads the name while the table is open, before closing it.
                QCOMPARE(nomecli.text(), kLongName.left(20));
                cli.close();
            }
            if (clients == "renamed") {
                // Reads the old name first, then renames client 9003 and posts the change.
                QCOMPARE(nomecli.text(), QString("SEM MARCAS"));
                QVERIFY(cli.locate("codigo", 9003));
                cli.edit();
                cli.field("nome").setValue("NOME NOVO");
                cli.post();
            }
        }
        QCOMPARE(nomecli.text(), expected);
        // The grid must show the same text as the field.
        QCOMPARE(t.textAt(t.recNo() - 1, nomecli.index()), expected);
        // Reading the name neither opens the client table nor leaves it open.
        QCOMPARE(cli.isOpen(), clients != "closed" && clients != "closed again"); // nothing opens it
    }

    void clientBooleanFieldsShowTheDefaultText_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("expected");
        for (Backend b : tv::test::kBackends) {
            // Every Boolean client field shows True, False or an empty text for null.
            QTest::addRow("%s true", backendName(b)) << b << 9001 << "True";
            QTest::addRow("%s false", backendName(b)) << b << 9002 << "False";
            QTest::addRow("%s null", backendName(b)) << b << 9003 << "";
        }
    }
    void clientBooleanFieldsShowTheDefaultText() {
        QFETCH(Backend, backend);
        QFETCH(int, codigo);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        Module module(work);
        QCOMPARE(startModule().text, QString());
        tv::Table& cli = *dm->tblcli;
        cli.open();
        QVERIFY(cli.locate("codigo", codigo));
        QStringList booleans;
        // Goes through every field, so a Boolean column not in kClientFlags makes the final
        // comparison fail.
        for (int i = 0; i < cli.fieldCount(); ++i) {
            const tv::Field& f = cli.fieldAt(i);
            if (f.type() != tv::FieldType::Boolean)
                continue;
            booleans << f.name().toLower();
            QCOMPARE(f.text(), expected);
            QCOMPARE(cli.textAt(cli.recNo() - 1, i), expected);
            // The shown text must read back as the same Boolean, with an empty text reading as
            // false.
            QCOMPARE(textobool(f.text()), expected == "True");
        }
        // Lower-cased, because the backends may report field names in a different case.
        QCOMPARE(booleans, kClientFlags);
    }

    void sumTotalText_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("expected");
        for (Backend b : tv::test::kBackends) {
            // 'NENHUM' matches no cheque, so the sum is null and must show as 0,00.
            QTest::addRow("%s no cheque", backendName(b)) << b << "'NENHUM'"
                                                          << "          0,00";
            // Null values add nothing, so the sum is again 0,00.
            QTest::addRow("%s only null values", backendName(b)) << b << "'UDM-01', 'UDM-04'"
                                                                 << "          0,00";
            // 1234.5 and -37.1 give 1197.4, while UDM-01's null value is left out.
            QTest::addRow("%s values and a null", backendName(b)) << b << "'UDM-01', 'UDM-02', 'UDM-05'"
                                                                  << "      1.197,40";
        }
    }
    void sumTotalText() {
        QFETCH(Backend, backend);
        QFETCH(QString, documents);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        Module module(work);
        QCOMPARE(startModule().text, QString());
        // documents is already a quoted SQL list and is put straight into the IN clause.
        dm->qrsoma.setSql("select sum(valor) total from cheque where documento in (" + documents + ")");
        dm->qrsoma.open();
        // The total uses the same 14-character money text as the cheque value field.
        QCOMPARE(dm->qrsoma.text("total"), expected);
    }
};

int main(int argc, char** argv) {
    // The program's own application object, since the event-handler error test expects the error
    // box that it shows.
    TarvolinApplication app(argc, argv);
    TestUdm test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_udm.moc"
