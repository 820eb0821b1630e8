#pragma once

#include "tests/common/backends.h"

namespace tv {
class Database;
}

namespace tv::test {

// How much an engine read for the statements run on a database's connection while it is watched,
// in the engine's own measure: SQLite's virtual machine steps (a few per index entry or row it
// reads), the server's index entries and table rows read in the current transaction (the watch
// must run inside one there). Counts to compare between lists of different lengths, not times.
class EngineReads {
public:
    EngineReads(Database& db, Backend backend);
    ~EngineReads();
    EngineReads(const EngineReads&) = delete;
    EngineReads& operator=(const EngineReads&) = delete;

    // What was read since the watch began or since the last restart.
    qint64 read();
    void restart();

private:
    qint64 serverReads();
    static int sqliteStep(void* self);

    Database& db_;
    bool sqlite_;
    qint64 steps_ = 0;
    qint64 start_ = 0;
};

} // namespace tv::test
