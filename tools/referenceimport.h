#pragma once

#include "platform/database.h"
#include "tools/csvreader.h"

namespace tv::admin {

// Replaces the bank list or the city list of the main database with the rows of a CSV file, in one
// transaction: either every row is in, or the table is as it was. Every row is checked before
// anything is written; a bad row is reported with its line. Returns the number of rows written.
class ReferenceImporter {
public:
    explicit ReferenceImporter(Database& db) : db_(db) {}

    // Columns codigo (COMPE code), banco (name), pagina (web address).
    qint64 importBanks(const CsvTable& csv);
    // Columns id (IBGE code, 7 digits), uf, cidade; the state code and the number come from the id.
    qint64 importCities(const CsvTable& csv);

private:
    qint64 replaceRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

    Database& db_;
};

} // namespace tv::admin
