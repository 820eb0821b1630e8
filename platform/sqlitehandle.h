#pragma once

#include "platform/dberror.h"

class QSqlDatabase;
struct sqlite3;

// SQLite's own pieces that the platform's SQLite paths share: the database and the SQLite dialect
// (sqliteDialect(), declared in sqldialect.h) both use them, so they stand apart from either.
namespace tv {

// The SQLite handle behind a Qt connection, or nullptr when it is not an SQLite connection.
sqlite3* sqliteHandleOf(const QSqlDatabase& connection);

// What an SQLite result code means for the user; the handle's system error tells a full disk from
// other failures of the files.
DbFault sqliteFault(int resultCode, sqlite3* handle);

} // namespace tv
