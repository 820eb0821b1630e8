#pragma once

#include <QChar>
#include <QString>

namespace tv {

class Table;

// The search text that the lookup windows build from what is typed in their grid: a space or an
// unaccented letter joins it in upper case, BACKSPACE takes the last character off, and any other
// character leaves it as it is.
QString typedSearch(const QString& text, QChar typed);

// Moves the table to the first row it shows whose field begins with the text (respecting case);
// when no row does, shows the rows that the word-search filter finds instead.
void locateOrWordSearch(Table& table, const QString& field, const QString& text, const QString& wordFilter);

} // namespace tv
