#include "platform/bulkwriter.h"
#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/enginerowsource.h"
#include "platform/filter_postgres.h"
#include "platform/postgreshandle.h"
#include "platform/sqldialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

namespace tv {

namespace {

// A connection waits this many seconds for the server; a try at a lost one, kReconnectTimeout.
constexpr int kConnectTimeout = 10;
constexpr int kReconnectTimeout = 3;

QString connectOptions(int timeoutSeconds) {
    return QString("connect_timeout=%1").arg(timeoutSeconds);
}

// PostgreSQL's SQLSTATE classes: 53 insufficient resources, 25006 read-only transaction, 08
// connection exceptions, 57P0x the server shutting down, 55P03/40P01/40001 lock conflicts, 23505 a
// unique index's refusal.
DbFault stateFault(const QString& sqlState) {
    if (sqlState == "53100")
        return DbFault::DiskFull;
    if (sqlState == "25006")
        return DbFault::ReadOnly;
    if (sqlState.startsWith("08") || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
        return DbFault::ConnectionLost;
    if (sqlState == "55P03" || sqlState == "40P01" || sqlState == "40001")
        return DbFault::Busy;
    if (sqlState == "23505")
        return DbFault::Duplicate;
    return DbFault::Other;
}

// Why a connection could not be made: a server that does not answer is a lost connection; one
// that answers has refused this connection (no such database, a wrong user or password).
DbFault connectFault(const QString& host, int port) {
    const QByteArray h = host.toUtf8(), p = QByteArray::number(port),
                     timeout = QByteArray::number(kReconnectTimeout);
    const char* const keys[] = {"host", "port", "connect_timeout", nullptr};
    const char* const values[] = {h.constData(), p.constData(), timeout.constData(), nullptr};
    return PQpingParams(keys, values, 0) == PQPING_OK ? DbFault::Other : DbFault::ConnectionLost;
}

// A database on the session's server, through Qt's driver; libpq itself tells a lost server from a
// failed statement.
class PostgresConnectionDialect final : public ConnectionDialect {
public:
    void open(Database& db, const QString& name, bool) const override {
        const Session& session = db.session();
        QSqlDatabase connection = QSqlDatabase::addDatabase("QPSQL", name);
        connection.setHostName(session.serverHost());
        connection.setPort(session.remotePort);
        connection.setUserName(session.remoteUser);
        connection.setPassword(session.remotePassword);
        connection.setDatabaseName(db.remoteDatabase);
        connection.setConnectOptions(connectOptions(kConnectTimeout));
        if (!connection.open()) {
            const QSqlError err = connection.lastError();
            connection = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QString("Não foi possível conectar ao banco \"%1\" no servidor %2:%3: %4")
                              .arg(db.remoteDatabase, session.serverHost())
                              .arg(session.remotePort)
                              .arg(engineText(err)),
                          connectFault(session.serverHost(), session.remotePort));
        }
    }

    // A try waits a short time only: the user is waiting for the command.
    bool reopen(QSqlDatabase& connection) const override {
        connection.close();
        connection.setConnectOptions(connectOptions(kReconnectTimeout));
        if (!connection.open())
            return false;
        connection.setConnectOptions(connectOptions(kConnectTimeout));
        return true;
    }

    QString location(const Database& db) const override {
        return QString("\"%1\" no servidor %2:%3")
            .arg(db.remoteDatabase, db.session().serverHost())
            .arg(db.session().remotePort);
    }

    DbFault fault(const QSqlError& error, const QSqlDatabase& connection) const override {
        DbFault fault = stateFault(error.nativeErrorCode());
        if (connection.isValid()) {
            PGconn* pg = postgresHandleOf(connection);
            if (!pg || PQstatus(pg) != CONNECTION_OK)
                fault = DbFault::ConnectionLost;
        }
        return fault;
    }

    void requireWritable(Database& db) const override {
        if (db.selectValue("SELECT current_setting('transaction_read_only')").toString() == "on")
            throw DbError(QString("O banco %1 aceita só leitura").arg(db.location()), DbFault::ReadOnly);
    }

    bool inTransaction(const QSqlDatabase& connection) const override {
        PGconn* pg = postgresHandleOf(connection);
        if (!pg || PQstatus(pg) != CONNECTION_OK)
            return false;
        return PQtransactionStatus(pg) != PQTRANS_IDLE;
    }
};

// Texts collate by bytes, as SQLite compares them, so both engines order and filter alike.
class PostgresSchemaDialect final : public SchemaDialect {
public:
    QString columnType(FieldType type, int size) const override {
        switch (type) {
        case FieldType::Integer:
        case FieldType::AutoInc:
            return "integer";
        case FieldType::Float:
            return "double precision";
        case FieldType::Date:
            return "date";
        case FieldType::Boolean:
            return "boolean";
        case FieldType::Blob:
            return "bytea";
        case FieldType::Memo:
            return "text COLLATE \"C\"";
        case FieldType::String:
        case FieldType::FixedString:
            return QString("varchar(%1) COLLATE \"C\"").arg(size);
        }
        return "text";
    }

