#pragma once

#include "platform/filter_ast.h"

#include <QString>

namespace tv::filter {

// Deepest nesting of parentheses, function calls and `not` that a filter may have. No filter of
// the program comes near it. SQLite's parser has a fixed stack of a hundred entries, and a level
// of the filter can take eleven of them in the compiled statement (upper() of a joined text: the
// call, the join and the COALESCE of a null text); a filter nested more deeply would run on the
// server but not on SQLite.
inline constexpr int maxNestingDepth = 8;

// Parses a filter text into its syntax tree; returns null for a text that holds only white space.
// Throws DbError naming the problem and its position for a malformed text. Field names are not
// checked here, and neither are types: a parsed tree may still fail to compile.
ExprPtr parse(const QString& text);

} // namespace tv::filter
