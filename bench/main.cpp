// Times the data-access platform against the same work done through SQLite's own C interface in
// the same run, and prints the medians, their ratios and the targets as a Markdown table.

#include "bench/agendabench.h"
#include "bench/appendbench.h"
#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/chequelist.h"
#include "bench/chequelistbench.h"
#include "bench/clientsearchbench.h"
#include "bench/datasets.h"
#include "bench/lifebench.h"
#include "bench/memorybench.h"
#include "bench/pdflistbench.h"
#include "bench/report.h"
#include "bench/savebench.h"
#include "util/error.h"

#include <QApplication>
#include <QTextStream>
#include <memory>
#include <sqlite3.h>

using namespace tv::bench;

namespace {

QList<ReportRow> benchDataSet(const QString& label, const QString& dataDir, const QString& emptyDataDir,
                              const BenchOptions& options) {
    QTextStream(stderr) << "Data set " << label << " (" << dataDir << ")\n";
    QList<ReportRow> rows;
    if (measures(options, "list") || measures(options, "search") || measures(options, "append") ||
        measures(options, "agenda")) {
        BenchConnections connections(dataDir);
        tv::Table cheques(connections.db(), "cheque");
        setUpChequeList(cheques);
        if (measures(options, "list"))
            for (const Comparison& c : ChequeListBench(connections, cheques, options).run())
                rows << reportRow(label, c);
        if (measures(options, "search"))
            for (const Comparison& c : ClientSearchBench(connections, options).run())
                rows << reportRow(label, c);
        if (measures(options, "agenda"))
            for (const Comparison& c : AgendaBench(connections, options).run())
                rows << reportRow(label, c);
        // Last of these: it changes the data set, and puts it back afterwards.
        if (measures(options, "append")) {
            cheques.open(); // left open by the list figures when they ran
            rows << reportRow(label, AppendBench(connections, cheques, options).run());
        }
    }
    // The program's own connections, opened after the others have closed; it changes the data set
    // too, and puts it back afterwards.
    // The cheque's life: it adds one event per cheque to the data set once, and puts back what its
    // slips write.
    if (measures(options, "life")) {
        BenchConnections connections(dataDir);
        for (const Comparison& c : LifeBench(connections, options).run())
            rows << reportRow(label, c);
    }
    if (measures(options, "save"))
        rows << SaveBench(dataDir, options).run(label);
    if (measures(options, "memory"))
        rows << measureListMemory(label, emptyDataDir, dataDir);
    return rows;
}

QString header(const BenchOptions& options) {
    return QString(
               "Tarvolin data-access platform against SQLite %1's C interface on the same data, in the same "
               "run. Times are medians of %2 runs (%3 for the append, %4 for the save); the ratio is ours / "
               "SQLite's. Data: N cheques and N clients. The memory row gives the peak resident memory of a "
               "process holding the list open, of one holding an empty list, and the difference.\n\n")
        .arg(sqlite3_libversion())
        .arg(options.runs)
        .arg(options.appends)
        .arg(options.saves);
}

// The report figure draws text and the save figure drives the program's windows, which need the
// GUI application; nothing is shown, so they run on the offscreen platform. The memory child stays a plain
// console process, so that its figure holds the list and nothing else.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--memory-child"))
            return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    // The memory child only holds a list open, so it starts no GUI application, whose start-up would
    // count in its peak memory; the others draw (the report) and show the program's windows (the save).
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    const BenchOptions options = parseOptions(app->arguments());
    try {
        if (!options.memoryChildDir.isEmpty())
            return runMemoryChild(options.memoryChildDir);
        const QString emptyDataDir =
            measures(options, "memory") ? ensureDataset(options.dataRoot, 0, 0) : QString();
        QList<ReportRow> rows;
        for (qint64 size : options.sizes)
            rows << benchDataSet(sizeLabel(size), ensureDataset(options.dataRoot, size, size), emptyDataDir,
                                 options);
        if (options.pdfCheques > 0) {
            BenchConnections connections(
                ensureDataset(options.dataRoot, options.pdfCheques, options.pdfCheques));
            rows << PdfListBench(connections, options).run(sizeLabel(options.pdfCheques));
        }
        QTextStream(stdout) << header(options) << markdownTable(rows);
    } catch (const tv::Error& e) {
        QTextStream(stderr) << "tarvolin-bench: " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "tarvolin-bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
