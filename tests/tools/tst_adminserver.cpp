/*
 * Drives the admin tool's server mode against a PostgreSQL server and checks the results by
 * querying the databases it makes. Most tests take a random database name, guard it with a
 * DropAtEnd that drops it on scope exit, and call makeServerWorkDir to run "settings" and then
 * "create" in a temporary directory. Each test then runs more tool commands through runAdmin and
 * inspects the database with PgConnection. initTestCase has to succeed first, because pg_ holds
 * the host, port, user and password that every later step reads.
 */
#include "platform/sqldialect.h"
#include "schema/tables.h"
#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using tv::test::AdminRun;
using tv::test::PgConnection;
using tv::test::runAdmin;

namespace {

// Packs exit code, stdout and stderr into one failure message; makeServerWorkDir prefixes it with
// the step name, so a failed create reads "create: exit 1...", the form reportsAWrongPassword
// checks for.
QString describe(const AdminRun& run) {
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err);
}

// Resolves a list file such as bancos.csv against the shared lists directory.
QString dataFile(const QString& name) {
    return QDir(tv::test::listsDir()).absoluteFilePath(name);
}

// The tool creates the database; the test drops it whatever happens.
class DropAtEnd {
public:
    explicit DropAtEnd(QString name) : name_(std::move(name)) {}
    ~DropAtEnd() {
        try {
            // IF EXISTS covers tests where the database was never created or was already
            // discarded; FORCE closes sessions still connected so the drop does not fail on them.
            // The name goes into the SQL unquoted, which works because scratchName yields only
            // letters, digits and an underscore.
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (const std::exception&) {
            // The server is gone already; the failure has been reported.
        }
    }
    // Not copyable, so one guard issues one drop.
    DropAtEnd(const DropAtEnd&) = delete;
    DropAtEnd& operator=(const DropAtEnd&) = delete;

private:
    QString name_;
};

QString scratchName() {
    // Id128 gives hex digits with no braces or dashes, so a name looks like "tvadmin_" followed by
    // 12 hex digits, and parallel runs get different databases.
    return "tvadmin_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when the file opened and every byte was written; WriteOnly truncates an existing
    // file.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Collects the first column of each row into a set, so comparisons ignore row order and
// duplicates.
QSet<QString> column(const QList<QVariantList>& rows) {
    QSet<QString> set;
    for (const QVariantList& r : rows)
        set << r.first().toString();
    return set;
}

} // namespace

// The server mode, against the PostgreSQL server that the test command starts. Without it these
// tests fail: server mode is half of what the tool is for.
class TestAdminServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createsAndFillsADatabaseOnTheServer();
    void aDemoOnTheServerDrawsTheNextClientCode();
    void refusesAnExistingServerDatabaseUnlessForced();
    void discardDropsOnlyAnUnusedDatabase();
    void reportsAWrongPassword();
    void importChecksTheWholeFileBeforeWriting_data();
    void importChecksTheWholeFileBeforeWriting();

private:
    // Settings and database for one test; false (with the reason) when a step fails.
    bool makeServerWorkDir(const QString& dir, const QString& database, const QString& password,
                           QString& why);
    tv::test::PgServer pg_;
};

