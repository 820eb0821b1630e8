#include "platform/filter_sqlite.h"

#include "platform/filter_literals.h"

#include <QStringList>

namespace tv {

QString SqliteFilterDialect::placeholder(BoundType) const {
    return QStringLiteral("?");
}

// Dates are 'yyyy-mm-dd' texts, which sort as the dates do; Booleans are 0 and 1.
QVariant SqliteFilterDialect::storedDate(const QDate& date) const {
    return QVariant(date.toString(Qt::ISODate));
}

QVariant SqliteFilterDialect::storedBoolean(bool value) const {
    return QVariant(qint64(value ? 1 : 0));
}

// The server compares an integer with a double as two doubles, SQLite exactly: they differ beyond
// 2^53. A field keeps its index; the server's integer columns hold 32 bits, which a double holds
// exactly.
QString SqliteFilterDialect::compareNumbers(const NumberOperand& left, const QString& op,
                                            const NumberOperand& right) const {
    QString leftSql = left.sql;
    QString rightSql = right.sql;
    if (left.isFloat && !right.isFloat && !right.isField)
        rightSql = QStringLiteral("CAST(%1 AS REAL)").arg(rightSql);
    if (right.isFloat && !left.isFloat && !left.isField)
        leftSql = QStringLiteral("CAST(%1 AS REAL)").arg(leftSql);
    return QStringLiteral("(%1 %2 %3)").arg(leftSql, op, rightSql);
}

// SQLite's LIKE ignores case; GLOB respects it, as the server's LIKE does.
QString SqliteFilterDialect::like(const QString& operand, bool negated, const QString& pattern, QChar escape,
                                  filter::BoundValues& values) const {
    const QString glob = values.text(filter::likeToGlob(pattern, escape));
    return QStringLiteral("(%1 %2GLOB %3)").arg(operand, negated ? QStringLiteral("NOT ") : QString(), glob);
}

// The full-text table of trigrams names the rows that can hold the words; tv_textsearch judges them.
QString SqliteFilterDialect::wordCandidates(const ColumnInfo& column, const QList<filter::SearchWord>& words,
                                            filter::BoundValues& values) const {
    if (!column.words)
        return {};
    const QString query = filter::trigramQuery(column.column, words);
    if (query.isEmpty())
        return {};
    return QStringLiteral("(%1 IN (SELECT rowid FROM %2 WHERE %2 MATCH %3))")
        .arg(column.words->key, column.words->table, values.text(query));
}

QString SqliteFilterDialect::hasWord(const QString& column, const filter::SearchWord& word,
                                     filter::BoundValues& values) const {
    const QString text = values.text(word.text);
    const QString prefix = values.number(qint64(word.prefix ? 1 : 0));
    return QStringLiteral("tv_textsearch(%1, %2, %3)").arg(column, text, prefix);
}

// SQLite's own upper() and lower() only know ASCII letters.
QString SqliteFilterDialect::changeCase(filter::CaseChange change, const QString& argument) const {
    return QStringLiteral("%1(%2)").arg(change == filter::CaseChange::Upper ? u"tv_upper" : u"tv_lower",
                                        argument);
}

QString SqliteFilterDialect::addNumbers(int count, const std::function<NumberTerm()>& nextTerm,
                                        filter::BoundValues&) const {
    QStringList terms;
    for (int i = 0; i < count; ++i)
        terms.append(nextTerm().sql);
    return QStringLiteral("tv_add(%1)").arg(terms.join(u", "));
}

} // namespace tv
