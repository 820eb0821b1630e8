#pragma once

#include "bench/rawclient.h"
#include "tools/workstationsettings.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tv::bench {

class BenchServer;

// Generates the SQLite data set of N cheques and M clients under `root`, or returns the cached one.
QString ensureDataset(const QString& root, qint64 cheques, qint64 clients);

enum class Engine { Sqlite, Postgres };
QString engineName(Engine engine);

// One data set of an engine: the program's database, as the program's schema makes it, and a copy
// of it with the indexes an expert would add (limitschema.h), which the limit of each figure reads.
// Both are generated once and cached: files under the data folder, databases on the server.
struct DataSet {
    Engine engine = Engine::Sqlite;
    qint64 size = 0;
    QString dataDir;       // SQLite: the folder of the program's banco.db
    QString limitDataDir;  // SQLite: the folder of the copy
    QString database;      // server: the program's database
    QString limitDatabase; // server: the copy
    const BenchServer* server = nullptr;

    // The settings of a working directory whose program works on the program's database, without
    // passwords.
    admin::WorkstationSettings settings() const;
    // A connection of the engine's own C interface to the program's database or to the copy. The
    // copy's connection has the settings an expert would give it.
    std::unique_ptr<RawClient> programClient(const QStringList& sqlitePragmas) const;
    std::unique_ptr<RawClient> limitClient() const;
};

DataSet ensureDataSet(Engine engine, qint64 size, const QString& root, const BenchServer* server);

} // namespace tv::bench
