// Times what a user waits for in the program, on SQLite and on PostgreSQL, beside the same
// statements run through the engine's own C interface and the best-index limit, and prints the
// medians and their ratios to the limit as Markdown tables.

#include "bench/agendabench.h"
#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/benchserver.h"
#include "bench/datasets.h"
#include "bench/lifebench.h"
#include "bench/loadbench.h"
#include "bench/memorybench.h"
#include "bench/pdflistbench.h"
#include "bench/report.h"
#include "bench/userfigures.h"
#include "util/error.h"

#include <QApplication>
#include <QTextStream>
#include <memory>
#include <sqlite3.h>

using namespace tv::bench;

namespace {

QString header(const BenchOptions& options) {
    QStringList sizes;
    for (qint64 size : options.sizes)
        sizes << sizeLabel(size);
    return QString(
               "What the user waits for, timed three ways in the same run on the same data: the program "
               "(off screen, from the key press until its events are handled), the same statements through "
               "the engine's C interface (SQLite %1, libpq), and the best-index limit (the same count, total "
               "and rows shown, from a copy of the database with the indexes an expert would add). Medians "
               "of %2 runs (%3 for the save). Data: %4 cheques and as many clients.\n\n")
        .arg(sqlite3_libversion())
        .arg(options.runs)
        .arg(options.saves)
        .arg(sizes.join(", "));
}

// The report figure draws text and the others drive the program's windows, which need the GUI
// application; nothing is shown, so they run on the offscreen platform. The memory child stays a plain
// console process, so that its figure holds the list and nothing else.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--memory-child"))
            return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

int runBench(const BenchOptions& options) {
    std::unique_ptr<BenchServer> server;
    if (options.engines.contains("postgres"))
        server = std::make_unique<BenchServer>(options.dataRoot);
    QList<FigureRow> figures;
    QStringList loads;
    QList<ReportRow> others;
    for (qint64 size : options.sizes) {
        for (const QString& name : options.engines) {
            const Engine engine = name == "sqlite" ? Engine::Sqlite : Engine::Postgres;
            const DataSet set = ensureDataSet(engine, size, options.dataRoot, server.get());
            QTextStream(stderr) << engineName(engine) << ", " << sizeLabel(size) << "\n";
            if (measures(options, "user"))
                for (const Figure& f : UserFigures(set, options).run())
                    figures << FigureRow{engineName(engine), sizeLabel(size), f};
            if (measures(options, "load") && engine == Engine::Postgres && loads.isEmpty())
                loads << loadTable(engineName(engine), sizeLabel(size), runLoad(set, options));
        }
        // Against SQLite's C interface on the platform's data set; the life figures come last, as
        // they add one event per cheque to the data set once and put back what their slips write.
        if (measures(options, "agenda") || measures(options, "life")) {
            BenchConnections connections(ensureDataset(options.dataRoot, size, size));
            if (measures(options, "agenda"))
                for (const Comparison& c : AgendaBench(connections, options).run())
                    others << reportRow(sizeLabel(size), c);
            if (measures(options, "life"))
                for (const Comparison& c : LifeBench(connections, options).run())
                    others << reportRow(sizeLabel(size), c);
        }
        if (measures(options, "memory"))
            others << measureListMemory(sizeLabel(size), ensureDataset(options.dataRoot, 0, 0),
                                        ensureDataset(options.dataRoot, size, size));
    }
    if (measures(options, "pdf") && options.pdfCheques > 0) {
        BenchConnections connections(ensureDataset(options.dataRoot, options.pdfCheques, options.pdfCheques));
        others << PdfListBench(connections, options).run(sizeLabel(options.pdfCheques));
    }
    QTextStream out(stdout);
    out << header(options);
    if (!figures.isEmpty())
        out << figureTable(figures) << "\n";
    for (const QString& load : loads)
        out << load << "\n";
    if (!others.isEmpty())
        out << "On SQLite, against SQLite's C interface:\n\n" << markdownTable(others);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    const BenchOptions options = parseOptions(app->arguments());
    try {
        if (!options.memoryChildDir.isEmpty())
            return runMemoryChild(options.memoryChildDir);
        if (!options.loadChildDatabase.isEmpty())
            return runLoadChild(options);
        return runBench(options);
    } catch (const tv::Error& e) {
        QTextStream(stderr) << "tarvolin-bench: " << e.text() << "\n";
        return 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "tarvolin-bench: " << e.what() << "\n";
        return 1;
    }
}
