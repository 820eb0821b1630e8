#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tv::bench {

struct BenchOptions {
    QString dataRoot = "/tmp/tarvolin-bench-data"; // cached generated databases
    QList<qint64> sizes{100000, 1000000};          // cheques, and as many clients, per data set
    int runs = 5;                                  // runs of each timed figure
    int appends = 200;                             // appended cheques of each side
    int jumps = 1000;                              // random positions read per run
    int prefixes = 200;                            // client name prefixes located per run
    qint64 pdfCheques = 10000;                     // cheques in the list written as a PDF (0: none)
    // Internal: the child process that reports the peak memory of holding a cheque list open.
    QString memoryChildDir;
};

// Reads the command line; prints the help and exits for --help or a bad option.
BenchOptions parseOptions(const QStringList& arguments);

// "100k", "1M".
QString sizeLabel(qint64 count);

} // namespace tv::bench
