#pragma once

#include "platform/database.h"
#include "schema/tables.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace tv::admin {

// Inserts many rows into one table fast, with one statement prepared once and executed again and
// again: on SQLite through its own interface, row by row; on PostgreSQL as multi-row INSERTs, which
// save a round trip per row. The caller owns the transaction.
class BulkInserter {
public:
    // `columns` are field names of `table`; values are given in that order, as plain Qt values
    // (QDate, bool, double, ...), and are converted to the backend's storage form here.
    BulkInserter(Database& db, const schema::TableDef& table, const QStringList& columns);
    ~BulkInserter();
    BulkInserter(const BulkInserter&) = delete;
    BulkInserter& operator=(const BulkInserter&) = delete;

    void add(const QVariantList& values);
    // Writes the rows still gathered. Throws DbError.
    void flush();
    qint64 rowsWritten() const;

    class Writer;

private:
    Database& db_;
    QString tableName_;
    QList<FieldType> types_;
    std::unique_ptr<Writer> writer_;
};

} // namespace tv::admin
