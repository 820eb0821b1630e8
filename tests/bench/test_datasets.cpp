// The bench's cached data sets, on SQLite and on PostgreSQL: one that an older build left (an
// older schema version, or copies of a cheque that an older generator made) is made current
// before anything is timed, so that the program's start it times runs no upgrade, and its
// best-index copy is made current with its indexes. A box that the program opens at its start
// fails the start with its text instead of waiting for a key.
#include "bench/benchserver.h"
#include "bench/datasets.h"
#include "bench/limitschema.h"
#include "bench/program.h"
#include "bench/rawclient.h"
#include "bench/statementlog.h"
#include "platform/sqldialect.h"
#include "schema/chequeidentity.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/common/testsupport.h"
#include "tools/maindatabase.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tv::bench;

namespace {

// An older build's data set: the version it is at and whether it holds a cheque twice.
struct OlderSet {
    int version = 0;
    bool copy = false;
};

// What the steps after each version add that a test takes out again: the word index of the
// client search (version 6) and the agenda's and the identity's indexes (version 4).
void dropWordIndex(tv::Database& db, Engine engine) {
    const tv::schema::TableDef& cliente = tv::schema::table("cliente");
    if (engine == Engine::Sqlite) {
        for (const QVariantList& trigger : db.select(
                 "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?", {cliente.name}))
            db.exec("DROP TRIGGER \"" + trigger.first().toString() + "\"");
        db.exec("DROP TABLE " + tv::wordIndexName(cliente.name));
        return;
    }
    for (const QString& column : cliente.wordColumns)
        db.exec("DROP INDEX " + tv::wordIndexName(cliente.name) + "_" + column);
}

void dropIdentityIndexes(tv::Database& db) {
    db.exec("DROP INDEX " + tv::schema::chequeIdentityIndexName());
    db.exec("DROP INDEX " + tv::schema::chequeLineIndexName());
}

// The first cheque entered a second time, as an older generator could.
void copyFirstCheque(tv::Database& db) {
    QStringList columns = db.tableColumns("cheque");
    columns.removeAll("rid");
    const QString list = columns.join(", ");
    db.exec(QString("INSERT INTO cheque (%1) SELECT %1 FROM cheque WHERE rid = (SELECT min(rid) FROM cheque)")
                .arg(list));
}

void makeOlder(tv::Database& db, Engine engine, const OlderSet& older, bool withCopy) {
    dropWordIndex(db, engine);
    if (older.version < 4) {
        db.exec("DROP INDEX cheque_agenda");
        dropIdentityIndexes(db);
    }
    if (withCopy)
        copyFirstCheque(db);
    db.exec("UPDATE esquema SET versao = ?", {older.version});
}

// The cached data sets of one engine under a folder of their own. The size names the server's
// databases, so it differs from run to run; they are dropped before (what a killed run left) and
// after.
class CachedSets {
public:
    explicit CachedSets(Engine engine)
        : engine_(engine), size_(200 + QCoreApplication::applicationPid() % 100) {
        if (!root_.isValid())
            throw std::runtime_error("cannot make a folder for the data sets");
        if (engine != Engine::Postgres)
            return;
        dropServerSets();
        server_ = std::make_unique<BenchServer>(root_.path());
    }
    ~CachedSets() {
        if (server_)
            dropServerSets();
    }

    qint64 size() const { return size_; }
    DataSet prepare() { return ensureDataSet(engine_, size_, root_.path(), server_.get()); }

private:
    void dropServerSets() const {
        for (const char* suffix : {"", "_limit"})
            tv::test::pgAdminExec(
                QString("DROP DATABASE IF EXISTS tvbench_%1%2 WITH (FORCE)").arg(size_).arg(suffix));
    }

