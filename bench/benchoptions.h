#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tv::bench {

// The names of the figures, in the order they are measured.
inline QStringList allFigures() {
    return {"list", "search", "append", "save", "memory", "life", "agenda"};
}

struct BenchOptions {
    QString dataRoot = "/tmp/tarvolin-bench-data"; // cached generated databases
    QList<qint64> sizes{100000, 1000000};          // cheques, and as many clients, per data set
    int runs = 5;                                  // runs of each timed figure
    int appends = 200;                             // appended cheques of each side
    int saves = 200;                               // cheques saved in the form by each side
    int jumps = 1000;                              // random positions read per run
    int prefixes = 200;                            // client name prefixes located per run
    qint64 pdfCheques = 10000;                     // cheques in the list written as a PDF (0: none)
    QStringList figures = allFigures();            // the figures measured, by name
    // Internal: the child process that reports the peak memory of holding a cheque list open.
    QString memoryChildDir;
};

inline bool measures(const BenchOptions& options, const QString& figure) {
    return options.figures.contains(figure);
}

// Reads the command line; prints the help and exits for --help or a bad option.
BenchOptions parseOptions(const QStringList& arguments);

// "100k", "1M".
QString sizeLabel(qint64 count);

} // namespace tv::bench
