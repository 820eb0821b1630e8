#pragma once

#include "platform/bulkwriter.h"
#include "platform/database.h"
#include "schema/tables.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace tv::admin {

// Inserts many rows into one table fast, through the writer that the engine's dialect gives (see
// platform/bulkwriter.h). The caller owns the transaction.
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

private:
    Database& db_;
    QString tableName_;
    QList<FieldType> types_;
    std::unique_ptr<BulkWriter> writer_;
};

} // namespace tv::admin