    Engine engine_;
    qint64 size_;
    QTemporaryDir root_;
    std::unique_ptr<BenchServer> server_;
};

tv::admin::WorkstationSettings limitSettings(const DataSet& set) {
    tv::admin::WorkstationSettings s = set.settings();
    s.dataDir = set.limitDataDir;
    s.database = set.limitDatabase;
    return s;
}

void addEngines() {
    QTest::addColumn<Engine>("engine");
    QTest::newRow("sqlite") << Engine::Sqlite;
    QTest::newRow("postgres") << Engine::Postgres;
}

bool changesSchema(const QString& sql) {
    static const QRegularExpression ddl("^\\s*(CREATE|DROP|ALTER)\\b",
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace

Q_DECLARE_METATYPE(Engine)
Q_DECLARE_METATYPE(OlderSet)

class TestDataSets : public QObject {
    Q_OBJECT
private slots:
    void olderSetIsMadeCurrentBeforeTheStart_data();
    void olderSetIsMadeCurrentBeforeTheStart();
    void boxAtTheStartFailsIt_data();
    void boxAtTheStartFailsIt();
};

void TestDataSets::olderSetIsMadeCurrentBeforeTheStart_data() {
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<OlderSet>("older");
    for (const auto& [engine, name] :
         {std::pair{Engine::Sqlite, "sqlite"}, std::pair{Engine::Postgres, "postgres"}}) {
        QTest::addRow("%s, version 5", name) << engine << OlderSet{5, false};
        QTest::addRow("%s, version 3", name) << engine << OlderSet{3, false};
        QTest::addRow("%s, version 3 with a copy", name) << engine << OlderSet{3, true};
    }
}

// The start the figure times logs no statement that changes the schema, and the same statements run
// again through the engine's C interface, as the figure's second side does.
void TestDataSets::olderSetIsMadeCurrentBeforeTheStart() {
    QFETCH(Engine, engine);
    QFETCH(OlderSet, older);
    CachedSets sets(engine);
    {
        const DataSet made = sets.prepare();
        tv::admin::MainDatabase main(made.settings(), QDir::tempPath());
        makeOlder(main.open(), engine, older, older.copy);
        tv::admin::MainDatabase limit(limitSettings(made), QDir::tempPath());
        makeOlder(limit.open(), engine, older, false);
    }

    const DataSet set = sets.prepare();
    {
        tv::admin::MainDatabase main(set.settings(), QDir::tempPath());
        tv::Database& db = main.open();
        QCOMPARE(tv::schema::schemaVersion(db), tv::schema::newestSchemaVersion());
        QVERIFY(tv::schema::chequeIdentityIndexed(db));
        QCOMPARE(db.selectValue("SELECT count(*) FROM cheque").toLongLong(), sets.size());
        tv::admin::MainDatabase limit(limitSettings(set), QDir::tempPath());
        QCOMPARE(tv::schema::schemaVersion(limit.open()), tv::schema::newestSchemaVersion());
    }
    const auto limit = set.limitClient();
    const QString named = engine == Engine::Sqlite ? "SELECT count(*) FROM sqlite_master WHERE name = ?"
                                                   : "SELECT count(*) FROM pg_class WHERE relname = ?";
    for (const QString& index : bestIndexNames())
        QVERIFY2(limit->value(named, {index}).toInt() == 1, qPrintable(index + " is missing from the copy"));

    StatementLog log;
    {
        Program program(set.settings());
        program.start([&](tv::Database& db) { log.watch(db); });
        log.stop();
    }
    QVERIFY(!log.statements().isEmpty());
    for (const StatementLog::Statement& s : log.statements())
        QVERIFY2(!changesSchema(s.sql), qPrintable("the start changed the schema: " + s.sql));
    log.replay(*set.programClient({}));
}

void TestDataSets::boxAtTheStartFailsIt_data() {
    addEngines();
}

// A database that holds copies of a cheque, as the start finds it: the program says so in a box.
void TestDataSets::boxAtTheStartFailsIt() {
    QFETCH(Engine, engine);
    CachedSets sets(engine);
    const DataSet set = sets.prepare();
    {
        tv::admin::MainDatabase main(set.settings(), QDir::tempPath());
        tv::Database& db = main.open();
        dropIdentityIndexes(db);
        copyFirstCheque(db);
    }
    Program program(set.settings());
    QString error;
    try {
        program.start();
    } catch (const std::runtime_error& e) {
        error = QString::fromStdString(e.what());
    }
    QVERIFY2(error.contains("the program stopped at a box at its start"), qPrintable(error));
    QVERIFY2(error.contains("Há 1 cheque(s) cadastrado(s) mais de uma vez"), qPrintable(error));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

QTEST_MAIN(TestDataSets)
#include "test_datasets.moc"
