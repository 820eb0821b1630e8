#pragma once

// The two engines that a test runs its cases on: SQLite files in a folder (local mode) and the test
// PostgreSQL server. A table of cases gets the column "backend" and a row per engine from
// addBackends(), or, with more columns, a row per engine in kBackends named with backendName(); a
// case gets a database of its own on its engine from ScratchDatabase.
#include "platform/database.h"
#include "platform/session.h"
#include "tests/common/testsupport.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tv::test {

enum class Backend { Local, Server };

// Both engines, in the order their rows run.
inline constexpr Backend kBackends[] = {Backend::Local, Backend::Server};

// The engine's name in rows, messages and command lines: "sqlite" or "postgres".
const char* backendName(Backend backend);
// The engine of that name; throws std::invalid_argument for any other.
Backend backendNamed(const QString& name);

// The column "backend" and a row for each engine, named after it.
void addBackends();

// Points a session and a database at an existing database of the engine: the SQLite folder or the
// server database `location`. Opens the session.
void configure(Session& session, Database& db, Backend backend, const QString& location);

// An empty main database of its own on one engine, open: a SQLite file in a temporary folder, or a
// new database on the test server (named after `prefix`) dropped when the object goes.
class ScratchDatabase {
public:
    ScratchDatabase(Backend backend, const QString& prefix);
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // A second connection to the same database, in a session of its own (another workstation).
    std::unique_ptr<Database> connectAgain(Session& other) const;

    Backend backend() const { return backend_; }
    // The SQLite folder or the server database's name.
    const QString& location() const { return location_; }

    Session session{"sessao"};
    std::unique_ptr<Database> db;

private:
    Backend backend_;
    QString location_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScratchPgDatabase> pg_;
};

} // namespace tv::test
