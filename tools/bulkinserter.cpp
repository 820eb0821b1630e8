/*
 * Checks each named column against the table definition once and keeps its field type in column
 * order. Each added row is then converted value by value into the backend's storage form and
 * handed to the dialect's bulk writer. flush and rowsWritten simply pass through to that writer.
 */
#include "tools/bulkinserter.h"

#include "platform/bulkwriter.h"
#include "platform/dberror.h"
#include "platform/sqldialect.h"

namespace tv::admin {

BulkInserter::BulkInserter(Database& db, const schema::TableDef& table, const QStringList& columns)
    : db_(db), tableName_(table.name) {
    // An unknown field throws here, before any writer is made; types_ keeps column order so that
    // add can pair value i with types_[i].
    for (const QString& c : columns) {
        const schema::FieldDef* f = table.field(c);
        if (!f)
            throw DbError(QString("table %1 has no field %2").arg(table.name, c));
        types_ << f->type;
    }
    writer_ = db.sqlDialect().bulkWriter(db, table.name, columns);
}

BulkInserter::~BulkInserter() = default;

void BulkInserter::add(const QVariantList& values) {
    if (values.size() != types_.size())
        throw DbError(
            QString("%1 values for %2 columns of %3").arg(values.size()).arg(types_.size()).arg(tableName_));
    QVariantList stored;
    stored.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        stored.append(db_.toStorage(values.at(i), types_.at(i)));
    writer_->add(stored);
}

void BulkInserter::flush() {
    writer_->flush();
}

qint64 BulkInserter::rowsWritten() const {
    return writer_->rowsWritten();
}

} // namespace tv::admin
