#pragma once

// Makes a SQLite connection's file as full as a full disk makes it: SQLite's own size limit, set
// at the pages the file holds now, so that the first write that needs one more page fails with
// SQLite's "disk full". SQLite only; lifted when the object goes.
#include "platform/database.h"
#include "platform/dberror.h"

#include <QString>

namespace tv::test {

class DiskFull {
public:
    explicit DiskFull(Database& db) : db_(db) {
        const qint64 pages = db_.selectValue("PRAGMA page_count").toLongLong();
        db_.exec(QString("PRAGMA max_page_count = %1").arg(pages));
    }
    ~DiskFull() {
        try {
            lift();
        } catch (const DbError&) {
            // The database is gone with the test that failed; nothing is left to lift.
        }
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

    // Room again, as much as SQLite allows.
    void lift() { db_.exec("PRAGMA max_page_count = 1073741823"); }

private:
    Database& db_;
};

} // namespace tv::test
