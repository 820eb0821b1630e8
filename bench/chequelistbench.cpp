/*
 * Times three cheque-list actions through the program's Table against hand-written SQLite
 * statements run through RawStatement. Each pair goes through compare, and afterwards the two
 * sides are checked for the same counts, cents or names. run calls the three in a fixed order:
 * openList fills baselineList_, whose keys randomJumps uses to turn list positions into rids.
 * filterByHolder puts the default filter back, so the jumps see the same list that was opened.
 */
#include "bench/chequelistbench.h"

#include "bench/chequelist.h"
#include "bench/declaredfields.h"

#include <random>
#include <sqlite3.h>

namespace tv::bench {

namespace {

QString holderFilter() {
    return defaultChequeFilter + QStringLiteral(" and nome like '%SILVA%'");
}

// The same conditions as the filters, written by hand; GLOB is SQLite's case-sensitive LIKE.
const char* const listSql = "SELECT rid, valor FROM cheque WHERE data >= ? AND data <= ? AND vencimento >= ? "
                            "AND vencimento <= ? ORDER BY vencimento, rid";
const char* const holderSql =
    "SELECT rid, valor FROM cheque WHERE data >= ? AND data <= ? AND vencimento >= ? "
    "AND vencimento <= ? AND nome GLOB ? ORDER BY vencimento, rid";
// The four values bind in order to the four placeholders of listSql and holderSql.
const std::vector<std::string> dateRange{"1800-01-01", "2099-12-31", "1800-01-01", "2099-12-31"};

// Adds the GLOB pattern as the fifth parameter, after the four dates.
std::vector<std::string> withHolderPattern() {
    std::vector<std::string> params = dateRange;
    params.push_back("*SILVA*");
    return params;
}

} // namespace

ChequeListBench::ChequeListBench(BenchConnections& connections, Table& cheques, const BenchOptions& options)
    : connections_(connections), cheques_(cheques), options_(options) {}

QList<Comparison> ChequeListBench::run() {
    QList<Comparison> results;
    results << openList() << filterByHolder() << randomJumps();
    return results;
}

// Closing and resetting the filter before each run means every run times a full open, not a
// reopen.
double ChequeListBench::oursOpen() {
    cheques_.close();
    cheques_.setFilter(defaultChequeFilter);
    cheques_.setFiltered(true);
    Stopwatch watch;
    watch.start();
    cheques_.open();
    return watch.stop();
}

// The timer starts before the statement is prepared, so preparation counts here just as opening
// counts on the program's side; parameters bind from index 1.
double ChequeListBench::baselineRead(const char* sql, const std::vector<std::string>& params, RawList& into) {
    Stopwatch watch;
    watch.start();
    RawStatement statement(connections_.raw(), sql);
    for (size_t i = 0; i < params.size(); ++i)
        statement.bindText(int(i) + 1, params[i]);
    into = readRawList(statement);
    return watch.stop();
}

Comparison ChequeListBench::openList() {
    Comparison c = compare(
        "open the cheque list (date filter, due-date order) and sum the cents", 1.5, options_.runs,
        [this] { return oursOpen(); }, [this] { return baselineRead(listSql, dateRange, baselineList_); });
    // These checks use the state the last run of each side left behind.
    requireEqual(qint64(cheques_.recordCount()), qint64(baselineList_.keys.size()), "cheques in the list");
    requireEqual(cheques_.sumCents(), baselineList_.cents, "cents of the list");
    return c;
}

Comparison ChequeListBench::filterByHolder() {
    RawList holderList;
    Comparison c = compare(
        "re-filter by holder (nome like '%SILVA%') and sum the cents", 1.5, options_.runs,
        [this] {
            // Put back outside the timed part, so only the switch to the holder filter is timed.
            cheques_.setFilter(defaultChequeFilter);
            Stopwatch watch;
            watch.start();
            cheques_.setFilter(holderFilter());
            return watch.stop();
        },
        [&] { return baselineRead(holderSql, withHolderPattern(), holderList); });
    requireEqual(qint64(cheques_.recordCount()), qint64(holderList.keys.size()),
                 "cheques of the holder filter");
    requireEqual(cheques_.sumCents(), holderList.cents, "cents of the holder filter");
    // An empty match would let both sides agree trivially.
    require(!holderList.keys.empty(), "the holder filter found no cheque");
    // Leaves the default list in place for randomJumps.
    cheques_.setFilter(defaultChequeFilter);
    return c;
}

// The same seed gives the same positions, so run k on each side visits the same records; the range
// 0 to recordCount-1 needs a non-empty list.
std::vector<int> ChequeListBench::jumpPositions(int seed) const {
    std::mt19937_64 random(std::uint64_t(seed) + 1);
    std::uniform_int_distribution<int> position(0, cheques_.recordCount() - 1);
    std::vector<int> positions(size_t(options_.jumps));
    for (int& p : positions)
        p = position(random);
    return positions;
}

double ChequeListBench::oursJumps(int seed, QStringList& names) {
    const std::vector<int> positions = jumpPositions(seed);
    const int nameField = cheques_.field("nome").index();
    names.clear();
    Stopwatch watch;
    watch.start();
    for (int position : positions) {
        // setRecNo counts from 1 and textAt from 0, hence the +1; every field is read, but only
        // the name is kept for the check.
        cheques_.setRecNo(position + 1);
        for (int f = 0; f < cheques_.fieldCount(); ++f) {
            const QString text = cheques_.textAt(position, f);
            if (f == nameField)
                names << text;
        }
    }
    return watch.stop();
}

// Reads every declared column of the row as the text SQLite gives for it, as a grid shows it.
double ChequeListBench::baselineJumps(int seed, QStringList& names) {
    const std::vector<int> positions = jumpPositions(seed);
    const QStringList columns = declaredColumns("cheque");
    const QByteArray sql = ("SELECT " + columns.join(", ") + " FROM cheque WHERE rid = ?").toUtf8();
    // Positions index baselineList_.keys, which is assumed to be in the same order as the Table's
    // list; openList checked only that the counts match.
    const int nameColumn = int(columns.indexOf("nome"));
    std::vector<std::string> row(size_t(columns.size()));
    std::vector<std::string> rowNames;
    Stopwatch watch;
    watch.start();
    RawStatement statement(connections_.raw(), sql.constData());
    sqlite3_stmt* st = statement.get();
    for (int position : positions) {
        statement.bindInt64(1, baselineList_.keys[size_t(position)]);
        // A rid that finds no row adds no name, which makes the name check below fail.
        if (statement.step()) {
            for (int c = 0; c < int(row.size()); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // sqlite3_column_text is called before sqlite3_column_bytes so the length matches
                // the text returned; a NULL gives an empty string.
                row[size_t(c)].assign(text ? text : "", size_t(sqlite3_column_bytes(st, c)));
            }
            rowNames.push_back(row[size_t(nameColumn)]);
        }
        statement.reset();
    }
    // Converting to QString happens after the timer stops, so it is not timed.
    const double ms = watch.stop();
    names.clear();
    for (const std::string& n : rowNames)
        names << QString::fromStdString(n);
    return ms;
}

Comparison ChequeListBench::randomJumps() {
    QList<QStringList> oursNames, baselineNames;
    // Each side has its own counter, so both get seeds 0, 1, 2… in run order, and emplaceBack
    // keeps one name list per run for the comparison.
    int oursSeed = 0, baselineSeed = 0;
    Comparison c = compare(
        QString("%1 jumps to random records, reading every field of the row").arg(options_.jumps), 2.0,
        options_.runs, [&] { return oursJumps(oursSeed++, oursNames.emplaceBack()); },
        [&] { return baselineJumps(baselineSeed++, baselineNames.emplaceBack()); });
    requireEqual(oursNames, baselineNames, "holder names of the visited records");
    return c;
}

} // namespace tv::bench
