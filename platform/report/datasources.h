#pragma once

#include "platform/report/report.h"

namespace tv {
class Query;
class Table;
} // namespace tv

// Report data read from the data-access platform: every field prints its display text, so a
// report shows values exactly as the windows do (money through its text handler, dates
// dd/mm/yyyy, lookups by their result).
namespace tv::report {

// A table walked from its first record to its last, in the order and under the filter it has.
// Data-bound widgets are not told of each step, only once when the walk ends; the table is
// left on its last record. Without a walk it reads the current record.
class TableSource : public DataSource {
public:
    explicit TableSource(Table& table) : table_(table) {}
    ~TableSource() override;
    TableSource(const TableSource&) = delete;
    TableSource& operator=(const TableSource&) = delete;

    void first() override;
    void next() override;
    bool eof() const override;
    QString text(const QString& field) const override;

private:
    void resume();

    Table& table_;
    bool suspended_ = false;
};

// The current row of an open query: the record of a one-row table such as the company's.
class QuerySource : public DataSource {
public:
    explicit QuerySource(const Query& query) : query_(query) {}

    // A query row is not walked by a report.
    void first() override {}
    void next() override {}
    bool eof() const override { return true; }
    QString text(const QString& field) const override;

private:
    const Query& query_;
};

} // namespace tv::report
