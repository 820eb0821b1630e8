#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/report.h"

namespace tv::bench {

// The list report of the main window written as a PDF file, as its command makes it (logo read
// from its file, every cheque of the list walked, the total label set), beside the same lines
// drawn straight onto a PDF writer from rows read through SQLite's C interface. The target is
// absolute: a shop waits for this file.
class PdfListBench {
public:
    PdfListBench(BenchConnections& connections, const BenchOptions& options);
    ReportRow run(const QString& size);

private:
    double ours();
    double baseline();

    BenchConnections& connections_;
    const BenchOptions& options_;
    QString logoFile_;
    QString oursFile_, baselineFile_;
};

} // namespace tv::bench
