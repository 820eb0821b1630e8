#include "bench/datasets.h"

#include "bench/benchserver.h"
#include "bench/limitschema.h"
#include "platform/database.h"
#include "platform/session.h"
#include "schema/upgrade.h"
#include "tools/datagenerator.h"
#include "tools/maindatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace tv::bench {

namespace {

// Written last, so an interrupted generation is never taken for a finished one.
const QString completeMarker = QStringLiteral("complete");

void fill(Database& db, qint64 cheques, qint64 clients) {
    admin::GenerateRequest request;
    request.cheques = cheques;
    request.clients = clients;
    admin::DataGenerator(db).run(request);
}

admin::WorkstationSettings localSettings(const QString& dir) {
    admin::WorkstationSettings settings;
    settings.local = true;
    settings.dataDir = dir;
    return settings;
}

void generate(const QString& dir, qint64 cheques, qint64 clients) {
    admin::MainDatabase main(localSettings(dir), dir);
    main.create(false);
    Database& db = main.open();
    fill(db, cheques, clients);
    // Moves the generated rows from the write-ahead log into the database file itself.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void markComplete(const QString& dir) {
    QFile marker(QDir(dir).filePath(completeMarker));
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + marker.fileName().toStdString());
}

bool complete(const QString& dir) {
    return QFile::exists(QDir(dir).filePath(completeMarker));
}

void timed(const QString& what, const std::function<void()>& work) {
    QTextStream(stderr) << what << " ...\n";
    QElapsedTimer timer;
    timer.start();
    work();
    QTextStream(stderr) << "  done in " << timer.elapsed() / 1000.0 << " s\n";
}

// The best-index copy of a set made by an older build is made again from the set brought up, so
// that it stays the program's database with the expert's indexes added.
bool olderSchema(const admin::WorkstationSettings& settings, const QString& copy) {
    admin::MainDatabase main(settings, QDir::tempPath());
    const int version = schema::schemaVersion(main.open());
    if (version >= schema::newestSchemaVersion())
        return false;
    QTextStream(stderr) << copy << " is at schema version " << version << ": it is copied again\n";
    return true;
}

// A cached data set made by an older build is brought to this build's schema before anything is
// timed, so that no figure (the start least of all) times an upgrade: what the program's start
// does to such a database, which leaves that start nothing to do. False when the set holds copies
// of a cheque, which an older generator made: the program would stop its start to say so, and the
// database refuses new copies only once they are gone, so the set is generated again.
bool bringToCurrentSchema(const admin::WorkstationSettings& settings) {
    admin::MainDatabase main(settings, QDir::tempPath());
    Database& db = main.open();
    const int version = schema::schemaVersion(db);
    const auto upgrade = [&] {
        schema::upgradeSchema(db);
        schema::makeWordIndexes(db);
        return schema::indexChequeIdentity(db).size();
    };
    qsizetype copies = 0;
    if (version < schema::newestSchemaVersion())
        timed(QString("Upgrading %1 from schema version %2 to %3 before timing anything")
                  .arg(main.description())
                  .arg(version)
                  .arg(schema::newestSchemaVersion()),
              [&] { copies = upgrade(); });
    else
        copies = upgrade();
    if (copies == 0)
        return true;
    QTextStream(stderr) << main.description() << " holds " << copies
                        << " cheque(s) entered more than once, made by an older generator: it is generated "
                           "again\n";
    return false;
}

admin::WorkstationSettings serverSettings(const ServerAddress& server, const QString& database) {
    admin::WorkstationSettings settings;
    settings.local = false;
    settings.serverAddress = server.host;
    settings.port = QString::number(server.port);
    settings.user = server.user;
    settings.password = server.password;
    settings.database = database;
    settings.askPasswords = false;
    return settings;
}

