#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

struct sqlite3;

namespace tv {

class Database;

// Inserts many rows into one table fast, with one statement prepared once and executed again and
// again. Values come in the order of the columns, already in the engine's stored form. The caller
// owns the transaction. The engine's dialect gives the writer that suits it.
class BulkWriter {
public:
    virtual ~BulkWriter() = default;

    virtual void add(const QVariantList& storedValues) = 0;
    // Writes the rows still gathered. Throws DbError.
    virtual void flush() = 0;
    qint64 rowsWritten() const { return written_; }

protected:
    qint64 written_ = 0;
};

// Row by row through SQLite's own interface: binding a value costs a few instructions, where Qt's
// binding layer builds strings and hash entries for every value.
std::unique_ptr<BulkWriter> sqliteBulkWriter(sqlite3* handle, const QString& table,
                                             const QStringList& columns);

// Through Qt's driver, several rows per INSERT, so that the server is called once per batch
// instead of once per row.
std::unique_ptr<BulkWriter> batchBulkWriter(Database& db, const QString& table, const QStringList& columns);

} // namespace tv
