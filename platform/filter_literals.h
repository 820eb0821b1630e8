#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// Conversions of the literals of a filter to the values that are bound in its place.
namespace tv::filter {

// A number written with digits, an optional leading '-' and an optional '.' with decimals:
// a qint64 when it has no decimals and fits, else a double. Nothing else is a number.
std::optional<QVariant> numberFromText(const QString& text);

// A date written 'yyyy-mm-dd' that exists in the calendar.
std::optional<QDate> dateFromText(const QString& text);

// Translates a LIKE pattern (% any run, _ any one character) to SQLite's GLOB, which respects case
// as LIKE does in PostgreSQL: GLOB's own wildcards *, ? and [ are bracketed to stand for themselves.
// A character after the escape character (when there is one) stands for itself.
QString likeToGlob(const QString& likePattern, QChar escape = QChar());

} // namespace tv::filter
