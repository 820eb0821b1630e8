/*
 * Runs SQL through the bare SQLite and libpq C interfaces behind one RawClient interface. Each
 * client caches one prepared statement per SQL text for the life of its connection. A private
 * execute binds the parameters and runs the statement, and run and read differ only in what they
 * do with each row. SqliteClient works row by row through a callback, while PostgresClient gets
 * the whole result at once and must clear it. rawSqlite and rawPostgres construct the clients, and
 * their constructors throw when they cannot connect.
 */
#include "bench/rawclient.h"

#include "platform/enginevalues.h"
#include "platform/sqlitefunctions.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace tv::bench {

QVariant RawClient::value(const QString& sql, const QVariantList& params) {
    const QList<QVariantList> rows = run(sql, params);
    // The result is null both for no rows and for a first row with no columns.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

namespace {

class SqliteClient final : public RawClient {
public:
    SqliteClient(const QString& filePath, const QStringList& pragmas) {
        const QByteArray path = filePath.toUtf8();
        if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 can fail without making a handle. Otherwise the handle holds the
            // message and must still be closed.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open " + path.toStdString() + ": " + message);
        }
        // For up to 15000 ms, a locked database is retried rather than failing at once.
        sqlite3_busy_timeout(db_, 15000);
        registerSqliteFunctions(db_);
        for (const QString& pragma : pragmas)
            SqliteClient::run("PRAGMA " + pragma, {});
    }
    ~SqliteClient() override {
        // Every cached statement is finalized before sqlite3_close, which refuses to close a
        // connection that still has unfinalized statements.
        for (auto& [sql, st] : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }

    QList<QVariantList> run(const QString& sql, const QVariantList& params) override {
        QList<QVariantList> rows;
        execute(sql, params, [&](sqlite3_stmt* st) {
            QVariantList row;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c)
                row.append(sqliteColumnValue(st, c));
            rows.append(std::move(row));
        });
        return rows;
    }

    qint64 read(const QString& sql, const QVariantList& params) override {
        qint64 count = 0;
        execute(sql, params, [&](sqlite3_stmt* st) {
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                // Fetching text and length makes SQLite turn each value into text, so reading
                // costs as much as using the value would, without keeping it.
                sqlite3_column_text(st, c);
                sqlite3_column_bytes(st, c);
            }
            ++count;
        });
        return count;
    }

private:
    template <typename OnRow> void execute(const QString& sql, const QVariantList& params, OnRow onRow) {
        sqlite3_stmt* st = prepared(sql);
        for (int i = 0; i < params.size(); ++i)
            bindSqliteValue(st, i + 1, params[i]);
        int rc;
        // SQLite binds parameters from index 1, hence i + 1.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            onRow(st);
        // The message is taken before reset and clear_bindings, so it describes the step that
        // ended the loop.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(st);
        // The cached statement is reset and its bindings cleared even when the step failed, so the
        // next call with the same SQL starts fresh. Values from an earlier call never stay behind
        // for a call with fewer parameters.
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sql.toStdString() + ": " + message);
    }

    sqlite3_stmt* prepared(const QString& sql) {
        const auto it = statements_.find(sql);
        if (it != statements_.end())
            return it->second;
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot prepare " + utf8.toStdString() + ": " + sqlite3_errmsg(db_));
        // The cache is keyed by the exact SQL text, so texts that differ only in spacing are
        // prepared separately.
        statements_.emplace(sql, st);
        return st;
    }

    sqlite3* db_ = nullptr;
    std::map<QString, sqlite3_stmt*> statements_;
};

class PostgresClient final : public RawClient {
public:
    PostgresClient(const ServerAddress& server, const QString& database) {
        const QByteArray host = server.host.toUtf8(), port = QByteArray::number(server.port),
                         user = server.user.toUtf8(), password = server.password.toUtf8(),
                         name = database.toUtf8();
        const char* const keys[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* const values[] = {host.constData(),     port.constData(), user.constData(),
                                      password.constData(), name.constData(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        // A failed PQconnectdbParams still returns a connection object, which holds the message
        // and must be freed with PQfinish.
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw std::runtime_error("cannot connect to " + name.toStdString() + ": " + message);
        }
    }
    ~PostgresClient() override { PQfinish(conn_); }

    QList<QVariantList> run(const QString& sql, const QVariantList& params) override {
        PGresult* result = execute(sql, params);
        QList<QVariantList> rows;
        const int n = PQntuples(result), columns = PQnfields(result);
        for (int r = 0; r < n; ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row.append(
                    PQgetisnull(result, r, c)
                        ? QVariant()
                        : QVariant(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c))));
            rows.append(std::move(row));
        }
        PQclear(result);
        return rows;
    }

    qint64 read(const QString& sql, const QVariantList& params) override {
        PGresult* result = execute(sql, params);
        const int n = PQntuples(result), columns = PQnfields(result);
        qint64 bytes = 0;
        // The length of every value is summed so that each one is visited. The function returns
        // the row count n.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < columns; ++c)
                bytes += PQgetlength(result, r, c);
        PQclear(result);
        return bytes >= 0 ? n : 0;
    }

private:
    PGresult* execute(const QString& sql, const QVariantList& params) {
        const QByteArray& name = prepared(sql);
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        // Reserving room for every parameter means push_back never reallocates. This keeps the
        // constData pointers already stored in values valid until PQexecPrepared reads them.
        texts.reserve(size_t(params.size()));
        for (const QVariant& p : params) {
            if (p.isNull()) {
                // A null pointer is how libpq receives SQL NULL.
                values.push_back(nullptr);
            } else {
                texts.push_back(serverText(p));
                values.push_back(texts.back().constData());
            }
        }
        PGresult* result =
            PQexecPrepared(conn_, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        // TUPLES_OK covers statements that return rows, and COMMAND_OK covers the rest. The caller
        // owns the returned result and must PQclear it.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string message = PQresultErrorMessage(result);
            PQclear(result);
            throw std::runtime_error(sql.toStdString() + ": " + message);
        }
        return result;
    }

    const QByteArray& prepared(const QString& sql) {
        const auto it = statements_.find(sql);
        if (it != statements_.end())
            return it->second;
        // Names run s0, s1, … from the cache's size. An entry is added only after a successful
        // prepare, so no name repeats on a connection.
        const QByteArray name = "s" + QByteArray::number(qulonglong(statements_.size()));
        PGresult* result =
            PQprepare(conn_, name.constData(), numberedPlaceholders(sql).toUtf8().constData(), 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        if (!ok)
            throw std::runtime_error("cannot prepare " + sql.toStdString() + ": " + message);
        return statements_.emplace(sql, name).first->second;
    }

    pg_conn* conn_ = nullptr;
    std::map<QString, QByteArray> statements_;
};

} // namespace

std::unique_ptr<RawClient> rawSqlite(const QString& filePath, const QStringList& pragmas) {
    return std::make_unique<SqliteClient>(filePath, pragmas);
}

std::unique_ptr<RawClient> rawPostgres(const ServerAddress& server, const QString& database) {
    return std::make_unique<PostgresClient>(server, database);
}

} // namespace tv::bench
