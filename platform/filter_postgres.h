#pragma once

#include "platform/filter_dialect.h"

namespace tv {

// Written into a statement whose plan must be made for the values it runs with: a plan made once
// for any value of a word search takes the pattern for a common one and reads the whole table in
// the order's index instead of the few rows its trigram index names.
inline const QString kPlanForItsValues = QStringLiteral("/* plan for its values */");

// Filters on PostgreSQL. Every placeholder is cast to its type, so the server never has to guess
// the type of a parameter (`? || ?`, `? + ?`) and a number is never rounded to fit an integer
// column. Texts are compared under the columns' "C" collation, by their bytes, as SQLite does;
// the case functions and the word search take the database's own collation, which knows Unicode.
class PostgresFilterDialect final : public FilterDialect {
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

private:
    static QString add(const QString& x, const QString& y, bool isFloat, filter::BoundValues& values);
};

} // namespace tv
