#pragma once

#include "platform/filter_ast.h"

#include <QString>

namespace tv::filter {

// Deepest nesting of parentheses, function calls and `not` that a filter may have. No filter of
// the program comes near it; the bound keeps a hostile text from exhausting the stack.
inline constexpr int maxNestingDepth = 200;

// Parses a filter text into its syntax tree; returns null for a text that holds only white space.
// Throws DbError naming the problem and its position for a malformed text. Field names are not
// checked here, and neither are types: a parsed tree may still fail to compile.
ExprPtr parse(const QString& text);

} // namespace tv::filter
