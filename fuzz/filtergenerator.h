#pragma once

#include <QString>
#include <QStringList>
#include <random>

// Writes random filter texts over the fields of the filter tests' sample table: comparisons of
// fields and literals of every type, `is null`, `like` with `%` and `_`, `upper()`, `lower()`, `+`,
// TEXTSEARCH with accents and punctuation, `not`, `and`, `or` and parentheses. Most filters it
// writes are well typed, so that they compile and select rows; some mix types, so that both
// engines must refuse the same ones. Literals are drawn from the table's own texts, so that
// comparisons, patterns and searched words meet its rows.
class FilterGenerator {
public:
    FilterGenerator(std::mt19937& random, QStringList tableTexts);

    QString condition(int depth = 3);
    // A value of any kind, or a condition: a piece that can stand in for part of a filter.
    QString piece();

private:
    enum class Kind { Text, Number, Date, Boolean };

    int below(int n);
    bool chance(int percent);
    template <typename T> const T& pick(const QList<T>& items) { return items[below(int(items.size()))]; }

    Kind anyKind();
    QString field(Kind kind);
    QString spelled(const QString& word); // keywords and names ignore case
    QString value(Kind kind, int depth);
    QString textValue(int depth);
    QString numberValue(int depth);
    QString textLiteral();
    QString quoted(const QString& text);
    QString textPiece();
    QString numberLiteral();
    QString dateLiteral();
    QString comparisonOperator();
    QString comparison(int depth);
    QString nullTest(int depth);
    QString like(int depth);
    QString likePattern();
    QString textSearch();
    QString deeplyNested();
    QString searchWords();

    std::mt19937& random_;
    QStringList texts_;
};
