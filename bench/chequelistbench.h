#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/measurement.h"
#include "bench/rawlist.h"
#include "platform/table.h"

#include <QList>

namespace tv::bench {

// The main window's cheque list: opening it with the default date filter in due-date order, filtering
// it by holder, and jumping around it as a scrolling grid does. Leaves the table open with the
// default filter.
class ChequeListBench {
public:
    ChequeListBench(BenchConnections& connections, Table& cheques, const BenchOptions& options);
    QList<Comparison> run();

private:
    Comparison openList();
    Comparison filterByHolder();
    Comparison randomJumps();

    double oursOpen();
    double baselineRead(const char* sql, const std::vector<std::string>& params, RawList& into);
    double oursJumps(int seed, QStringList& names);
    double baselineJumps(int seed, QStringList& names);
    std::vector<int> jumpPositions(int seed) const;

    BenchConnections& connections_;
    Table& cheques_;
    const BenchOptions& options_;
    RawList baselineList_; // the default list as the baseline read it, for its jumps
};

} // namespace tv::bench
