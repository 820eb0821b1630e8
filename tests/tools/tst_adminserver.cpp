#include "schema/tables.h"
#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using tv::test::AdminRun;
using tv::test::PgConnection;
using tv::test::runAdmin;

namespace {

QString describe(const AdminRun& run) {
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err);
}

QString dataFile(const QString& name) {
    return QDir(tv::test::listsDir()).absoluteFilePath(name);
}

// The tool creates the database; the test drops it whatever happens.
class DropAtEnd {
public:
    explicit DropAtEnd(QString name) : name_(std::move(name)) {}
    ~DropAtEnd() {
        try {
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        } catch (const std::exception&) {
            // The server is gone already; the failure has been reported.
        }
    }
    DropAtEnd(const DropAtEnd&) = delete;
    DropAtEnd& operator=(const DropAtEnd&) = delete;

private:
    QString name_;
};

QString scratchName() {
    return "tvadmin_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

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
    void refusesAnExistingServerDatabaseUnlessForced();
    void reportsAWrongPassword();

private:
    // Settings and database for one test; false (with the reason) when a step fails.
    bool makeServerWorkDir(const QString& dir, const QString& database, const QString& password,
                           QString& why);
    tv::test::PgServer pg_;
};

void TestAdminServer::initTestCase() {
    try {
        pg_ = tv::test::pgServer();
        tv::test::pgAdminExec("SELECT 1");
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

bool TestAdminServer::makeServerWorkDir(const QString& dir, const QString& database, const QString& password,
                                        QString& why) {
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
    for (const QStringList& args :
         {QStringList{"import-banks", dir.path(), dataFile("bancos.csv")},
          QStringList{"import-cities", dir.path(), dataFile("cidades.csv")},
          QStringList{"generate", dir.path(), "--clients", "50", "--cheques", "300"}}) {
        const AdminRun run = runAdmin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(args.join(' ') + "\n" + describe(run)));
    }
    const AdminRun user = runAdmin(
        {"user", dir.path(), "--code", "1", "--name", "SUPERVISOR", "--login", "sup", "--access", "180,181"},
        {{"TARVOLIN_USER_PASSWORD", "abc"}});
    QVERIFY2(user.exitCode == 0, qPrintable(describe(user)));

    PgConnection db(name);
    QSet<QString> tables, indexes;
    for (const auto& t : tv::schema::mainTables()) {
        tables << t.name;
        indexes << t.name + "_pkey";
        for (const auto& i : t.indexes)
            indexes << tv::schema::sqlIndexName(t, i);
    }
    QCOMPARE(
        column(db.rows("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'")),
        tables);
    QCOMPARE(column(db.rows("SELECT indexname FROM pg_indexes WHERE schemaname = 'public'")), indexes);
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
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque WHERE codigo IS NULL OR codigo NOT IN (SELECT codigo FROM "
                      "cliente)")
                 .toInt(),
             0);
    QCOMPARE(db.value("SELECT movimento FROM sistema").toInt(), 300);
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

void TestAdminServer::refusesAnExistingServerDatabaseUnlessForced() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    QVERIFY2(makeServerWorkDir(dir.path(), name, pg_.password, why), qPrintable(why));
    QVERIFY(runAdmin({"generate", dir.path(), "--cheques", "10"}).exitCode == 0);

    const AdminRun refused = runAdmin({"create", dir.path()});
    QVERIFY2(refused.exitCode == 1, qPrintable(describe(refused)));
    QVERIFY2(refused.err.contains(name) && refused.err.contains("already exists (use --force"),
             qPrintable(describe(refused)));
    QCOMPARE(PgConnection(name).value("SELECT COUNT(*) FROM cheque").toInt(), 10);

    const AdminRun forced = runAdmin({"create", dir.path(), "--force"});
    QVERIFY2(forced.exitCode == 0, qPrintable(describe(forced)));
    PgConnection db(name);
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque").toInt(), 0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM sistema").toInt(), 1);
}

void TestAdminServer::reportsAWrongPassword() {
    QTemporaryDir dir;
    const QString name = scratchName();
    DropAtEnd drop(name);
    QString why;
    QVERIFY(!makeServerWorkDir(dir.path(), name, pg_.password + "-wrong", why));
    QVERIFY2(why.startsWith("create: exit 1") && why.contains(pg_.host), qPrintable(why));
    QVERIFY2(!why.contains(pg_.password + "-wrong"), "the password was printed");
    PgConnection maintenance("postgres");
    QVERIFY(maintenance.value("SELECT 1 FROM pg_database WHERE datname = ?", {name}).isNull());
}

int runAdminServerTests(int argc, char** argv) {
    TestAdminServer t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_adminserver.moc"
