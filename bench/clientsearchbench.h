#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/measurement.h"
#include "bench/rawlist.h"
#include "platform/table.h"

#include <QList>
#include <QStringList>

namespace tv::bench {

// The client search window on the client table in name order: locating a typed name prefix, and
// the word search over seven fields that it falls back to.
class ClientSearchBench {
public:
    ClientSearchBench(BenchConnections& connections, const BenchOptions& options);
    QList<Comparison> run();

private:
    Comparison locatePrefixes();
    Comparison wordSearch();
    QStringList pickPrefixes();

    double oursLocate(std::vector<int>& positions);
    double baselineLocate(std::vector<int>& positions);

    BenchConnections& connections_;
    const BenchOptions& options_;
    Table clients_;
    RawList baselineList_; // every client in name order, as the baseline holds the list
    QStringList prefixes_;
};

} // namespace tv::bench