// The maintenance database of the server, for creating and copying databases.
class Maintenance {
public:
    explicit Maintenance(const ServerAddress& server) : client_(rawPostgres(server, "postgres")) {}
    bool complete(const QString& database) {
        return client_
                   ->value("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = ?",
                           {database})
                   .toString() == completeMarker;
    }
    void markComplete(const QString& database) {
        client_->run(QString("COMMENT ON DATABASE %1 IS '%2'").arg(database, completeMarker));
    }
    void drop(const QString& database) {
        client_->run(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }
    void copy(const QString& from, const QString& to) {
        drop(to);
        client_->run(QString("CREATE DATABASE %1 TEMPLATE %2").arg(to, from));
    }

private:
    std::unique_ptr<RawClient> client_;
};

DataSet sqliteDataSet(qint64 size, const QString& root) {
    DataSet set;
    set.engine = Engine::Sqlite;
    set.size = size;
    set.dataDir = ensureDataset(root, size, size);
    set.limitDataDir = set.dataDir + "-limit";
    if (complete(set.limitDataDir) && !olderSchema(localSettings(set.limitDataDir), set.limitDataDir))
        return set;
    timed("Copying " + set.dataDir + " with the best indexes", [&] {
        QDir(set.limitDataDir).removeRecursively();
        QDir().mkpath(set.limitDataDir);
        const QString copy = QDir(set.limitDataDir).filePath("banco.db");
        rawSqlite(QDir(set.dataDir).filePath("banco.db"), {})->run("VACUUM INTO ?", {copy});
        const auto client = rawSqlite(copy, {"journal_mode=WAL"});
        for (const QString& statement : bestIndexStatements(Engine::Sqlite))
            client->run(statement);
        client->run("PRAGMA wal_checkpoint(TRUNCATE)");
        markComplete(set.limitDataDir);
    });
    return set;
}

DataSet serverDataSet(qint64 size, const BenchServer& server) {
    DataSet set;
    set.engine = Engine::Postgres;
    set.size = size;
    set.server = &server;
    set.database = QString("tvbench_%1").arg(size);
    set.limitDatabase = set.database + "_limit";
    Maintenance maintenance(server.address());
    if (!maintenance.complete(set.database) ||
        !bringToCurrentSchema(serverSettings(server.address(), set.database))) {
        timed(QString("Generating %1 cheques and clients in database %2").arg(size).arg(set.database), [&] {
            maintenance.drop(set.limitDatabase);
            admin::MainDatabase main(serverSettings(server.address(), set.database), QDir::tempPath());
            main.create(true);
            fill(main.open(), size, size);
        });
        maintenance.markComplete(set.database);
    }
    // What autovacuum does a while after a bulk load, or after the cheques an earlier run saved and
    // took out again (the throwaway server runs only while the bench does, so its autovacuum never
    // gets to them): without it the counts and pages read past thousands of dead rows.
    rawPostgres(server.address(), set.database)->run("VACUUM ANALYZE");
    if (!maintenance.complete(set.limitDatabase) ||
        olderSchema(serverSettings(server.address(), set.limitDatabase), "database " + set.limitDatabase)) {
        timed("Copying database " + set.database + " with the best indexes", [&] {
            maintenance.copy(set.database, set.limitDatabase);
            const auto client = rawPostgres(server.address(), set.limitDatabase);
            for (const QString& statement : bestIndexStatements(Engine::Postgres))
                client->run(statement);
        });
        maintenance.markComplete(set.limitDatabase);
    }
    return set;
}

} // namespace

QString ensureDataset(const QString& root, qint64 cheques, qint64 clients) {
    const QString dir =
        QDir(root).absoluteFilePath(QString("cheques-%1-clients-%2").arg(cheques).arg(clients));
    if (complete(dir) && bringToCurrentSchema(localSettings(dir)))
        return dir;
    timed(QString("Generating %1 cheques and %2 clients in %3").arg(cheques).arg(clients).arg(dir), [&] {
        QDir(dir).removeRecursively();
        QDir(dir + "-limit").removeRecursively();
        generate(dir, cheques, clients);
        markComplete(dir);
    });
    return dir;
}

QString engineName(Engine engine) {
    return engine == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

admin::WorkstationSettings DataSet::settings() const {
    if (engine == Engine::Postgres)
        return serverSettings(server->address(), database);
    admin::WorkstationSettings s;
    s.local = true;
    s.dataDir = dataDir;
    s.askPasswords = false;
    return s;
}

std::unique_ptr<RawClient> DataSet::programClient(const QStringList& sqlitePragmas) const {
    if (engine == Engine::Postgres)
        return rawPostgres(server->address(), database);
    return rawSqlite(QDir(dataDir).filePath("banco.db"), sqlitePragmas);
}

std::unique_ptr<RawClient> DataSet::limitClient() const {
    if (engine == Engine::Postgres)
        return rawPostgres(server->address(), limitDatabase);
    return rawSqlite(QDir(limitDataDir).filePath("banco.db"), expertSqliteSettings());
}

DataSet ensureDataSet(Engine engine, qint64 size, const QString& root, const BenchServer* server) {
    if (engine == Engine::Sqlite)
        return sqliteDataSet(size, root);
    if (!server)
        throw std::runtime_error("no PostgreSQL server for the benchmark");
    return serverDataSet(size, *server);
}

} // namespace tv::bench
