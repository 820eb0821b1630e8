#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/measurement.h"
#include "platform/table.h"

#include <QList>
#include <vector>

namespace tv::bench {

// The cheque's life after the counter on a data set with one event per cheque and a share of
// returned cheques: opening a cheque's history, the counter warning's look-up of a holder and her
// client, and a deposit slip of 1,000 cheques written in one transaction.
class LifeBench {
public:
    LifeBench(BenchConnections& connections, const BenchOptions& options);
    QList<Comparison> run();

private:
    struct Picked {
        qint64 rid;
        double movimento;
        QString cnpj, ie;
        qint64 codigo;
    };
    void addEvents();
    std::vector<Picked> pick(int count);
    Comparison history();
    Comparison warning();
    Comparison slip();
    void undoSlip(const std::vector<qint64>& rids);

    BenchConnections& connections_;
    const BenchOptions& options_;
    Table cheques_;
    std::vector<Picked> picked_;
};

} // namespace tv::bench
