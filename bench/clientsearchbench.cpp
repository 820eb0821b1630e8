/*
 * Times the client search window on the client table in name order, against SQLite statements. run
 * opens the table, reads every client code in (nome, codigo) order as the baseline list, checks
 * the counts match, picks name prefixes, runs both comparisons and closes the table. Prefix
 * locates return list positions on both sides, which is why the baseline list must match the
 * Table's order. The word search builds one filter over seven fields for the program, and SQL with
 * one words_begin call per field for the baseline.
 */
#include "bench/clientsearchbench.h"

#include "bench/declaredfields.h"

#include <algorithm>
#include <random>
#include <sqlite3.h>

namespace tv::bench {

namespace {

const QString searchWords = QStringLiteral("%MARIA* SILVA*%");
const QStringList searchedFields{"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "endereco"};

// The filter text the search window builds for the typed words MARIA SILVA.
QString wordSearchFilter() {
    // Produces one TEXTSEARCH clause per field joined by "or", e.g. "(TEXTSEARCH('<words>' IN
    // nome)) or (TEXTSEARCH('<words>' IN fantasia)) or …".
    QStringList parts;
    for (const QString& field : searchedFields)
        parts << QString("(TEXTSEARCH('%1' IN %2))").arg(searchWords, field);
    return parts.join(" or ");
}

// Seven placeholders, one per searched field, all bound to the same words in wordSearch; the ORDER
// BY matches the name order the Table uses.
QByteArray baselineWordSearchSql() {
    QStringList parts;
    for (const QString& field : searchedFields)
        parts << QString("words_begin(%1, ?)").arg(field);
    return ("SELECT codigo FROM cliente WHERE " + parts.join(" OR ") + " ORDER BY nome, codigo").toUtf8();
}

} // namespace

ClientSearchBench::ClientSearchBench(BenchConnections& connections, const BenchOptions& options)
    : connections_(connections), options_(options), clients_(connections.db(), "cliente") {
    declareFields(clients_);
    clients_.setIndexName("nome");
}

QList<Comparison> ClientSearchBench::run() {
    clients_.open();
    // nome alone can tie, so codigo fixes the order of equal names, making positions comparable
    // with the Table's.
    RawStatement all(connections_.raw(), "SELECT codigo FROM cliente ORDER BY nome, codigo");
    baselineList_ = readRawList(all);
    requireEqual(qint64(clients_.recordCount()), qint64(baselineList_.keys.size()), "clients in the list");
    prefixes_ = pickPrefixes();
    QList<Comparison> results;
    results << locatePrefixes() << wordSearch();
    clients_.close();
    return results;
}

// Prefixes of 3 to 5 characters of the names of random clients.
QStringList ClientSearchBench::pickPrefixes() {
    // The fixed seed gives the same prefixes on every run of the bench.
    std::mt19937_64 random(7);
    const qint64 first = connections_.raw().selectInt64("SELECT MIN(codigo) FROM cliente");
    const qint64 last = connections_.raw().selectInt64("SELECT MAX(codigo) FROM cliente");
    // Codes are drawn between the lowest and highest code; gaps are bridged by taking the next
    // existing code, with >= and LIMIT 1.
    std::uniform_int_distribution<qint64> code(first, last);
    std::uniform_int_distribution<int> length(3, 5);
    RawStatement nameOf(connections_.raw(),
                        "SELECT nome FROM cliente WHERE codigo >= ? ORDER BY codigo LIMIT 1");
    QStringList prefixes;
    // Allows up to ten draws per wanted prefix; a name shorter than the drawn length is skipped,
    // and if too few prefixes are found the require below fails.
    for (int attempt = 0; prefixes.size() < options_.prefixes && attempt < options_.prefixes * 10;
         ++attempt) {
        nameOf.bindInt64(1, code(random));
        if (nameOf.step()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(nameOf.get(), 0));
            const QString name = QString::fromUtf8(text ? text : "");
            const int size = length(random);
            if (name.size() >= size)
                prefixes << name.left(size);
        }
        nameOf.reset();
    }
    require(prefixes.size() == options_.prefixes, "too few client names to take prefixes from");
    return prefixes;
}

double ClientSearchBench::oursLocate(std::vector<int>& positions) {
    positions.clear();
    Stopwatch watch;
    watch.start();
    for (const QString& prefix : prefixes_)
        positions.push_back(clients_.locate("nome", prefix, true) ? clients_.recNo() - 1 : -1);
    return watch.stop();
}

// The same search: the first name at or after the prefix that begins with it, in index order, then
// its place in the list the baseline holds.
double ClientSearchBench::baselineLocate(std::vector<int>& positions) {
    // Prefixes are converted before the timer starts, so only the queries and the search for
    // positions are timed.
    std::vector<std::string> texts;
    std::vector<qint64> lengths;
    for (const QString& prefix : prefixes_) {
        texts.push_back(prefix.toStdString());
        // substr counts characters, so the length is taken in code points: "JOSÉ" gives 4, not the
        // 5 bytes of its UTF-8.
        lengths.push_back(prefix.toUcs4().size());
    }
    const std::vector<qint64>& keys = baselineList_.keys;
    positions.clear();
    Stopwatch watch;
    watch.start();
    RawStatement find(connections_.raw(),
                      "SELECT codigo FROM cliente WHERE nome >= ? AND substr(nome, 1, ?) = ? "
                      "ORDER BY nome, codigo LIMIT 1");
    for (size_t i = 0; i < texts.size(); ++i) {
        find.bindText(1, texts[i]);
        find.bindInt64(2, lengths[i]);
        find.bindText(3, texts[i]);
        int position = -1;
        if (find.step()) {
            // A linear search of the baseline list turns the code into a position; its cost is
            // part of the timed baseline.
            const auto it = std::find(keys.begin(), keys.end(), sqlite3_column_int64(find.get(), 0));
            position = it == keys.end() ? -1 : int(it - keys.begin());
        }
        find.reset();
        positions.push_back(position);
    }
    return watch.stop();
}

Comparison ClientSearchBench::locatePrefixes() {
    std::vector<int> oursPositions, baselinePositions;
    Comparison c = compare(
        QString("%1 prefix locates on client names (name order)").arg(prefixes_.size()), 2.0, options_.runs,
        [&] { return oursLocate(oursPositions); }, [&] { return baselineLocate(baselinePositions); });
    requireEqual(oursPositions, baselinePositions, "positions of the located clients");
    // Every prefix comes from an existing name, so -1 here means the search itself went wrong.
    require(std::find(oursPositions.begin(), oursPositions.end(), -1) == oursPositions.end(),
            "a prefix of an existing name was not found");
    return c;
}

Comparison ClientSearchBench::wordSearch() {
    RawList found;
    const QByteArray sql = baselineWordSearchSql();
    const std::string words = searchWords.toStdString();
    Comparison c = compare(
        "client word search over seven fields (MARIA* SILVA*), opened", 2.0, options_.runs,
        [this] {
            // Closed and re-filtered before each run, so each run times a full open with the word
            // filter.
            clients_.close();
            clients_.setFilter(wordSearchFilter());
            clients_.setFiltered(true);
            Stopwatch watch;
            watch.start();
            clients_.open();
            return watch.stop();
        },
        [&] {
            Stopwatch watch;
            watch.start();
            // Preparation is inside the timer, matching the program side's open.
            RawStatement search(connections_.raw(), sql.constData());
            for (int i = 1; i <= int(searchedFields.size()); ++i)
                search.bindText(i, words);
            found = readRawList(search);
            return watch.stop();
        });
    requireEqual(qint64(clients_.recordCount()), qint64(found.keys.size()),
                 "clients found by the word search");
    require(!found.keys.empty(), "the word search found no client");
    const int code = clients_.field("codigo").index();
    // Beyond the count, the first and last codes must match, which also checks that both sides use
    // the same order.
    requireEqual(clients_.valueAt(0, code).toLongLong(), found.keys.front(), "first client found");
    requireEqual(clients_.valueAt(clients_.recordCount() - 1, code).toLongLong(), found.keys.back(),
                 "last client found");
    return c;
}

} // namespace tv::bench
