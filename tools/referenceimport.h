#pragma once

#include "platform/database.h"
#include "tools/csvreader.h"
#include "tools/progress.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

namespace tv::admin {

// The rows of a bank list or a city list, read from a CSV file and checked, ready to replace the
// table. Every row is checked here, before anything is written; a bad row throws AdminError with
// its line.
class ReferenceList {
public:
    // Columns codigo (COMPE code, once each), banco (name), pagina (web address).
    static ReferenceList banks(const CsvTable& csv);
    // Columns id (IBGE code, 7 digits, once each), uf, cidade; the state code and the number come
    // from the id.
    static ReferenceList cities(const CsvTable& csv);
    // Columns codigo (the return reason's number, once each), descricao, reapresenta (S or N:
    // whether a cheque returned for it may be presented again).
    static ReferenceList returnReasons(const CsvTable& csv);

    const QString& table() const { return table_; }
    const QStringList& columns() const { return columns_; }
    const QList<QVariantList>& rows() const { return rows_; }
    bool isEmpty() const { return rows_.isEmpty(); }

private:
    ReferenceList(QString table, QStringList columns)
        : table_(std::move(table)), columns_(std::move(columns)) {}

    QString table_;
    QStringList columns_;
    QList<QVariantList> rows_;
};

// Replaces a list of the main database with a checked list, in one
// transaction: either every row is in, or the table is as it was.
class ReferenceImporter {
public:
    explicit ReferenceImporter(Database& db) : db_(db) {}

    // Returns the number of rows written.
    qint64 replace(const ReferenceList& list);
    // Hears the rows written of the list's rows.
    void setProgress(ProgressReport progress) { progress_ = std::move(progress); }
    // Writes the list only into an empty table (0 when the table has rows): workstations that
    // do it at the same time write it once.
    qint64 fillIfEmpty(const ReferenceList& list);

private:
    qint64 write(const ReferenceList& list);

    Database& db_;
    ProgressReport progress_;
};

} // namespace tv::admin