void TestAdminServer::initTestCase() {
    try {
        // The SELECT 1 proves the admin connection works; a QFAIL here in initTestCase stops every
        // test in the class.
        pg_ = tv::test::pgServer();
        tv::test::pgAdminExec("SELECT 1");
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

bool TestAdminServer::makeServerWorkDir(const QString& dir, const QString& database, const QString& password,
                                        QString& why) {
    // The database password travels in TARVOLIN_DB_PASSWORD rather than on the command line;
    // settings only records the parameters, and the database is made by the create that follows.
    const AdminRun settings =
        runAdmin({"settings", dir, "--server", pg_.host, "--port", QString::number(pg_.port), "--user",
                  pg_.user, "--database", database},
                 {{"TARVOLIN_DB_PASSWORD", password}});
    if (settings.exitCode != 0) {
        why = "settings: " + describe(settings);
        return false;
    }
    const AdminRun create = runAdmin({"create", dir});
    if (create.exitCode != 0) {
        why = "create: " + describe(create);
        return false;
    }
    return true;
}

void TestAdminServer::createsAndFillsADatabaseOnTheServer() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    QVERIFY2(makeServerWorkDir(dir.path(), name, pg_.password, why), qPrintable(why));
    // Imports both lists and then generates data, stopping at the first failing command and naming
    // it in the message.
    for (const QStringList& args :
         {QStringList{"import-banks", dir.path(), dataFile("bancos.csv")},
          QStringList{"import-cities", dir.path(), dataFile("cidades.csv")},
          QStringList{"generate", dir.path(), "--clients", "50", "--cheques", "300"}}) {
        const AdminRun run = runAdmin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(args.join(' ') + "\n" + describe(run)));
    }
    // The user's password is passed through TARVOLIN_USER_PASSWORD; the access codes are a comma
    // list.
    const AdminRun user = runAdmin(
        {"user", dir.path(), "--code", "1", "--name", "SUPERVISOR", "--login", "sup", "--access", "180,181"},
        {{"TARVOLIN_USER_PASSWORD", "abc"}});
    QVERIFY2(user.exitCode == 0, qPrintable(describe(user)));

    PgConnection db(name);
    QSet<QString> tables, indexes;
    // Builds the expected names from the schema definition: every main table, its primary key
    // index (PostgreSQL's default name table_pkey), each plain and unique index, and one trigram
    // index per searched column.
    for (const auto& t : tv::schema::mainTables()) {
        tables << t.name;
        indexes << t.name + "_pkey";
        for (const auto& i : t.indexes)
            indexes << tv::schema::sqlIndexName(t, i);
        for (const auto& i : t.uniqueIndexes)
            indexes << tv::schema::sqlIndexName(t, i);
        for (const QString& c : t.wordColumns) // the search's trigram index of each searched field
            indexes << tv::wordIndexName(t.name) + "_" + c;
    }
    // Set equality means an extra table or index fails the test as surely as a missing one.
    QCOMPARE(
        column(db.rows("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'")),
        tables);
    QCOMPARE(column(db.rows("SELECT indexname FROM pg_indexes WHERE schemaname = 'public'")), indexes);
    // The database must be created with collation "C", ctype "C.UTF-8" and UTF8 encoding.
    QCOMPARE(
        db.rows(
            "SELECT datcollate, datctype, pg_encoding_to_char(encoding) FROM pg_database WHERE datname = ?",
            {name}),
        (QList<QVariantList>{{"C", "C.UTF-8", "UTF8"}}));

    QCOMPARE(db.value("SELECT COUNT(*) FROM banco").toLongLong(),
             tv::test::csvDataLines(dataFile("bancos.csv")));
    QCOMPARE(db.value("SELECT COUNT(*) FROM cidades").toLongLong(),
             tv::test::csvDataLines(dataFile("cidades.csv")));
    QCOMPARE(db.value("SELECT COUNT(*) FROM cliente").toInt(), 50);
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque").toInt(), 300);
    // Every generated cheque has to belong to a generated client.
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque WHERE codigo IS NULL OR codigo NOT IN (SELECT codigo FROM "
                      "cliente)")
                 .toInt(),
             0);
    QCOMPARE(db.value("SELECT movimento FROM sistema").toInt(), 300);
    // The login "sup" and password "abc" come back as "SUP" and "ABC", with one row per access
    // code, 180 and 181.
    QCOMPARE(
        db.rows("SELECT f.codenome, f.senha, a.acesso FROM funcion f JOIN acessos a ON a.codigo = f.codigo "
                "ORDER BY a.acesso"),
        (QList<QVariantList>{{"SUP", "ABC", 180}, {"SUP", "ABC", 181}}));
    // A client that the program appends draws the code after the generated ones.
    QCOMPARE(db.value("INSERT INTO cliente (nome) VALUES ('NOVO') RETURNING codigo").toInt(), 51);
    // Dates and Booleans are stored with their own types.
    QCOMPARE(
        db.value("SELECT COUNT(*) FROM cheque WHERE vencimento >= data AND (bom OR bom IS NULL OR NOT bom)")
            .toInt(),
        300);
}

