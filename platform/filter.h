#pragma once

#include "platform/fieldtype.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace tv {

class FilterDialect;

// A field name of a filter, resolved against the table the filter is set on.
struct ColumnInfo {
    QString column; // the column name to write in SQL (already in its stored spelling)
    FieldType type;
};
// Field names ignore case: the resolver is asked with the name as written in the filter and, when it
// does not know it, once more in lower case.
using ColumnResolver = std::function<std::optional<ColumnInfo>(const QString& fieldName)>;

// A filter compiled to a WHERE condition with `?` placeholders and the values bound to them, in
// order. An empty `sql` means "no condition".
struct CompiledFilter {
    QString sql;
    QVariantList params;
};

// The filter language, written as the old engine's filters are (keywords and names ignore case):
//   literals     'text' ('' is a quote), 12, -3, 10.50, true, false, null
//   conditions   a = b, <>, !=, <, <=, >, >=; x is [not] null; x [not] like 'pattern' (% and _,
//                case respected); TEXTSEARCH('words' IN field) (see filter_textsearch.h);
//                not, and, or in that order of precedence; parentheses
//   values       fields, literals, upper(x), lower(x), a + b (joins texts, a null text as the empty
//                one; adds numbers)
// A literal compared with a field takes the field's type: dates as 'yyyy-mm-dd', Booleans as true or
// false, numbers from number literals or texts holding one, texts from any text or number as written.
// `x = null` and `x <> null` mean `x is null` and `x is not null`.
//
// Parses a filter text and compiles it in the dialect of one engine. The text is never spliced into
// the SQL: every literal becomes a bound value converted to the type of the field it is compared
// with. Throws DbError with a clear text for a malformed filter, an unknown field or a value that
// does not fit its field.
CompiledFilter compileFilter(const QString& text, const ColumnResolver& resolve,
                             const FilterDialect& dialect);

// Checks the syntax only (no field resolution); throws DbError like compileFilter.
void parseFilter(const QString& text);

} // namespace tv
