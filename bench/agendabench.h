#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/measurement.h"

#include <QList>

namespace tv::bench {

// The agenda of the open cheques (F2 of the list): reading the open cheques by due date and grouping
// them by day and by week with counts and totals, beside the same query and grouping through SQLite's
// C interface; and the agenda window opened on them (read, grouped, its tree and chart made), beside
// the same baseline, whose target is its time (300 ms at a million cheques) rather than a ratio.
class AgendaBench {
public:
    AgendaBench(BenchConnections& connections, const BenchOptions& options);
    QList<Comparison> run();

private:
    double oursRead();
    double oursWindow();
    double baseline();

    BenchConnections& connections_;
    const BenchOptions& options_;
    qint64 oursCount_ = 0, oursCents_ = 0, baselineCount_ = 0, baselineCents_ = 0;
    int oursDays_ = 0, baselineDays_ = 0;
};

} // namespace tv::bench
