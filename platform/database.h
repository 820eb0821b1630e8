#pragma once

#include "platform/fieldtype.h"
#include "platform/rowreader.h"
#include "platform/session.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;

namespace tv {

class RowSource;
class SqlDialect;

// The engine's own words for a failed statement (its text, or the driver's).
QString engineText(const QSqlError& error);

// Told when the transaction it took part in ends: a cursor that placed rows inside a rolled-back
// transaction takes them back, so that nothing shows what the database no longer holds.
// Hears every statement the platform runs on a database's connection: its text, its bound values
// and the rows it gave back. Tests count what a command reads through it; the benchmark runs the
// same statements again on a connection of its own.
class StatementObserver {
public:
    virtual ~StatementObserver() = default;
    virtual void statementRun(const QString& sql, const QVariantList& params, qint64 rows) = 0;
};

class TransactionParticipant {
public:
    virtual ~TransactionParticipant() = default;
    virtual void transactionEnded(bool committed) = 0;
};

// One database of a session: in local mode the SQLite file "<directory>/<name>.db", in remote
// mode the database `remoteDatabase` on the session's PostgreSQL server.
//
// Every change runs either in autocommit or inside an explicit transaction; both are durable
// (SQLite in WAL mode with full synchronous commit, PostgreSQL with its default synchronous
// commit). All statements take their values as bound parameters (`?` placeholders).
class Database {
public:
    Database(Session& session, QString name);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& name() const { return name_; }
    Session& session() const { return session_; }

    QString directory;      // local mode
    QString remoteDatabase; // remote mode

    // Opens the connection. Local mode: the directory and the file must exist (nothing is
    // created); remote mode: the server must accept the session's user. Throws DbError.
    void open();
    void close();
    bool isOpen() const;

    // For tools that create a database: open a local file even when it does not exist yet.
    void openCreatingFile();
    // Raises DbError (ReadOnly) when the open database can only be read: a SQLite file opened
    // read-only (no write permission on it), a server database in read-only mode.
    void requireWritable();

    // Everything that differs between the engines: SQLite in local mode, PostgreSQL in remote mode.
    const SqlDialect& sqlDialect() const;
    QString filePath() const; // local mode: the SQLite file
    // Where the database is, for messages: the file, or the database and its server with port.
    QString location() const;

    // Transactions over the whole database. A commit is durable when it returns; a commit that
    // fails rolls back and raises the commit's own error. A rollback never fails for a
    // transaction the engine has already ended (a full disk, a lost connection).
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // A participant hears once how the open transaction ended; outside a transaction nothing
    // happens. withdraw() before a participant goes away.
    void enlist(TransactionParticipant* participant);
    void withdraw(TransactionParticipant* participant);

    // Executes one statement; returns the number of rows it changed. Throws DbError. Statements
    // with values are prepared once per connection and kept (they repeat: look-ups, counters,
    // changes of a record).
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns all its rows (for small results).
    QList<QVariantList> select(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& params = {});
    // Runs a query with values, prepared once per connection as exec's, and hands each row to
    // `onRow` as the engine holds it: for what is read often, each value taken in its own type.
    void each(const QString& sql, const QVariantList& params,
              const std::function<void(const RowReader&)>& onRow);

    // Converts a value to the form the backend stores for a field type (dates and Booleans
    // differ between SQLite and PostgreSQL), and back.
    QVariant toStorage(const QVariant& value, FieldType type) const;
    QVariant fromStorage(const QVariant& value, FieldType type) const;

    // The Qt connection, for the platform's own classes. After a lost connection it is opened again
    // first (a few tries with a short wait); a server still away raises DbError (ConnectionLost).
    QSqlDatabase connection();
    // Raises the error of a failed statement, with what failed and the engine's text, classified
    // (full disk, read-only, lost connection...). A lost connection also ends the transaction.
    [[noreturn]] void raise(const QString& what, const QSqlError& error);
    // The same for a statement run on the SQLite handle itself.
    [[noreturn]] void raiseSqlite(const QString& what, sqlite3* handle, int resultCode);
    // Whether the connection to the server is known to be lost (it is tried again on next use).
    bool connectionLost() const { return lost_; }
    // The SQLite handle behind the Qt connection (local mode only), for bulk reads. Kept from the
    // first call until the connection closes: every statement the platform steps asks for it.
    sqlite3* sqliteHandle();

    // At most one observer at a time; nullptr stops the reports.
    void setStatementObserver(StatementObserver* observer) { observer_ = observer; }
    // Reports a statement that a platform class ran on the connection.
    void noteStatement(const QString& sql, const QVariantList& params, qint64 rows) const {
        if (observer_)
            observer_->statementRun(sql, params, rows);
    }

    // Catalog: the columns of a table, in order, lower-cased; empty when the table is missing.
    QStringList tableColumns(const QString& table);
    // The ordering columns of the index `table`_`index` (up to the row key; the columns it only
    // carries are left out), or of the primary key for an empty index name. Throws DbError when the
    // index does not exist.
    QStringList indexColumns(const QString& table, const QString& index);
    // Whether the database has an index of that name (its name in the database, in lower case).
    bool hasIndex(const QString& sqlIndexName);

private:
    void openWith(bool createFile);
    void reconnect();
    bool engineInTransaction();
    void endTransaction(bool committed);
    void markLost();

    Session& session_;
    QString name_;
    QString connectionName_;
    bool inTransaction_ = false;
    bool lost_ = false;
    sqlite3* sqliteHandle_ = nullptr; // of the open connection
    RowSource& statements();

    QList<TransactionParticipant*> participants_;
    StatementObserver* observer_ = nullptr;
    std::unique_ptr<RowSource> statements_; // runs the statements with values
};

} // namespace tv
