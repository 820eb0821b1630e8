#pragma once

#include "platform/compiledfilter.h"
#include "platform/filter_ast.h"
#include "platform/filter_textsearch.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace tv {

namespace filter {

class BoundValues;

// The types a value is bound as.
enum class BoundType { Text, Integer, Double, Date, Boolean };

// A number compared with another: its SQL, whether it is a double rather than an integer, and
// whether it is a field (which must stay bare, so that its index serves the comparison).
struct NumberOperand {
    QString sql;
    bool isFloat;
    bool isField;
};

// A term of a sum of numbers, compiled when the dialect asks for it (its values are bound then).
struct NumberTerm {
    QString sql;
    bool isFloat;
    bool isIntegerField;
};

} // namespace filter

// What a compiled filter writes differently on each engine: how a value is bound, how LIKE, the
// word search and the case functions are spelt, and how numbers are compared and added, so that
// both engines give the same rows for the same filter. One implementation per engine; the compiler
// walks the filter and asks this part of the engine's dialect for every such piece.
class FilterDialect {
public:
    virtual ~FilterDialect() = default;

    using BoundType = filter::BoundType;
    using NumberOperand = filter::NumberOperand;
    using NumberTerm = filter::NumberTerm;

    // The placeholder a value of this type is bound to.
    virtual QString placeholder(BoundType type) const = 0;
    // The form in which the engine stores, and a filter binds, a date and a Boolean.
    virtual QVariant storedDate(const QDate& date) const = 0;
    virtual QVariant storedBoolean(bool value) const = 0;

    // (left op right) for two numbers.
    virtual QString compareNumbers(const NumberOperand& left, const QString& op,
                                   const NumberOperand& right) const = 0;
    // The operand [not] like the pattern (% and _ as wildcards, each taken literally after the
    // escape character when there is one), respecting case.
    virtual QString like(const QString& operand, bool negated, const QString& pattern, QChar escape,
                         filter::BoundValues& values) const = 0;
    // A condition that narrows a word search on the column to the rows its word index names (a
    // superset of the rows that have all the words); empty when no index serves these words. The
    // words are still tested on those rows, so the rows found never depend on it.
    virtual QString wordCandidates(const ColumnInfo& column, const QList<filter::SearchWord>& words,
                                   filter::BoundValues& values) const = 0;
    // The text column has the word (see filter_textsearch.h).
    virtual QString hasWord(const QString& column, const filter::SearchWord& word,
                            filter::BoundValues& values) const = 0;
    // upper() or lower() of a text, with Unicode case mapping.
    virtual QString changeCase(filter::CaseChange change, const QString& argument) const = 0;
    // The sum of `count` numbers, added from the left; null where a partial sum leaves its type (the
    // 64-bit integers for two integers, the doubles otherwise). `nextTerm` compiles the terms in turn.
    virtual QString addNumbers(int count, const std::function<NumberTerm()>& nextTerm,
                               filter::BoundValues& values) const = 0;
};

namespace filter {

// The bound values of a statement, in the order of their placeholders.
class BoundValues {
public:
    explicit BoundValues(const FilterDialect& dialect) : dialect_(dialect) {}

    // An empty text must stay a text: a null QString would be bound as NULL.
    QString text(const QString& value) {
        return bind(value.isNull() ? QStringLiteral("") : value, BoundType::Text);
    }
    // A qint64 or a double.
    QString number(const QVariant& value) {
        return bind(value, value.typeId() == QMetaType::Double ? BoundType::Double : BoundType::Integer);
    }
    QString date(const QDate& value) { return bind(dialect_.storedDate(value), BoundType::Date); }
    QString boolean(bool value) { return bind(dialect_.storedBoolean(value), BoundType::Boolean); }

    QVariantList take() { return std::move(values_); }

private:
    QString bind(const QVariant& value, BoundType type) {
        values_.append(value);
        return dialect_.placeholder(type);
    }

    const FilterDialect& dialect_;
    QVariantList values_;
};

} // namespace filter

} // namespace tv
