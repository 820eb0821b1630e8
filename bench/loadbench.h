#pragma once

#include "bench/benchoptions.h"
#include "bench/datasets.h"

#include <QList>
#include <QString>

namespace tv::bench {

// One command of the load row: how often the workstations ran it, and its median and 95th
// percentile times.
struct LoadCommand {
    QString command;
    int count = 0;
    double median = 0;
    double percentile95 = 0;
};

struct LoadResult {
    int workstations = 0;
    int seconds = 0;
    QList<LoadCommand> commands;
    qint64 saved = 0;    // cheques the workstations said they saved
    qint64 stored = 0;   // cheques of theirs in the database
    qint64 distinct = 0; // distinct movement numbers among them
};

// Several workstations (processes of this program) on one server database, each entering cheques in
// the cheque form and filtering the list by holder, for a while. Every saved cheque must be in the
// database once, with a movement number of its own. The cheques are removed afterwards.
LoadResult runLoad(const DataSet& set, const BenchOptions& options);

// A workstation's side: prints a line "save MS" or "filter MS" per command. Returns the exit status.
int runLoadChild(const BenchOptions& options);

} // namespace tv::bench
