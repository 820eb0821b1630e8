#pragma once

#include "platform/compiledfilter.h"
#include "platform/filter_ast.h"
#include "platform/filter_dialect.h"

namespace tv::filter {

// Compiles a parsed filter to a WHERE condition in the dialect of one engine; every literal becomes
// a bound value converted to the type of what it is compared with. Throws DbError for an unknown
// field, a value that does not fit its field, or operands that do not go together.
CompiledFilter compile(const Expr& root, const ColumnResolver& resolve, const FilterDialect& dialect);

} // namespace tv::filter
