#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tv::bench {

// The names of the figures, in the order they are measured.
inline QStringList allFigures() {
    return {"user", "load", "memory", "pdf", "life", "agenda"};
}

// The engines measured, by name.
inline QStringList allEngines() {
    return {"sqlite", "postgres"};
}

struct BenchOptions {
    QString dataRoot = "/tmp/tarvolin-bench-data"; // cached generated databases
    QList<qint64> sizes{100000, 1000000};          // cheques, and as many clients, per data set
    QStringList engines = allEngines();            // the engines measured
    int runs = 5;                                  // runs of each timed figure
    int saves = 200;                               // cheques saved in the form by each side
    int jumps = 1000;                              // random positions read per run
    int lookups = 200;                             // cheque histories and counter warnings per run
    int workstations = 10;                         // processes of the load row
    int loadSeconds = 60;                          // how long they work
    qint64 pdfCheques = 10000;                     // cheques in the list written as a PDF (0: none)
    QStringList figures = allFigures();            // the figures measured, by name
    // Internal: the child process that reports the peak memory of holding a cheque list open.
    QString memoryChildDir;
    // Internal: a workstation of the load row, on this server database, with its number.
    QString loadChildDatabase;
    int loadChildNumber = 0;
};

inline bool measures(const BenchOptions& options, const QString& figure) {
    return options.figures.contains(figure);
}

// Reads the command line; prints the help and exits for --help or a bad option.
BenchOptions parseOptions(const QStringList& arguments);

// "100k", "1M".
QString sizeLabel(qint64 count);

} // namespace tv::bench
