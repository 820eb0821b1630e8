#include "fuzz/filtergenerator.h"

#include <QDate>

namespace {

// Characters beside the table's own: what like, GLOB and regular expressions treat specially,
// quotes, separators, accents precomposed and combining, letters whose case changes their size or
// meaning, letters outside the basic plane, and spaces that are not plain spaces.
const QString& extraCharacters() {
    static const QString characters = QString::fromUtf8("aAmMsSzZ09 _%*?[]^$\\-.,;:'\"/()|+{}ãÃçÇéÉíóõúüÜ"
                                                        "ßǅǆǄİıſ\u212Aςσ Σªº²½\u00a0\t\n\u0301\u0303😀𝐀ﬁ€–");
    return characters;
}

const QStringList& numbers() {
    static const QStringList all = {"0",
                                    "1",
                                    "2",
                                    "5",
                                    "7",
                                    "10",
                                    "12",
                                    "100",
                                    "100.5",
                                    "3.25",
                                    "2.5",
                                    "0.1",
                                    "0.5",
                                    "0.30000000000000004",
                                    "1000000",
                                    "1000000000000000",
                                    "2147483647",
                                    "2147483648",
                                    "2000000000",
                                    "4294967294",
                                    "9223372036854775807",
                                    "9223372036854775808",
                                    "99999999999999999999",
                                    "1" + QString(308, u'0'),
                                    "17976931348623157" + QString(292, u'0'),
                                    "0." + QString(330, u'0') + "5",
                                    "00012",
                                    "3.0",
                                    "0.000"};
    return all;
}

const QStringList& dates() {
    static const QStringList all = {"2024-01-15", "2024-01-14", "2023-12-31", "2024-02-29",  "1800-01-01",
                                    "0001-01-01", "9999-12-31", "1999-12-31", "2099-12-31",  "2023-02-29",
                                    "2024-1-5",   "2024-13-01", "0000-01-01", "2024-01-15 ", ""};
    return all;
}

} // namespace

FilterGenerator::FilterGenerator(std::mt19937& random, QStringList tableTexts)
    : random_(random), texts_(std::move(tableTexts)) {}

int FilterGenerator::below(int n) {
    return n <= 1 ? 0 : int(random_() % unsigned(n));
}

bool FilterGenerator::chance(int percent) {
    return below(100) < percent;
}

QString FilterGenerator::spelled(const QString& word) {
    switch (below(8)) {
    case 0:
        return word.toUpper();
    case 1:
        return word.left(1).toUpper() + word.mid(1);
    default:
        return word;
    }
}

FilterGenerator::Kind FilterGenerator::anyKind() {
    static const QList<Kind> kinds = {Kind::Text,   Kind::Text, Kind::Text,   Kind::Number,
                                      Kind::Number, Kind::Date, Kind::Boolean};
    return pick(kinds);
}

QString FilterGenerator::field(Kind kind) {
    static const QList<QStringList> byKind = {
        {"nome", "obs", "uf"}, {"id", "qtd", "valor"}, {"data"}, {"ativo"}};
    // Now and then a field of another kind, a picture or a name the table lacks.
    if (chance(3))
        return spelled(pick(QStringList{"foto", "nada", "nome2", "id", "data"}));
    return spelled(pick(byKind[int(kind)]));
}

QString FilterGenerator::quoted(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\'', QLatin1String("''"));
    return u'\'' + escaped + u'\'';
}

// A part of one of the table's texts, or a few characters of the extra ones.
QString FilterGenerator::textPiece() {
    if (chance(70) && !texts_.isEmpty()) {
        const QString& text = pick(texts_);
        const int from = below(int(text.size()) + 1);
        const int length = chance(30) ? int(text.size()) : below(int(text.size()) - from + 1);
        return text.mid(from, length);
    }
    QString piece;
    for (int i = below(4); i >= 0; --i)
        piece += extraCharacters()[below(int(extraCharacters().size()))];
    return piece;
}

QString FilterGenerator::textLiteral() {
    QString text;
    for (int i = below(3); i >= 0; --i)
        text += textPiece();
    if (chance(15))
        text = chance(50) ? text.toUpper() : text.toLower();
    return quoted(text);
}

QString FilterGenerator::numberLiteral() {
    QString number;
    switch (below(4)) {
    case 0:
        number = QString::number(below(400) - 200);
        break;
    case 1:
        number = QString::number(below(20000) - 10000) + u'.' + QString::number(below(1000));
        break;
    default:
        number = pick(numbers());
    }
    if (chance(20) && !number.startsWith(u'-'))
        number.prepend(u'-');
    return number;
}

QString FilterGenerator::dateLiteral() {
    if (chance(30))
        return quoted(QDate(1 + below(9999), 1 + below(12), 1 + below(28)).toString(Qt::ISODate));
    return quoted(pick(dates()));
}

QString FilterGenerator::value(Kind kind, int depth) {
    switch (kind) {
    case Kind::Text:
        return textValue(depth);
    case Kind::Number:
        return numberValue(depth);
    case Kind::Date:
        if (chance(50))
            return field(kind);
        return dateLiteral();
    case Kind::Boolean:
        if (chance(50))
            return field(kind);
        return spelled(chance(50) ? "true" : "false");
    }
    return {};
}

