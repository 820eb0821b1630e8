#pragma once

#include "platform/compiledfilter.h"
#include "platform/fieldtype.h"

#include <QString>

namespace tv {

class FilterDialect;

// The filter language, written as the old engine's filters are (keywords and names ignore case):
//   literals     'text' ('' is a quote), 12, -3, 10.50, true, false, null
//   conditions   a = b, <>, !=, <, <=, >, >=; x is [not] null; x [not] like 'pattern' (% and _,
//                case respected) [escape 'c'] (c before any character makes it stand for itself);
//                TEXTSEARCH('words' IN field) (see filter_textsearch.h);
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
