#pragma once

#include "platform/filter_dialect.h"

namespace tv {

// Filters on SQLite. Values are bound bare. Where SQLite's own functions differ from the server's
// (LIKE ignores case, upper() knows only ASCII, + overflows to a double) the filter calls GLOB and
// the functions of sqlitefunctions.h instead.
class SqliteFilterDialect final : public FilterDialect {
public:
    QString placeholder(BoundType type) const override;
    QVariant storedDate(const QDate& date) const override;
    QVariant storedBoolean(bool value) const override;
    QString compareNumbers(const NumberOperand& left, const QString& op,
                           const NumberOperand& right) const override;
    QString like(const QString& operand, bool negated, const QString& pattern, QChar escape,
                 filter::BoundValues& values) const override;
    QString wordCandidates(const ColumnInfo& column, const QList<filter::SearchWord>& words,
                           filter::BoundValues& values) const override;
    QString hasWord(const QString& column, const filter::SearchWord& word,
                    filter::BoundValues& values) const override;
    QString changeCase(filter::CaseChange change, const QString& argument) const override;
    QString addNumbers(int count, const std::function<NumberTerm()>& nextTerm,
                       filter::BoundValues& values) const override;
};

} // namespace tv
