#include "platform/filter_postgres.h"

#include <cmath>
#include <limits>

namespace tv {

QString PostgresFilterDialect::placeholder(BoundType type) const {
    switch (type) {
    case BoundType::Text:
        return QStringLiteral("CAST(? AS text)");
    case BoundType::Integer:
        return QStringLiteral("CAST(? AS bigint)");
    case BoundType::Double:
        return QStringLiteral("CAST(? AS double precision)");
    case BoundType::Date:
        return QStringLiteral("CAST(? AS date)");
    case BoundType::Boolean:
        return QStringLiteral("CAST(? AS boolean)");
    }
    return QStringLiteral("?");
}

QVariant PostgresFilterDialect::storedDate(const QDate& date) const {
    return QVariant(date);
}

QVariant PostgresFilterDialect::storedBoolean(bool value) const {
    return QVariant(value);
}

QString PostgresFilterDialect::compareNumbers(const NumberOperand& left, const QString& op,
                                              const NumberOperand& right) const {
    return QStringLiteral("(%1 %2 %3)").arg(left.sql, op, right.sql);
}

// Without ESCAPE '' the server would take a backslash of the pattern as an escape.
QString PostgresFilterDialect::like(const QString& operand, bool negated, const QString& pattern,
                                    QChar escape, filter::BoundValues& values) const {
    const QString bound = values.text(pattern);
    const QString escapeSql = escape.isNull() ? QStringLiteral("''") : values.text(QString(escape));
    return QStringLiteral("(%1 %2LIKE %3 ESCAPE %4)")
        .arg(operand, negated ? QStringLiteral("NOT ") : QString(), bound, escapeSql);
}

// The server's planner finds the trigram index of the column (pg_trgm's GIN index on the column
// under the default collation) by itself, from the regular expression.
QString PostgresFilterDialect::wordCandidates(const ColumnInfo&, const QList<filter::SearchWord>&,
                                              filter::BoundValues&) const {
    return {};
}

// The column's "C" collation would make the expression ASCII-only; the database's default one
// has Unicode letters and case.
QString PostgresFilterDialect::hasWord(const QString& column, const filter::SearchWord& word,
                                       filter::BoundValues& values) const {
    const QString pattern = values.text(filter::postgresWordPattern(word));
    return QStringLiteral("(%1 COLLATE \"default\" ~* %2 %3)").arg(column, pattern, kPlanForItsValues);
}

// Under the columns' "C" collation upper() would only know ASCII letters.
QString PostgresFilterDialect::changeCase(filter::CaseChange change, const QString& argument) const {
    return QStringLiteral("%1((%2) COLLATE \"default\")")
        .arg(change == filter::CaseChange::Upper ? u"upper" : u"lower", argument);
}

// The server's + raises an error where a sum leaves its type, and an error would depend on the
// order in which it happens to evaluate the conditions: each pair is added only inside its type.
QString PostgresFilterDialect::addNumbers(int count, const std::function<NumberTerm()>& nextTerm,
                                          filter::BoundValues& values) const {
    QString total;
    bool totalIsFloat = false;
    for (int i = 0; i < count; ++i) {
        const NumberTerm term = nextTerm();
        QString sql = term.sql;
        // The server's integer columns hold 32 bits; their sums are worked out in 64.
        if (term.isIntegerField)
            sql = QStringLiteral("CAST(%1 AS bigint)").arg(sql);
        total = total.isEmpty() ? sql : add(total, sql, totalIsFloat || term.isFloat, values);
        totalIsFloat = totalIsFloat || term.isFloat;
    }
    return total;
}

// x + y, or null where the sum leaves its type; x and y are written once, in a common table
// expression, so that their values are bound in order and nested sums do not grow.
QString PostgresFilterDialect::add(const QString& x, const QString& y, bool isFloat,
                                   filter::BoundValues& values) {
    // An integer beside a double is added as a double, as + does; taken so at once, it never
    // meets abs() as an integer (abs of the lowest 64-bit integer is an error).
    const QString operands =
        isFloat ? QStringLiteral("CAST(%1 AS double precision), CAST(%2 AS double precision)")
                : QStringLiteral("%1, %2");
    const QString terms = QStringLiteral("(WITH tv_soma(x, y) AS MATERIALIZED (VALUES (%1)) SELECT CASE ")
                              .arg(operands.arg(x, y));
    if (!isFloat) {
        const QString lowest = values.number(std::numeric_limits<qint64>::min());
        const QString highest = values.number(std::numeric_limits<qint64>::max());
        return terms + QStringLiteral("WHEN CAST(x AS numeric) + CAST(y AS numeric) BETWEEN %1 AND %2 "
                                      "THEN x + y END FROM tv_soma)")
                           .arg(lowest, highest);
    }
    // Beside a term under 2^970, or one of the other sign (or zero), no sum reaches the largest
    // double.
    // Both terms from 2^970 up halve exactly, and the sum overflows exactly when the sum of
    // the halves rounds to 2^1023 or more; halving smaller terms could underflow, which
    // the server reports as an error.
    const QString small = values.number(std::ldexp(1.0, 970));
    const QString small2 = values.number(std::ldexp(1.0, 970));
    const QString half = values.number(0.5);
    const QString half2 = values.number(0.5);
    const QString limit = values.number(std::ldexp(1.0, 1023));
    return terms + QStringLiteral("WHEN abs(x) < %1 OR abs(y) < %2 OR sign(x) <> sign(y) THEN x + y "
                                  "WHEN abs(x * %3 + y * %4) < %5 THEN x + y END FROM tv_soma)")
                       .arg(small, small2, half, half2, limit);
}

} // namespace tv