    QString keyColumnType(RowKey key) const override {
        switch (key) {
        case RowKey::Given:
            return "integer PRIMARY KEY";
        case RowKey::Drawn:
            return "serial PRIMARY KEY";
        case RowKey::DrawnWide:
            return "bigserial PRIMARY KEY";
        }
        return "integer PRIMARY KEY";
    }

    QStringList changeColumnTypes(const QString& table,
                                  const QList<QPair<QString, QString>>& columnTypes) const override {
        if (columnTypes.isEmpty())
            return {};
        QStringList changes;
        for (const auto& [column, type] : columnTypes)
            changes << QString("ALTER COLUMN %1 TYPE %2").arg(column, type);
        return {QString("ALTER TABLE %1 %2").arg(table, changes.join(", "))};
    }

    QString createIndex(const QString& name, const QString& table, const QStringList& orderTerms,
                        const QStringList& covering) const override {
        const QString index = QString("CREATE INDEX %1 ON %2 (%3)").arg(name, table, orderTerms.join(", "));
        return covering.isEmpty() ? index : index + QString(" INCLUDE (%1)").arg(covering.join(", "));
    }

    QString tableColumnsQuery() const override {
        return "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
               "AND table_name = ? ORDER BY ordinal_position";
    }
    QString primaryKeyQuery() const override {
        return "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
               "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) AND i.indisprimary "
               "ORDER BY array_position(i.indkey::int2[], a.attnum)";
    }
    QString indexColumnsQuery() const override {
        return "SELECT a.attname FROM pg_class c JOIN pg_index i ON i.indexrelid = c.oid "
               "JOIN pg_class t ON t.oid = i.indrelid "
               "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
               "AND array_position(i.indkey::int2[], a.attnum) < array_lower(i.indkey::int2[], 1) + "
               "i.indnkeyatts "
               "WHERE c.relname = ? AND t.relname = ? AND c.relnamespace = current_schema()::regnamespace "
               "ORDER BY array_position(i.indkey::int2[], a.attnum)";
    }
    QString indexExistsQuery() const override {
        return "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?";
    }

    // pg_trgm's GIN index of each column under the default collation, the one the word search
    // compares in, so that the planner takes it for the search's regular expressions. The server
    // keeps an index in step by itself.
    bool makeWordIndex(Database& db, const QString& table, const QString& key,
                       const QStringList& columns) const override {
        Q_UNUSED(key);
        QStringList missing;
        for (const QString& c : columns)
            if (!db.hasIndex(wordIndexName(table) + '_' + c))
                missing << c;
        if (missing.isEmpty())
            return true;
        if (!trigramsInstalled(db))
            return false;
        for (const QString& c : missing)
            db.exec(
                QString(
                    "CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%3\" USING gin (\"%2\" COLLATE \"default\" "
                    "gin_trgm_ops)")
                    .arg(wordIndexName(table), c, table));
        return true;
    }

