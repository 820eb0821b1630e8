#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tv::test {

// Every text the sample table holds, for filters that should meet its rows.
QStringList storedTexts();

// What one engine made of a filter: the keys of the rows it selected, in the table's order, or
// the error that refused it.
struct FilterOutcome {
    bool refused = false;
    QString error;
    QList<qint64> keys;
};

// The sample table of the filter tests, with more rows that reach the edges of its types (the
// widest numbers, the first and last dates, characters that change size or meaning with case), in
// a SQLite file and in a database of the test PostgreSQL server (the backend fixture's scratch
// databases, both open at once), made as the program makes its tables and read through the
// data-access platform: a filter runs as the program runs it, compiled for each engine and read as
// a table's keys in the order of one of its indexes. Both engines hold the word index of `nome` and
// `obs` that a word search narrows its rows by; a second SQLite file without it gives the rows the
// word search finds by reading every row, which the indexed search must give too.
class FilterBackendPair {
public:
    FilterBackendPair(); // throws std::exception when either database cannot be made
    ~FilterBackendPair();
    FilterBackendPair(const FilterBackendPair&) = delete;
    FilterBackendPair& operator=(const FilterBackendPair&) = delete;

    // The orders the table can be read in: "" (the key) and the names of its indexes.
    static const QStringList& orders();

    FilterOutcome onSqlite(const QString& filter, const QString& order);
    FilterOutcome onPostgres(const QString& filter, const QString& order);
    FilterOutcome onSqliteWithoutWordIndex(const QString& filter, const QString& order);
    // What differs between the two engines' outcomes of the filter in that order (or between
    // SQLite's with and without its word index), or an empty text when they give the same keys in
    // the same order, or all refuse it (then `refused`, when given, is set).
    QString disagreement(const QString& filter, const QString& order, bool* refused = nullptr);

private:
    class Engine;

    std::unique_ptr<Engine> sqlite_;
    std::unique_ptr<Engine> postgres_;
    std::unique_ptr<Engine> sqliteWithoutWordIndex_;
};

} // namespace tv::test
