#pragma once

#include "platform/table.h"

#include <QStringList>

namespace tv::bench {

// Declares the stored fields of a table of the main database, in the table's order, as the
// program's data module does.
void declareFields(Table& table);

// The column names of those fields, in the same order, for the baseline's statements.
QStringList declaredColumns(const QString& tableName);

} // namespace tv::bench
