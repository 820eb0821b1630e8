/*
 * Measures how much work an engine did between two points. On SQLite it counts virtual machine
 * instructions through a progress handler; on the server it sums the transaction's statistics of
 * index entries returned and table rows scanned. restart() takes the current count as the baseline
 * and read() gives the count minus it, so the constructor's restart() makes counting begin at
 * zero.
 */
#include "tests/platform/enginereads.h"

#include "platform/database.h"

#include <sqlite3.h>

namespace tv::test {

EngineReads::EngineReads(Database& db, Backend backend) : db_(db), sqlite_(backend == Backend::Local) {
    // A period of 1 calls sqliteStep after every virtual machine instruction, so steps_ counts
    // each one.
    if (sqlite_)
        sqlite3_progress_handler(db_.sqliteHandle(), 1, &EngineReads::sqliteStep, this);
    restart();
}

EngineReads::~EngineReads() {
    if (sqlite_)
        sqlite3_progress_handler(db_.sqliteHandle(), 0, nullptr, nullptr);
}

int EngineReads::sqliteStep(void* self) {
    ++static_cast<EngineReads*>(self)->steps_;
    // Returning 0 lets the statement continue; a non-zero value would interrupt it.
    return 0;
}

// The server counts what a transaction read until it ends; the statistics views themselves read
// only the catalog.
qint64 EngineReads::serverReads() {
    return db_
        .selectValue("SELECT (SELECT coalesce(sum(pg_stat_get_xact_tuples_returned(i.indexrelid)), 0) "
                     "FROM pg_index i JOIN pg_stat_xact_user_tables t ON t.relid = i.indrelid) + "
                     "(SELECT coalesce(sum(seq_tup_read), 0) FROM pg_stat_xact_user_tables)")
        .toLongLong();
}

qint64 EngineReads::read() {
    return (sqlite_ ? steps_ : serverReads()) - start_;
}

void EngineReads::restart() {
    start_ = sqlite_ ? steps_ : serverReads();
}

} // namespace tv::test
