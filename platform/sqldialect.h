#pragma once

#include "platform/dberror.h"
#include "platform/fieldtype.h"
#include "platform/session.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class QSqlDatabase;
class QSqlError;

namespace tv {

class BulkWriter;
class Database;
class FilterDialect;
class RowSource;

// How a database of the engine is reached, and how the engine says what went wrong.
class ConnectionDialect {
public:
    virtual ~ConnectionDialect() = default;

    // Adds the Qt connection `name` for the database and opens it; a local file is made only when
    // `createFile`. Throws DbError.
    virtual void open(Database& db, const QString& name, bool createFile) const = 0;
    // One more try at a connection the server dropped; false while the server does not answer
    // (the connection's lastError() says why).
    virtual bool reopen(QSqlDatabase& connection) const = 0;
    // Where the database is, for messages.
    virtual QString location(const Database& db) const = 0;
    // What a failed statement means for the user; `connection` is the one it ran on (invalid when
    // the connection is gone).
    virtual DbFault fault(const QSqlError& error, const QSqlDatabase& connection) const = 0;
    // Raises DbError (ReadOnly) when the open database can only be read.
    virtual void requireWritable(Database& db) const = 0;
    // Whether the engine has a transaction open on the connection.
    virtual bool inTransaction(const QSqlDatabase& connection) const = 0;
};

// Who gives a row its key.
enum class RowKey {
    Given,     // the program
    Drawn,     // the database, on insert (a declared code)
    DrawnWide, // the database, on insert, with 64 bits (the hidden row identifier)
};

// The engine's column types and DDL, and the catalog queries that read a schema back.
class SchemaDialect {
public:
    virtual ~SchemaDialect() = default;

    // The type of a stored column; `size` is the largest number of characters of a text.
    virtual QString columnType(FieldType type, int size) const = 0;
    // The type of the single-column integer primary key.
    virtual QString keyColumnType(RowKey key) const = 0;
    // Statements that give columns of a table new types, keeping every value; `columnTypes` pairs
    // each column with its new type. Empty when the engine does not need them.
    virtual QStringList changeColumnTypes(const QString& table,
                                          const QList<QPair<QString, QString>>& columnTypes) const = 0;

    // The statement that makes an index ordered by `orderTerms` (SqlDialect::keyOrder) which also
    // carries the `covering` columns, so that a query reading only those and the order's columns
    // reads the index alone. The covering columns are never part of the order.
    virtual QString createIndex(const QString& name, const QString& table, const QStringList& orderTerms,
                                const QStringList& covering) const = 0;

    // Queries of the catalog, each with the lower-cased names as parameters, giving one name a row
    // in order: the columns of a table (table), the primary key's columns (table), and an index's
    // columns (index, table), without those a PostgreSQL index only includes.
    virtual QString tableColumnsQuery() const = 0;
    virtual QString primaryKeyQuery() const = 0;
    virtual QString indexColumnsQuery() const = 0;
    // Counts the indexes of that name (index), whatever they index: expressions too.
    virtual QString indexExistsQuery() const = 0;

    // Makes the index that narrows the word search on `columns` of `table` (whose key column is
    // `key`) to the rows that can hold the words, filled from the rows, and kept in step with the
    // table by the engine inside every transaction that changes it, whoever changes it. Runs in
    // the caller's transaction and does nothing when the index exists. False when the engine
    // cannot make it for this user; the word search then reads every row, as it does without it.
    virtual bool makeWordIndex(Database& db, const QString& table, const QString& key,
                               const QStringList& columns) const = 0;
    // The columns of `table` that a word search must name the index for (SQLite's full-text
    // table of the table's words); empty when there is none, or when the engine's planner finds the
    // index by itself.
    virtual QStringList wordIndexColumns(Database& db, const QString& table) const = 0;
};

// The name of the word index of a table, or of its own tables and triggers on SQLite.
QString wordIndexName(const QString& table);

// Every difference between SQLite and PostgreSQL lives in the engine's dialect: one instance per
// engine (sqliteDialect(), postgresDialect()), reached through Database::sqlDialect(). Nothing else
// asks which engine it is on.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    virtual const FilterDialect& filters() const = 0;
    virtual const SchemaDialect& schema() const = 0;
    virtual const ConnectionDialect& connections() const = 0;

    // The terms of an ordering by `columns` and then the row key, ascending with nulls first as
    // SQLite keeps them; the key is never null and stays plain. The table cursor orders by this and
    // the indexes are made with it, so the index of an order serves that order on both engines.
    QStringList keyOrder(const QStringList& columns, const QString& key) const;
    // The same order backwards (nulls last), for reading a list back from a row.
    QStringList keyOrderDescending(const QStringList& columns, const QString& key) const;

    // The table as the FROM clause of a statement that reads the list in the order of the index
    // `index` (its name in the database; empty for the key's order): SQLite takes conditions such as
    // dates bounded far apart for a selective range of another index and then sorts the whole list,
    // so it is told which index to read; the server weighs the bounds by its statistics.
    virtual QString inIndexOrder(const QString& table, const QString& index) const = 0;
    // Whether a comparison of a row of values, `(column, key) > (?, ?)`, starts a read of an index on
    // those columns at that row. Where it does not (SQLite seeks by the first column alone, then
    // reads every row tied on it), a read on from a row asks for its ties and for the rows after
    // them as ranges the index seeks to, one after the other in one UNION ALL (which SQLite reads
    // part after part): a date is shared by a thousand cheques of a list of a million.
    virtual bool seeksRowValues() const = 0;

    // How the aggregate that counts a list's rows adds up their amounts of `column` in cents, each
    // rounded as it is shown (centavosabnt()): `terms` are two select terms, the total of the
    // amounts the engine rounds and the number of non-null amounts it left out; `leftOut` is the
    // condition that picks those, for the caller to read and round (empty when none is left out).
    struct CentsTotal {
        QString terms;
        QString leftOut;
    };
    virtual CentsTotal centsTotal(const QString& column) const = 0;

    // Starts a transaction on a connection.
    virtual QString beginTransaction() const = 0;
    // Inside a transaction: holds the lock `lock` until the transaction ends, so that workstations
    // doing the same work take turns.
    virtual void lockUntilCommit(Database& db, qint64 lock) const = 0;

    // The last key the database drew for the column of the table (0 when it drew none).
    virtual qint64 lastDrawnKey(Database& db, const QString& table, const QString& column) const = 0;
    // After keys were given by hand, lets the keys the database draws continue after the highest.
    virtual void continueKeysAfterGiven(Database& db, const QString& table, const QString& column) const = 0;

    // The reader of a table cursor's rows.
    virtual std::unique_ptr<RowSource> rowSource(Database& db, const QString& table, const QString& keyColumn,
                                                 const QStringList& columns) const = 0;
    // The fastest way to insert many rows into the table (inside the caller's transaction).
    virtual std::unique_ptr<BulkWriter> bulkWriter(Database& db, const QString& table,
                                                   const QStringList& columns) const = 0;
    // Settings of the connection for writing many rows at once.
    virtual void prepareBulkLoad(Database& db) const = 0;

protected:
    // An ordering column other than the key, ascending with nulls first.
    virtual QString nullsFirst(const QString& column) const = 0;
    // An ordering column other than the key, descending with nulls last.
    virtual QString nullsLastDescending(const QString& column) const = 0;
};

const SqlDialect& sqliteDialect();
const SqlDialect& postgresDialect();
// The engine of a session's databases: SQLite files in local mode, the server in remote mode.
const SqlDialect& sqlDialectOf(SessionType type);

} // namespace tv
