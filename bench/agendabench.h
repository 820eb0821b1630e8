#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/measurement.h"
#include "bench/statementlog.h"
#include "cheques/chequeregister.h"
#include "platform/table.h"

#include <QList>
#include <map>
#include <memory>
#include <vector>

namespace tv::bench {

// The agenda of the open cheques (F2 of the list): the days' counts, totals and marks as the agenda
// reads them, beside the same statements through SQLite's C interface; the agenda window opened on
// them (read, grouped, its tree and chart made), beside the same baseline, whose target is its time
// (300 ms at a million cheques) rather than a ratio. And the look-up of a stored copy that the
// cheque register runs before every save, beside its statements through the C interface, whose
// target is its time (1 ms).
class AgendaBench {
public:
    AgendaBench(BenchConnections& connections, const BenchOptions& options);
    QList<Comparison> run();

private:
    double oursRead();
    double oursWindow();
    double baseline();
    double oursCopyLookups();
    double baselineCopyLookups();
    std::vector<ChequeFields> newCheques(int count);
    QList<QVariantList> runAgain(const StatementLog::Statement& statement);

    BenchConnections& connections_;
    const BenchOptions& options_;
    StatementLog agendaLog_, copyLog_;
    qint64 oursCount_ = 0, oursCents_ = 0, baselineCount_ = 0, baselineCents_ = 0;
    int oursDays_ = 0, baselineDays_ = 0;
    Table cheques_;
    std::vector<ChequeFields> typed_;
    std::map<QString, std::unique_ptr<RawStatement>> prepared_;
};

} // namespace tv::bench
