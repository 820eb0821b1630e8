#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

// Values and statement texts as each engine's C interface takes and gives them, for the paths that
// run statements on the engine's own handle instead of through Qt's driver.
namespace tv {

// The statement with `?` placeholders numbered as the server takes them ($1, $2, ...), those inside
// quotes left alone.
QString numberedPlaceholders(const QString& sql);

// A value as a text in the form the server reads for its type.
QByteArray serverText(const QVariant& value);

// Binds a value to a SQLite statement as the platform stores it (Booleans as 0 or 1, dates as ISO
// text); gives SQLite's result code.
int bindSqliteValue(sqlite3_stmt* statement, int index, const QVariant& value);

// A column of the row a SQLite statement stands on, in the type SQLite holds it in.
QVariant sqliteColumnValue(sqlite3_stmt* statement, int column);

} // namespace tv
