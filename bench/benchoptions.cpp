/*
 * Turns the bench's command line into a BenchOptions. Each option's default comes from a
 * default-built BenchOptions, so the help text and the struct agree. parseOptions registers the
 * visible options and three hidden internal ones, parses them, then checks each value in turn. Any
 * bad value goes through usageError, which exits, so the function only ever returns options that
 * passed every check. sizeLabel shortens a data-set size for labels.
 */
#include "bench/benchoptions.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <cstdlib>

namespace tv::bench {

namespace {

// Prints the message and the full help to stderr, then ends the process with status 2, unlike the
// status 0 that --help ends with.
[[noreturn]] void usageError(QCommandLineParser& parser, const QString& message) {
    QTextStream(stderr) << message << "\n\n" << parser.helpText();
    std::exit(2);
}

// Accepts only text that toInt parses completely and that is above zero: "0", "-3", "5x" and an
// empty value all end the process with the option's name in the message.
int positive(QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value <= 0)
        usageError(parser, QString("--%1 needs a positive whole number").arg(name));
    return value;
}

} // namespace

BenchOptions parseOptions(const QStringList& arguments) {
    BenchOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Times what a user waits for in the program, beside the same statements run through the engine's C "
        "interface and the best-index limit, on SQLite and on PostgreSQL, in the same run, and prints "
        "Markdown "
        "tables of the medians and their ratios to the limit.");
    parser.addHelpOption();
    // Every default except --sizes is read from the freshly built options, so changing a default
    // in BenchOptions changes the help too; the --sizes default is a literal that has to be kept
    // in step with the struct by hand.
    parser.addOptions({
        {"data", "Directory of the cached generated databases.", "dir", options.dataRoot},
        {"sizes", "Data sets to measure: numbers of cheques (and of clients), comma-separated.", "list",
         "100000,1000000"},
        {"runs", "Runs of each timed figure.", "n", QString::number(options.runs)},
        {"engines", "Engines to measure, comma-separated, from " + allEngines().join(',') + ".", "list",
         allEngines().join(',')},
        {"workstations", "Processes of the load row.", "n", QString::number(options.workstations)},
        {"load-seconds", "How long the load row's processes work.", "n",
         QString::number(options.loadSeconds)},
        {"saves", "Cheques saved in the cheque form by each side.", "n", QString::number(options.saves)},
        {"figures",
         "Figures to measure, comma-separated, from " + allFigures().join(',') +
             " (the README's table comes from a run of all of them).",
         "list", allFigures().join(',')},
        {"jumps", "Random record positions read in each run.", "n", QString::number(options.jumps)},
        {"lookups", "Cheque histories and counter warnings read in each run.", "n",
         QString::number(options.lookups)},
        {"pdf-cheques", "Cheques in the list report written as a PDF (0: leave it out).", "n",
         QString::number(options.pdfCheques)},
    });
    // These three options are parsed like the others but hidden from --help, and they are copied
    // out without the checks the visible ones get.
    QCommandLineOption memoryChild("memory-child", "Internal: report the peak memory of an open cheque list.",
                                   "dir");
    memoryChild.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(memoryChild);
    QCommandLineOption loadChild("load-child", "Internal: a workstation of the load row on this database.",
                                 "database");
    loadChild.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(loadChild);
    QCommandLineOption loadNumber("load-number", "Internal: the number of a workstation of the load row.",
                                  "n", "0");
    loadNumber.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(loadNumber);
    // parse() is used rather than process(), so unknown options and missing values reach
    // usageError and give status 2.
    if (!parser.parse(arguments))
        usageError(parser, parser.errorText());
    // The "help" name exists only because addHelpOption registered it above.
    if (parser.isSet("help")) {
        QTextStream(stdout) << parser.helpText();
        std::exit(0);
    }
    options.dataRoot = parser.value("data");
    // Cleared first so the parsed list replaces the struct's default instead of being appended to
    // it.
    options.sizes.clear();
    // SkipEmptyParts drops empty pieces, so "100000,,1000000" or a trailing comma is accepted, and
    // an empty --sizes leaves no sizes without any error.
    for (const QString& part : parser.value("sizes").split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Each piece is trimmed, so "100000, 1000000" works; "1e6" or "-5" ends the process.
        const qint64 size = part.trimmed().toLongLong(&ok);
        if (!ok || size <= 0)
            usageError(parser, "--sizes needs positive whole numbers separated by commas");
        options.sizes << size;
    }
    options.runs = positive(parser, "runs");
    options.engines.clear();
    // Names must match allEngines exactly after trimming, with case counting; a name given twice
    // is kept twice.
    for (const QString& part : parser.value("engines").split(',', Qt::SkipEmptyParts)) {
        if (!allEngines().contains(part.trimmed()))
            usageError(parser, "--engines takes names from " + allEngines().join(','));
        options.engines << part.trimmed();
    }
    options.workstations = positive(parser, "workstations");
    options.loadSeconds = positive(parser, "load-seconds");
    options.saves = positive(parser, "saves");
    options.figures.clear();
    for (const QString& part : parser.value("figures").split(',', Qt::SkipEmptyParts)) {
        const QString figure = part.trimmed();
        if (!allFigures().contains(figure))
            usageError(parser, "--figures takes names from " + allFigures().join(','));
        options.figures << figure;
    }
    // Unlike sizes and engines, an empty figure list is refused, e.g. --figures=",".
    if (options.figures.isEmpty())
        usageError(parser, "--figures needs at least one name");
    options.jumps = positive(parser, "jumps");
    options.lookups = positive(parser, "lookups");
    bool pdfOk = false;
    // Parsed by hand instead of with positive(), because 0 is allowed here and means no PDF.
    options.pdfCheques = parser.value("pdf-cheques").toLongLong(&pdfOk);
    if (!pdfOk || options.pdfCheques < 0)
        usageError(parser, "--pdf-cheques needs a whole number, 0 or more");
    options.memoryChildDir = parser.value(memoryChild);
    options.loadChildDatabase = parser.value(loadChild);
    // Not checked: a value that is not a number gives 0, the same as the default.
    options.loadChildNumber = parser.value(loadNumber).toInt();
    return options;
}

// Uses the largest unit that divides the count exactly: 1000000 gives "1M", 100000 gives "100k",
// 2500000 gives "2500k", and 1500 stays "1500".
QString sizeLabel(qint64 count) {
    if (count >= 1000000 && count % 1000000 == 0)
        return QString("%1M").arg(count / 1000000);
    if (count >= 1000 && count % 1000 == 0)
        return QString("%1k").arg(count / 1000);
    return QString::number(count);
}

} // namespace tv::bench