    QStringList wordIndexColumns(Database&, const QString&) const override { return {}; }

private:
    // pg_trgm is a trusted extension: the database's owner, or any user with CREATE on it, may
    // install it. A user who may not leaves the transaction as it was, behind a savepoint.
    static bool trigramsInstalled(Database& db) {
        if (db.selectValue("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'").toInt() > 0)
            return true;
        const bool inTransaction = db.inTransaction();
        if (!inTransaction) {
            try {
                db.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm");
            } catch (const DbError&) {
                return false;
            }
            return true;
        }
        db.exec("SAVEPOINT tv_pg_trgm");
        try {
            db.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm");
        } catch (const DbError&) {
            db.exec("ROLLBACK TO SAVEPOINT tv_pg_trgm");
            db.exec("RELEASE SAVEPOINT tv_pg_trgm");
            return false;
        }
        db.exec("RELEASE SAVEPOINT tv_pg_trgm");
        return true;
    }
};

class PostgresDialect final : public SqlDialect {
public:
    const FilterDialect& filters() const override { return filters_; }
    const SchemaDialect& schema() const override { return schema_; }
    const ConnectionDialect& connections() const override { return connections_; }

    QString inIndexOrder(const QString& table, const QString&) const override { return table; }

    bool seeksRowValues() const override { return true; }

    QString beginTransaction() const override { return "BEGIN"; }

    // An advisory lock: the thing it guards may not exist yet, so there may be no row to lock.
    void lockUntilCommit(Database& db, qint64 lock) const override {
        db.exec("SELECT pg_advisory_xact_lock(?)", {lock});
    }

    qint64 lastDrawnKey(Database& db, const QString& table, const QString& column) const override {
        const QVariant v = db.selectValue(
            "SELECT pg_sequence_last_value(pg_get_serial_sequence(?, ?)::regclass)", {table, column});
        return v.isNull() ? 0 : v.toLongLong();
    }

    // A key given by hand does not move the sequence that serial draws from.
    void continueKeysAfterGiven(Database& db, const QString& table, const QString& column) const override {
        db.exec(QString("SELECT setval('%1_%2_seq', (SELECT MAX(%2) FROM %1))").arg(table, column));
    }

    std::unique_ptr<RowSource> rowSource(Database& db, const QString& table, const QString& keyColumn,
                                         const QStringList& columns) const override {
        return postgresRowSource(db, table, keyColumn, columns);
    }

    std::unique_ptr<BulkWriter> bulkWriter(Database& db, const QString& table,
                                           const QStringList& columns) const override {
        return batchBulkWriter(db, table, columns);
    }

    // The server sizes its own buffers.
    void prepareBulkLoad(Database&) const override {}

    // An amount that lies within a hair of a whole number of cents, as one typed to the cent does,
    // is that number, rounded by the server the way centavosabnt() rounds it; the few others are
    // left to the caller.
    CentsTotal centsTotal(const QString& column) const override {
        const QString whole =
            QString("abs(%1) < 100000000000 AND abs(%1 * 100 - round(%1 * 100)) < 0.000001").arg(column);
        return {QString("sum(CASE WHEN %1 THEN CAST(round(%2 * 100) AS BIGINT) END), "
                        "count(CASE WHEN %2 IS NOT NULL AND NOT (%1) THEN 1 END)")
                    .arg(whole, column),
                QString("%1 IS NOT NULL AND NOT (%2)").arg(column, whole)};
    }

protected:
    // The server puts nulls last in ascending order unless told.
    QString nullsFirst(const QString& column) const override { return column + " NULLS FIRST"; }
    QString nullsLastDescending(const QString& column) const override { return column + " DESC NULLS LAST"; }

private:
    PostgresFilterDialect filters_;
    PostgresSchemaDialect schema_;
    PostgresConnectionDialect connections_;
};

} // namespace

const SqlDialect& postgresDialect() {
    static const PostgresDialect dialect;
    return dialect;
}

} // namespace tv
