#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace tv::bench {

// Where the PostgreSQL server of a run is.
struct ServerAddress {
    QString host;
    int port = 0;
    QString user;
    QString password;
};

// A connection of its own to one database, through the engine's C interface only (SQLite's, or
// libpq): the side of a figure that runs statements without the platform. Statements take `?`
// placeholders and are prepared once per connection; errors raise std::runtime_error with the
// engine's message.
class RawClient {
public:
    virtual ~RawClient() = default;
    // Runs a statement and gives its rows. SQLite gives its own types; the server gives texts.
    virtual QList<QVariantList> run(const QString& sql, const QVariantList& params) = 0;
    QList<QVariantList> run(const QString& sql) { return run(sql, {}); }
    // Runs a statement and counts its rows, reading every value (the cost of a read without
    // keeping it).
    virtual qint64 read(const QString& sql, const QVariantList& params) = 0;
    // The first column of the first row, or null.
    QVariant value(const QString& sql, const QVariantList& params = {});
};

// A SQLite file, with the functions that compiled filters call and the platform's connection
// settings (WAL, a full sync on every commit, the same cache).
std::unique_ptr<RawClient> rawSqlite(const QString& filePath, const QStringList& pragmas);
std::unique_ptr<RawClient> rawPostgres(const ServerAddress& server, const QString& database);

} // namespace tv::bench
