#pragma once

#include "bench/rawsqlite.h"

#include <QtGlobal>
#include <vector>

namespace tv::bench {

// What the baseline reads when it opens a list: the row keys in order and, when the statement
// has a second column, the total of its amounts in displayed cents.
struct RawList {
    std::vector<qint64> keys;
    qint64 cents = 0;
};

// Steps a bound statement to its end: the first column is the key, the optional second the amount.
RawList readRawList(RawStatement& statement);

} // namespace tv::bench
