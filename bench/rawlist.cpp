/*
 * Reads a statement's rows into a list: the first column gives each row's key, and a second
 * column, when present, adds its non-null amounts to a running total in cents.
 */
#include "bench/rawlist.h"

#include "util/ufuncoes.h"

#include <sqlite3.h>

namespace tv::bench {

RawList readRawList(RawStatement& statement) {
    RawList list;
    sqlite3_stmt* st = statement.get();
    const bool withAmount = sqlite3_column_count(st) > 1;
    while (statement.step()) {
        list.keys.push_back(sqlite3_column_int64(st, 0));
        if (withAmount && sqlite3_column_type(st, 1) != SQLITE_NULL)
            list.cents += centavosabnt(sqlite3_column_double(st, 1));
    }
    return list;
}

} // namespace tv::bench
