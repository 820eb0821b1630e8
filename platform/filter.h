#pragma once

#include "platform/fieldtype.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace tv {

// A field name of a filter, resolved against the table the filter is set on.
struct ColumnInfo {
    QString column; // the column name to write in SQL (already in its stored spelling)
    FieldType type;
};
using ColumnResolver = std::function<std::optional<ColumnInfo>(const QString& fieldName)>;

// A filter compiled to a WHERE condition with `?` placeholders and the values bound to them, in
// order. An empty `sql` means "no condition".
struct CompiledFilter {
    QString sql;
    QVariantList params;
};

// Parses a filter text and compiles it for one backend. The text is never spliced into the SQL:
// every literal becomes a bound value converted to the type of the field it is compared with.
// Throws DbError with a clear text for a malformed filter, an unknown field or a value that does
// not fit its field.
CompiledFilter compileFilter(const QString& text, const ColumnResolver& resolve, Dialect dialect);

// Checks the syntax only (no field resolution); throws DbError like compileFilter.
void parseFilter(const QString& text);

} // namespace tv
