#pragma once

#include "util/error.h"

#include <QString>

namespace tv {

// What went wrong, as far as the person at the counter needs to know it.
enum class DbFault {
    Other,
    DiskFull,       // the disk of the database (or of the server) has no room left
    ReadOnly,       // the database may be read but not written
    ConnectionLost, // the server went away, or cannot be reached again
    Busy,           // another workstation holds the database or the record
    Changed,        // the record changed since it was read (another workstation's save)
    Vanished,       // the record no longer exists (another workstation deleted it)
    Duplicate,      // a unique index holds a row with the same key (another workstation's save)
};

// An error of the data-access platform. Its text is what the user sees in the error box, so it
// carries the engine's own message where there is one.
class DbError : public Error {
public:
    explicit DbError(const QString& message, DbFault fault = DbFault::Other)
        : Error(message), fault_(fault) {}
    DbFault fault() const noexcept { return fault_; }

private:
    DbFault fault_;
};

// The cause in words a cashier understands, without the engine's text (empty for Other).
QString faultText(DbFault fault);

// "What failed. Why, in plain words.\nThe database's own text": the message of a failed command.
QString failureText(const QString& what, const DbError& error);

} // namespace tv
