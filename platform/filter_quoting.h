#pragma once

#include <QString>

// What the user typed, put into a filter text of the filter language (filter.h) so that it is only
// text: nothing typed can end a literal, add a condition or widen a like pattern.
namespace tv {

// A text as a quoted literal: 'text', every quote doubled.
QString filterLiteral(const QString& text);

// How a like condition looks for a typed text in a field.
enum class TextMatch {
    Whole,    // the field holds the text
    Prefix,   // the field begins with it
    Contains, // the field holds it anywhere
};

// The pattern that follows "like" to find the typed text literally: '%SILVA%' for SILVA contained.
// The text's wildcards stand for themselves: a text holding % or _ (or the escape character \)
// gets them escaped and the escape clause, '%50\%%' escape '\' for 50% contained.
QString filterPattern(const QString& text, TextMatch match);

} // namespace tv