// The demo gives its clients their codes; a client that the program appends then draws the code
// after them.
void TestAdminServer::aDemoOnTheServerDrawsTheNextClientCode() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    const AdminRun demo =
        runAdmin({"demo", QDir(dir.path()).filePath("trabalho"), "--no-passwords", "--server", pg_.host,
                  "--port", QString::number(pg_.port), "--user", pg_.user, "--database", name},
                 {{"TARVOLIN_DB_PASSWORD", pg_.password}});
    QVERIFY2(demo.exitCode == 0, qPrintable(describe(demo)));
    PgConnection db(name);
    // More than one client shows the demo generated clients, so the next code has something to
    // follow.
    const int last = db.value("SELECT MAX(codigo) FROM cliente").toInt();
    QVERIFY(last > 1);
    int drawn = 0;
    // The insert must succeed and draw exactly MAX(codigo) + 1, for example 51 after 50 demo
    // clients.
    QVERIFY_THROWS_NO_EXCEPTION(
        drawn = db.value("INSERT INTO cliente (nome) VALUES ('NOVO') RETURNING codigo").toInt());
    QCOMPARE(drawn, last + 1);
}

// What a given-up first start made is dropped; a database that anybody has entered data into is
// kept, whatever the caller asks.
void TestAdminServer::discardDropsOnlyAnUnusedDatabase() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    QVERIFY2(makeServerWorkDir(dir.path(), name, pg_.password, why), qPrintable(why));
    const AdminRun dropped = runAdmin({"discard", dir.path()});
    QVERIFY2(dropped.exitCode == 0, qPrintable(describe(dropped)));
    // Connecting to a discarded database has to throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, PgConnection{name});

    const AdminRun again = runAdmin({"create", dir.path()}); // dropped, so it can be made again
    QVERIFY2(again.exitCode == 0, qPrintable(describe(again)));
    // Ten generated cheques count as entered data, so the next discard must refuse.
    QVERIFY(runAdmin({"generate", dir.path(), "--cheques", "10"}).exitCode == 0);
    const AdminRun refused = runAdmin({"discard", dir.path()});
    QVERIFY2(refused.exitCode == 1 && refused.err.contains("holds data"), qPrintable(describe(refused)));
    // The refused discard left the data in place.
    QCOMPARE(PgConnection(name).value("SELECT COUNT(*) FROM cheque").toInt(), 10);
}

void TestAdminServer::refusesAnExistingServerDatabaseUnlessForced() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    QVERIFY2(makeServerWorkDir(dir.path(), name, pg_.password, why), qPrintable(why));
    QVERIFY(runAdmin({"generate", dir.path(), "--cheques", "10"}).exitCode == 0);

    // A second create on the same work directory must fail, name the database and point to
    // --force, without touching the ten cheques.
    const AdminRun refused = runAdmin({"create", dir.path()});
    QVERIFY2(refused.exitCode == 1, qPrintable(describe(refused)));
    QVERIFY2(refused.err.contains(name) && refused.err.contains("already exists (use --force"),
             qPrintable(describe(refused)));
    QCOMPARE(PgConnection(name).value("SELECT COUNT(*) FROM cheque").toInt(), 10);

    const AdminRun forced = runAdmin({"create", dir.path(), "--force"});
    QVERIFY2(forced.exitCode == 0, qPrintable(describe(forced)));
    // After --force the database is fresh: no cheques and a single sistema row.
    PgConnection db(name);
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque").toInt(), 0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM sistema").toInt(), 1);
}

void TestAdminServer::reportsAWrongPassword() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    // The settings step passes, so the failure comes from create, which must report the host but
    // never echo the wrong password.
    QVERIFY(!makeServerWorkDir(dir.path(), name, pg_.password + "-wrong", why));
    QVERIFY2(why.startsWith("create: exit 1") && why.contains(pg_.host), qPrintable(why));
    QVERIFY2(!why.contains(pg_.password + "-wrong"), "the password was printed");
    // The maintenance database "postgres" is used to confirm that no database of that name was
    // left behind.
    PgConnection maintenance("postgres");
    QVERIFY(maintenance.value("SELECT 1 FROM pg_database WHERE datname = ?", {name}).isNull());
}

