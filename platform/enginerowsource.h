#pragma once

#include "platform/rowsource.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tv {

class Database;

// Steps statements on the SQLite connection's own handle (no per-row QVariant boxing), which keeps
// opening a million-row list as fast as SQLite itself.
std::unique_ptr<RowSource> sqliteRowSource(Database& db, const QString& table, const QString& keyColumn,
                                           const QStringList& columns);
// Runs each statement on the server connection's own libpq handle, prepared once per connection
// and kept: one round trip a statement, and no per-value QVariant on the way in.
std::unique_ptr<RowSource> postgresRowSource(Database& db, const QString& table, const QString& keyColumn,
                                             const QStringList& columns);

} // namespace tv
