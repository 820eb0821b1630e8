#pragma once

#include "bench/benchoptions.h"
#include "bench/datasets.h"
#include "bench/measurement.h"
#include "bench/statementlog.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace tv::bench {

class Program;

// What a user waits for in the program, on one data set of one engine, each beside the same
// statements run through the engine's C interface and the best-index limit: the start until the
// list and its total show, the filter by holder, each order key F6 to F9, a word typed key by key
// in the client search, random jumps in the list, and a new cheque saved in the cheque form until
// the list shows it. Every figure checks that its three sides showed the same: the count, the total
// to the cent and the rows shown, in order.
class UserFigures {
public:
    UserFigures(const DataSet& set, const BenchOptions& options);
    ~UserFigures();
    QList<Figure> run();

private:
    Figure start();
    Figure holderFilter();
    QList<Figure> orderKeys();
    Figure wordSearch(bool pauseAfterEachKey);
    Figure firstJumps();
    Figure jumps();
    Figure save();

    // Runs a step of the program's with its statements logged; gives its milliseconds.
    double logged(const std::function<void()>& step);
    double replayed(const StatementLog::ValueSwap& swap = {});
    RawClient& limit();

    const DataSet& set_;
    const BenchOptions& options_;
    std::unique_ptr<Program> program_;
    StatementLog log_;
    QStringList pragmas_; // the program's SQLite connection settings, for the same-SQL side
    std::unique_ptr<RawClient> same_;
    std::unique_ptr<RawClient> limit_;
};

} // namespace tv::bench