void TestAdminServer::importChecksTheWholeFileBeforeWriting_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");           // empty: the file is taken
    QTest::addColumn<QList<QVariantList>>("after"); // the rows then, when the file is taken
    // A header with no rows is refused unless --allow-empty is given, as in the last row.
    QTest::newRow("only the header") << "import-cities" << QByteArray("id,uf,cidade\n")
                                     << "has no rows after its header" << QList<QVariantList>{};
    QTest::newRow("city code twice, the bad row last")
        << "import-cities" << QByteArray("id,uf,cidade\n3106200,MG,BELO HORIZONTE\n3106200,MG,CONTAGEM\n")
        << "line 3: city code 3106200 appears twice" << QList<QVariantList>{};
    QTest::newRow("NUL in a bank name")
        << "import-banks"
        << QByteArray("codigo,banco,pagina\n1,BANCO<NUL>X,\n").replace("<NUL>", QByteArray(1, '\0'))
        << "line 2: the control character U+0000" << QList<QVariantList>{};
    QTest::newRow("huge bank name") << "import-banks"
                                    << "codigo,banco,pagina\n1," + QByteArray(20 * 1024 * 1024, 'X') + ",\n"
                                    << "\"" + QString(40, 'X') + "...\" is longer than 44"
                                    << QList<QVariantList>{};
    QTest::newRow("Windows-1252 taken")
        << "import-cities"
        << QByteArray("id,uf,cidade\r\n3550308,SP,S\xC3O PAULO\r\n1500131,PA,A\xC7"
                      "A\xCD\r\n")
        << ""
        << QList<QVariantList>{{"1500131", "PA", QString("AÇAÍ")}, {"3550308", "SP", QString("SÃO PAULO")}};
    QTest::newRow("empty list taken when asked")
        << "import-banks --allow-empty" << QByteArray("codigo,banco,pagina\n") << "" << QList<QVariantList>{};
}

void TestAdminServer::importChecksTheWholeFileBeforeWriting() {
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QList<QVariantList>, after);
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    QVERIFY2(makeServerWorkDir(dir.path(), name, pg_.password, why), qPrintable(why));
    // Seeding both lists first makes "before" non-empty, so a table left untouched can be told
    // apart from one that was emptied.
    QVERIFY(writeFile(dir.filePath("bancos.csv"),
                      "codigo,banco,pagina\n1,BANCO DO BRASIL S.A.,https://bb.com.br\n237,BRADESCO S.A.,\n"));
    QVERIFY(writeFile(dir.filePath("cidades.csv"), "id,uf,cidade\n3170206,MG,UBERLANDIA\n"));
    for (const char* list : {"import-banks", "import-cities"}) {
        const AdminRun run = runAdmin(
            {list, dir.path(), dir.filePath(QString(list) == "import-banks" ? "bancos.csv" : "cidades.csv")});
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    }
    const QString select = command.startsWith("import-banks")
                               ? "SELECT codigo, banco, pagina FROM banco ORDER BY codigo"
                               : "SELECT id, uf, cidade FROM cidades ORDER BY id";
    const QList<QVariantList> before = PgConnection(name).rows(select);
    // Two seeded banks or one seeded city.
    QCOMPARE(before.size(), command.startsWith("import-banks") ? 2 : 1);

    QVERIFY(writeFile(dir.filePath("novo.csv"), content));
    // Splitting keeps any flag after the paths: "import-banks --allow-empty" becomes import-banks,
    // dir, novo.csv, --allow-empty.
    QStringList args = command.split(' ');
    args.insert(1, dir.path());
    args.insert(2, dir.filePath("novo.csv"));
    const AdminRun run = runAdmin(args);
    // An empty message means the file must be taken and the table must hold exactly the expected
    // rows.
    if (message.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run).left(2000)));
        QCOMPARE(PgConnection(name).rows(select), after);
    } else {
        // A refused file must fail with exit 1 and a short, specific error and leave the table as
        // it was; left(2000) keeps a failure report from printing megabytes.
        QVERIFY2(run.exitCode == 1 && run.err.contains(message) && run.err.size() < 400,
                 qPrintable(describe(run).left(2000)));
        QCOMPARE(PgConnection(name).rows(select), before);
    }
}

int runAdminServerTests(int argc, char** argv) {
    // QTest::qExec runs initTestCase and then the test slots, returning non-zero when any of them
    // fails.
    TestAdminServer t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_adminserver.moc"
