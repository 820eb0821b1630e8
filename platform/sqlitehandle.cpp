#include "platform/sqlitehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cerrno>
#include <sqlite3.h>

namespace tv {

namespace {

DbFault resultFault(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return DbFault::DiskFull;
    case SQLITE_READONLY:
        return DbFault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFault::Busy;
    default:
        return DbFault::Other;
    }
}

} // namespace

sqlite3* sqliteHandleOf(const QSqlDatabase& connection) {
    const QVariant v = connection.driver() ? connection.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// SQLite reports a write that the disk refused while growing its shared-memory or journal files
// as a plain I/O error; the system's error of that write says why.
DbFault sqliteFault(int resultCode, sqlite3* handle) {
    const DbFault fault = resultFault(resultCode);
    const int primary = resultCode & 0xff;
    // Qt's driver gives the primary code; the connection still knows which constraint refused.
    if (primary == SQLITE_CONSTRAINT && handle) {
        const int extended = resultCode != primary ? resultCode : sqlite3_extended_errcode(handle);
        return extended == SQLITE_CONSTRAINT_UNIQUE ? DbFault::Duplicate : DbFault::Other;
    }
    if (fault != DbFault::Other || !handle || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN))
        return fault;
    switch (sqlite3_system_errno(handle)) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the largest file the file system or the process may write
        return DbFault::DiskFull;
    case EROFS:
        return DbFault::ReadOnly;
    default:
        return DbFault::Other;
    }
}

} // namespace tv