QString FilterGenerator::textValue(int depth) {
    const int choice = below(depth > 0 ? 10 : 5);
    switch (choice) {
    case 0:
    case 1:
    case 2:
        return field(Kind::Text);
    case 3:
        return textLiteral();
    case 4:
        return chance(80) ? textLiteral() : numberLiteral();
    case 5:
    case 6:
        return spelled(chance(50) ? "upper" : "lower") + u'(' + textValue(depth - 1) + u')';
    case 7:
    case 8: {
        QString sum = textValue(depth - 1);
        for (int i = below(3); i >= 0; --i)
            sum += (chance(50) ? " + " : "+") + textValue(depth - 1);
        return sum;
    }
    default:
        return u'(' + textValue(depth - 1) + u')';
    }
}

QString FilterGenerator::numberValue(int depth) {
    const int choice = below(depth > 0 ? 8 : 5);
    switch (choice) {
    case 0:
    case 1:
    case 2:
        return field(Kind::Number);
    case 3:
        return numberLiteral();
    case 4:
        return chance(80) ? numberLiteral() : quoted(numberLiteral());
    case 5:
    case 6: {
        QString sum = numberValue(depth - 1);
        for (int i = below(3); i >= 0; --i)
            sum += " + " + numberValue(depth - 1);
        return sum;
    }
    default:
        return u'(' + numberValue(depth - 1) + u')';
    }
}

QString FilterGenerator::comparisonOperator() {
    static const QStringList operators = {"=", "<>", "!=", "<", "<=", ">", ">="};
    return pick(operators);
}

QString FilterGenerator::comparison(int depth) {
    const Kind left = anyKind();
    const Kind right = chance(8) ? anyKind() : left;
    return value(left, depth) + u' ' + comparisonOperator() + u' ' + value(right, depth);
}

QString FilterGenerator::nullTest(int depth) {
    const QString operand = value(anyKind(), depth);
    switch (below(4)) {
    case 0:
        return operand + spelled(" is null");
    case 1:
        return operand + spelled(" is not null");
    case 2:
        return operand + (chance(50) ? " = " : " <> ") + spelled("null");
    default:
        return spelled("null") + (chance(50) ? " = " : " <> ") + operand;
    }
}

QString FilterGenerator::likePattern() {
    QString pattern;
    for (int i = below(4); i >= 0; --i) {
        switch (below(5)) {
        case 0:
            pattern += u'%';
            break;
        case 1:
            pattern += QString(1 + below(3), u'_');
            break;
        default:
            pattern += textPiece();
        }
    }
    return quoted(pattern);
}

QString FilterGenerator::like(int depth) {
    const QString operand = chance(90) ? textValue(depth) : value(anyKind(), depth);
    return operand + spelled(chance(25) ? " not like " : " like ") + likePattern();
}

QString FilterGenerator::searchWords() {
    QString words;
    for (int i = below(3); i >= 0; --i) {
        QString word = textPiece();
        if (chance(40))
            word += u'*';
        if (chance(15))
            word = u'%' + word + u'%';
        words += (i > 0 ? " " : "") + word;
    }
    return quoted(words);
}

QString FilterGenerator::textSearch() {
    const QString searched = chance(95) ? field(Kind::Text) : field(anyKind());
    return spelled("textsearch") + u'(' + searchWords() + spelled(" in ") + searched + u')';
}

// Nesting near the language's limit, where SQLite's parser has least room: `not`, parentheses,
// and upper() of joined texts, from 6 to 10 levels deep.
QString FilterGenerator::deeplyNested() {
    const int levels = 6 + below(5);
    switch (below(3)) {
    case 0:
        return spelled("not ").repeated(levels) + comparison(0);
    case 1: {
        QString condition = comparison(0);
        for (int i = 0; i < levels; ++i)
            condition = QStringLiteral("(%1 %2 %3)")
                            .arg(comparison(0), spelled(chance(50) ? "and" : "or"), condition);
        return condition;
    }
    default: {
        QString text = field(Kind::Text);
        for (int i = 0; i < levels; ++i)
            text = QStringLiteral("%1(%2 + %3)").arg(spelled("upper"), field(Kind::Text), text);
        return text + u' ' + comparisonOperator() + u' ' + textValue(0);
    }
    }
}

QString FilterGenerator::condition(int depth) {
    if (chance(2))
        return deeplyNested();
    const int choice = below(depth > 0 ? 12 : 6);
    switch (choice) {
    case 0:
    case 1:
        return comparison(depth - 1);
    case 2:
        return nullTest(depth - 1);
    case 3:
        return like(depth - 1);
    case 4:
        return textSearch();
    case 5:
        return comparison(0);
    case 6:
        return spelled("not ") + condition(depth - 1);
    case 7:
        return u'(' + condition(depth - 1) + u')';
    case 8:
    case 9:
        return condition(depth - 1) + spelled(" and ") + condition(depth - 1);
    default:
        return condition(depth - 1) + spelled(" or ") + condition(depth - 1);
    }
}

QString FilterGenerator::piece() {
    if (chance(50))
        return condition(2);
    return value(anyKind(), 2);
}
