#pragma once

#include "bench/rawsqlite.h"
#include "platform/database.h"
#include "platform/session.h"

namespace tv::bench {

// The two connections of a run to one data set: the platform's database and the baseline's raw
// SQLite connection, with the same journal and synchronous settings.
class BenchConnections {
public:
    explicit BenchConnections(const QString& dataDir);

    Database& db() { return db_; }
    RawConnection& raw() { return raw_; }

    // The main database of a data set: "banco.db" in its directory.
    static QString mainFile(const QString& dataDir);

private:
    Session session_;
    Database db_;
    RawConnection raw_;
};

// Gives a baseline connection the platform connection's settings that change speed or durability,
// and checks that they took.
void copyConnectionSettings(Database& db, RawConnection& raw);

} // namespace tv::bench
