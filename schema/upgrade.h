#pragma once

#include "platform/database.h"
#include "schema/chequeidentity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tv::schema {

// The main database's schema changes in numbered steps. Its version is the only row of the table
// `esquema` (field `versao`); a database without that table is at version 1, the schema as it was
// made before the first step. The steps a database lacks run in one transaction together with the
// raise of the version, so a database is always at one version and has all of that version's
// changes.
struct SchemaStep {
    int version;    // the version the step brings the database to: the one before, plus 1
    QString change; // what it changes, for messages
    std::function<QStringList(const SqlDialect&)> statements;
    // What the step does after its statements that depends on the rows the database holds; none
    // for most steps.
    std::function<void(Database&)> afterStatements = {};
};
const QList<SchemaStep>& schemaSteps();
int newestSchemaVersion();

// The version the database is at.
int schemaVersion(Database& db);

// What an upgrade found and left: `from` is the version before the first step it ran (equal to
// `to` when there was nothing to do).
struct SchemaUpgrade {
    int from = 0;
    int to = 0;
};

// Brings the main database to the newest version, step by step, in one transaction. Workstations
// that start at the same time upgrade once: the upgrade holds the database's write lock (SQLite) or
// the upgrade lock (PostgreSQL) from before it reads the version until it commits. A step that
// fails rolls the upgrade back, leaving the database as it was; the DbError says which step and
// why. A database at a newer version than this program knows is left alone.
SchemaUpgrade upgradeSchema(Database& db);

// Makes the unique indexes of a cheque's identity (schema/chequeidentity), unless the database
// holds copies of a cheque, which are then given back, all kept as they are: the indexes are made
// at the first call after they are resolved. Empty once the indexes exist. Runs in the caller's
// transaction when one is open, in one of its own otherwise.
QList<QList<StoredCheque>> indexChequeIdentity(Database& db);

// Makes the word indexes the tables declare (TableDef::wordColumns) where they are missing, filled
// from the rows. On the server they need pg_trgm, which only a user allowed to install it can add:
// without it the word search reads every row, and the index is made at the first call (every
// start) after the extension is there. Runs in the caller's transaction when one is open, in one
// of its own otherwise.
void makeWordIndexes(Database& db);

// Records the newest version in a database whose tables were just made as mainTables() declares
// them.
void recordNewestSchemaVersion(Database& db);

} // namespace tv::schema
