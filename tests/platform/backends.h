#pragma once

#include "platform/database.h"
#include "platform/session.h"
#include "tests/common/testsupport.h"

#include <QTemporaryDir>
#include <memory>

namespace tv::test {

// A main database on one backend holding the small tables the platform tests use:
// ficha (hidden key rid; nome, valor, data, ativo, codigo; indexes "nome" and "data") and
// pessoa (auto-increment key codigo; nome).
class Backend {
public:
    // kind: "sqlite" or "postgres"
    explicit Backend(const QString& kind);
    // Opens a second connection to the same database (another workstation).
    std::unique_ptr<Database> connectAgain(Session& session) const;

    Session session{"sessao"};
    std::unique_ptr<Database> db;
    QString kind;
    QString location; // SQLite directory or PostgreSQL database name

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScratchPgDatabase> pg_;
};

// Points a session and database at an existing location of the given kind.
void configure(Session& session, Database& db, const QString& kind, const QString& location);

} // namespace tv::test
