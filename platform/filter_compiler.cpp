#include "platform/filter_compiler.h"

#include "platform/dberror.h"
#include "platform/filter_error.h"
#include "platform/filter_literals.h"
#include "platform/filter_textsearch.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>

namespace tv::filter {

namespace {

enum class ValueKind { Text, Number, Date, Boolean };

// The terms a sum of numbers may have: on the server every term nests one more subquery, and
// SQLite takes at most 127 arguments in one call.
constexpr int maxNumberTerms = 100;

QString kindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::Text:
        return QStringLiteral("um texto");
    case ValueKind::Number:
        return QStringLiteral("um número");
    case ValueKind::Date:
        return QStringLiteral("uma data");
    case ValueKind::Boolean:
        return QStringLiteral("um valor lógico");
    }
    return {};
}

// The type of a value expression. A value made of literals only takes the type of what it is
// compared with; a value with a field in it imposes its own.
struct ValueType {
    ValueKind kind;
    bool literalOnly;
};

// Field names of the filter, resolved once each against the table.
class Columns {
public:
    explicit Columns(const ColumnResolver& resolve) : resolve_(resolve) {}

    ColumnInfo find(const QString& name, int position) {
        const QString key = name.toLower();
        auto it = known_.constFind(key);
        if (it != known_.constEnd())
            return *it;
        std::optional<ColumnInfo> info = resolve_(name);
        if (!info && key != name)
            info = resolve_(key);
        if (!info)
            throw DbError(
                QStringLiteral("Campo desconhecido no filtro: %1 (posição %2)").arg(name).arg(position));
        return *known_.insert(key, *info);
    }

    ValueKind kind(const QString& name, int position) {
        const ColumnInfo info = find(name, position);
        if (isTextType(info.type))
            return ValueKind::Text;
        if (isNumericType(info.type))
            return ValueKind::Number;
        if (info.type == FieldType::Date)
            return ValueKind::Date;
        if (info.type == FieldType::Boolean)
            return ValueKind::Boolean;
        failAt(position,
               QStringLiteral("o campo %1 guarda uma imagem e não pode ser usado em filtro").arg(name));
    }

private:
    const ColumnResolver& resolve_;
    QHash<QString, ColumnInfo> known_;
};

QString comparisonOperator(CompareOp op) {
    switch (op) {
    case CompareOp::Equal:
        return QStringLiteral("=");
    case CompareOp::NotEqual:
        return QStringLiteral("<>");
    case CompareOp::Less:
        return QStringLiteral("<");
    case CompareOp::LessEqual:
        return QStringLiteral("<=");
    case CompareOp::Greater:
        return QStringLiteral(">");
    case CompareOp::GreaterEqual:
        return QStringLiteral(">=");
    }
    return {};
}

bool isEquality(CompareOp op) {
    return op == CompareOp::Equal || op == CompareOp::NotEqual;
}

// Statements are built piece by piece in reading order, so that the values are bound in the order
// of their placeholders; every piece is therefore computed in its own statement.
class Compiler {
public:
    Compiler(const ColumnResolver& resolve, const FilterDialect& dialect)
        : dialect_(dialect), columns_(resolve), values_(dialect) {}

    CompiledFilter run(const Expr& root) {
        QString sql = condition(root);
        return {std::move(sql), values_.take(), narrows(root), !narrowed_.isEmpty()};
    }

private:
    [[noreturn]] static void notACondition(const Expr& e) {
        failAt(e.position, QStringLiteral("esperava uma condição (como campo = valor), encontrou um valor"));
    }
    [[noreturn]] static void notAValue(const Expr& e) {
        failAt(e.position, QStringLiteral("uma condição não pode ser usada como valor"));
    }

    QString condition(const Expr& e) {
        if (const auto* c = std::get_if<Comparison>(&e.node))
            return comparison(e, *c);
        if (const auto* t = std::get_if<NullTest>(&e.node))
            return nullTest(*t);
        if (const auto* l = std::get_if<LikeTest>(&e.node))
            return like(e, *l);
        if (const auto* s = std::get_if<TextSearch>(&e.node))
            return textSearch(*s);
        if (const auto* l = std::get_if<Logical>(&e.node))
            return logical(*l);
        if (const auto* n = std::get_if<Negation>(&e.node)) {
            const QString operand = condition(*n->operand);
            return QStringLiteral("(NOT %1)").arg(operand);
        }
        notACondition(e);
    }

    QString logical(const Logical& l) {
        QStringList parts;
        for (const ExprPtr& operand : l.operands)
            parts.append(condition(*operand));
        return QLatin1Char('(') + parts.join(l.junction == Junction::And ? u" AND " : u" OR ") +
               QLatin1Char(')');
    }

    // `x = null` and `x <> null` read as the null tests users mean by them.
    QString comparisonWithNull(const Expr& e, const Comparison& c) {
        const bool leftNull = std::holds_alternative<NullLiteral>(c.left->node);
        const bool rightNull = std::holds_alternative<NullLiteral>(c.right->node);
        if (leftNull && rightNull)
            failAt(e.position, QStringLiteral("null comparado com null"));
        if (!isEquality(c.op))
            failAt(e.position, QStringLiteral("null só pode ser comparado com = ou <>"));
        const QString operand = typedValue(leftNull ? *c.right : *c.left);
        return QStringLiteral("(%1 IS %2NULL)").arg(operand, c.op == CompareOp::Equal ? u"" : u"NOT ");
    }

    QString comparison(const Expr& e, const Comparison& c) {
        if (std::holds_alternative<NullLiteral>(c.left->node) ||
            std::holds_alternative<NullLiteral>(c.right->node))
            return comparisonWithNull(e, c);
        const ValueType left = typeOf(*c.left);
        const ValueType right = typeOf(*c.right);
        if (!left.literalOnly && !right.literalOnly && left.kind != right.kind)
            failAt(e.position, QStringLiteral("não é possível comparar %1 com %2")
                                   .arg(kindName(left.kind), kindName(right.kind)));
        const ValueKind kind = !left.literalOnly ? left.kind : !right.literalOnly ? right.kind : left.kind;
        if (kind == ValueKind::Boolean && !isEquality(c.op))
            failAt(e.position, QStringLiteral("valores lógicos só podem ser comparados com = ou <>"));
        const QString leftSql = value(*c.left, kind);
        const QString rightSql = value(*c.right, kind);
        if (kind == ValueKind::Number)
            return dialect_.compareNumbers(numberOperand(*c.left, leftSql), comparisonOperator(c.op),
                                           numberOperand(*c.right, rightSql));
        return QStringLiteral("(%1 %2 %3)").arg(leftSql, comparisonOperator(c.op), rightSql);
    }

    NumberOperand numberOperand(const Expr& e, const QString& sql) {
        return {sql, isFloatValue(e), std::holds_alternative<FieldRef>(e.node)};
    }

    QString nullTest(const NullTest& t) {
        const QString operand = typedValue(*t.operand);
        return QStringLiteral("(%1 IS %2NULL)").arg(operand, t.negated ? u"NOT " : u"");
    }

    QString like(const Expr& e, const LikeTest& l) {
        const ValueType type = typeOf(*l.operand);
        if (!type.literalOnly && type.kind != ValueKind::Text)
            failAt(e.position,
                   QStringLiteral("like só se aplica a textos, não a %1").arg(kindName(type.kind)));
        const QString operand = value(*l.operand, ValueKind::Text);
        return dialect_.like(operand, l.negated, l.pattern, l.escape, values_);
    }

    // Whether every row the condition takes is among those the word indexes of its word searches
    // name: one of the conditions of an `and`, all of an `or`.
    bool narrows(const Expr& e) const {
        if (const auto* s = std::get_if<TextSearch>(&e.node))
            return narrowed_.contains(s);
        const auto* l = std::get_if<Logical>(&e.node);
        if (!l)
            return false;
        const auto narrowing = [this](const ExprPtr& operand) {
            return narrows(*operand);
        };
        return l->junction == Junction::And ? std::any_of(l->operands.begin(), l->operands.end(), narrowing)
                                            : std::all_of(l->operands.begin(), l->operands.end(), narrowing);
    }

    QString textSearch(const TextSearch& s) {
        const ColumnInfo column = columns_.find(s.field.name, s.fieldPosition);
        if (columns_.kind(s.field.name, s.fieldPosition) != ValueKind::Text)
            failAt(s.fieldPosition,
                   QStringLiteral("textsearch só procura em campos de texto, e %1 não é").arg(s.field.name));
        const QList<SearchWord> words = splitSearchText(s.words);
        if (words.isEmpty())
            return QStringLiteral("(%1 IS NOT NULL)").arg(column.column);
        QStringList parts;
        const QString candidates = dialect_.wordCandidates(column, words, values_);
        if (!candidates.isEmpty()) {
            parts.append(candidates);
            narrowed_.insert(&s);
        }
        for (const SearchWord& word : words)
            parts.append(dialect_.hasWord(column.column, word, values_));
        return QLatin1Char('(') + parts.join(u" AND ") + QLatin1Char(')');
    }

    ValueType typeOf(const Expr& e) {
        if (const auto* f = std::get_if<FieldRef>(&e.node))
            return {columns_.kind(f->name, e.position), false};
        if (std::holds_alternative<TextLiteral>(e.node))
            return {ValueKind::Text, true};
        if (std::holds_alternative<NumberLiteral>(e.node))
            return {ValueKind::Number, true};
        if (std::holds_alternative<BooleanLiteral>(e.node))
            return {ValueKind::Boolean, true};
        if (std::holds_alternative<NullLiteral>(e.node))
            failAt(e.position, QStringLiteral("null só pode ser usado em = null, <> null ou is null"));
        if (std::holds_alternative<CaseCall>(e.node))
            return {ValueKind::Text, false};
        if (const auto* s = std::get_if<Sum>(&e.node))
            return sumType(*s);
        notAValue(e);
    }

    ValueType sumType(const Sum& s) {
        std::optional<ValueType> fixed;
        bool anyText = false;
        for (const ExprPtr& term : s.terms) {
            const ValueType t = typeOf(*term);
            anyText = anyText || t.kind == ValueKind::Text;
            if (t.literalOnly)
                continue;
            if (fixed && fixed->kind != t.kind)
                failAt(term->position, QStringLiteral("não é possível juntar %1 com %2")
                                           .arg(kindName(fixed->kind), kindName(t.kind)));
            fixed = t;
        }
        if (fixed)
            return *fixed;
        return {anyText ? ValueKind::Text : ValueKind::Number, true};
    }

    QString typedValue(const Expr& e) { return value(e, typeOf(e).kind); }

    QString value(const Expr& e, ValueKind kind) {
        if (const auto* f = std::get_if<FieldRef>(&e.node))
            return field(e, *f, kind);
        if (const auto* t = std::get_if<TextLiteral>(&e.node))
            return textLiteral(e, t->value, kind);
        if (const auto* n = std::get_if<NumberLiteral>(&e.node))
            return numberLiteral(e, n->spelling, kind);
        if (const auto* b = std::get_if<BooleanLiteral>(&e.node)) {
            if (kind != ValueKind::Boolean)
                failAt(e.position, QStringLiteral("true e false só servem para valores lógicos; esperava %1")
                                       .arg(kindName(kind)));
            return values_.boolean(b->value);
        }
        if (const auto* c = std::get_if<CaseCall>(&e.node))
            return caseCall(e, *c, kind);
        if (const auto* s = std::get_if<Sum>(&e.node))
            return sum(e, *s, kind);
        typeOf(e); // reports null and conditions where a value was expected
        notAValue(e);
    }

    QString field(const Expr& e, const FieldRef& f, ValueKind kind) {
        const ValueKind own = columns_.kind(f.name, e.position);
        if (own != kind)
            failAt(e.position, QStringLiteral("o campo %1 guarda %2; esperava %3")
                                   .arg(f.name, kindName(own), kindName(kind)));
        return columns_.find(f.name, e.position).column;
    }

    QString textLiteral(const Expr& e, const QString& text, ValueKind kind) {
        switch (kind) {
        case ValueKind::Text:
            return values_.text(text);
        case ValueKind::Number:
            if (const auto number = numberFromText(text))
                return values_.number(*number);
            failAt(e.position, QStringLiteral("'%1' não é um número").arg(text));
        case ValueKind::Date:
            if (const auto date = dateFromText(text))
                return values_.date(*date);
            failAt(e.position,
                   QStringLiteral("'%1' não é uma data válida no formato 'aaaa-mm-dd'").arg(text));
        case ValueKind::Boolean:
            break;
        }
        failAt(e.position, QStringLiteral("esperava true ou false, encontrou um texto"));
    }

    QString numberLiteral(const Expr& e, const QString& spelling, ValueKind kind) {
        if (kind == ValueKind::Text)
            return values_.text(spelling);
        if (kind == ValueKind::Number) {
            if (const auto number = numberFromText(spelling))
                return values_.number(*number);
            failAt(e.position, QStringLiteral("número fora dos limites: %1").arg(spelling));
        }
        if (kind == ValueKind::Date)
            failAt(e.position, QStringLiteral("datas se escrevem entre apóstrofos no formato 'aaaa-mm-dd'"));
        failAt(e.position, QStringLiteral("esperava true ou false, encontrou um número"));
    }

    QString caseCall(const Expr& e, const CaseCall& c, ValueKind kind) {
        const bool upper = c.change == CaseChange::Upper;
        if (kind != ValueKind::Text)
            failAt(e.position, QStringLiteral("%1() dá um texto; esperava %2")
                                   .arg(upper ? u"upper" : u"lower", kindName(kind)));
        const QString argument = value(*c.argument, ValueKind::Text);
        return dialect_.changeCase(c.change, argument);
    }

    QString sum(const Expr& e, const Sum& s, ValueKind kind) {
        if (kind != ValueKind::Text && kind != ValueKind::Number)
            failAt(e.position,
                   QStringLiteral("'+' só junta textos ou soma números; esperava %1").arg(kindName(kind)));
        for (const ExprPtr& term : s.terms) {
            if (std::holds_alternative<NullLiteral>(term->node))
                failAt(term->position, QStringLiteral("null não pode ser somado"));
        }
        if (kind == ValueKind::Number)
            return numberSum(s);
        QStringList terms;
        for (const ExprPtr& term : s.terms) {
            QString sql = value(*term, kind);
            // A null text joins as the empty text; literals are never null.
            if (!isLiteral(*term))
                sql = QStringLiteral("COALESCE(%1,'')").arg(sql);
            terms.append(sql);
        }
        return QLatin1Char('(') + terms.join(u" || ") + QLatin1Char(')');
    }

    // Numbers are added from the left, a pair at a time, as both engines add them. A partial sum
    // that leaves its type (the 64-bit integers for two integers, the doubles otherwise) is null
    // on both engines, as a sum with a null term is: SQLite's own + would give an inexact double
    // or infinity, PostgreSQL's an error, and an error would depend on the order in which each
    // engine happens to evaluate the conditions.
    QString numberSum(const Sum& s) {
        if (s.terms.size() > maxNumberTerms)
            failAt(s.terms[maxNumberTerms]->position,
                   QStringLiteral("soma de números com mais de %1 termos").arg(maxNumberTerms));
        size_t next = 0;
        return dialect_.addNumbers(
            int(s.terms.size()),
            [&]() -> NumberTerm {
                const Expr& term = *s.terms[next++];
                QString sql = value(term, ValueKind::Number);
                return {std::move(sql), isFloatValue(term), isIntegerField(term)};
            },
            values_);
    }

    bool isIntegerField(const Expr& e) {
        const auto* f = std::get_if<FieldRef>(&e.node);
        if (!f)
            return false;
        const FieldType type = columns_.find(f->name, e.position).type;
        return type == FieldType::Integer || type == FieldType::AutoInc;
    }

    // Whether a number value is a double rather than an integer: a float field, a literal with a
    // decimal point or beyond 64 bits, or a sum with one of those in it.
    bool isFloatValue(const Expr& e) {
        if (const auto* f = std::get_if<FieldRef>(&e.node))
            return columns_.find(f->name, e.position).type == FieldType::Float;
        if (const auto* n = std::get_if<NumberLiteral>(&e.node))
            return isDoubleNumber(n->spelling);
        if (const auto* t = std::get_if<TextLiteral>(&e.node))
            return isDoubleNumber(t->value);
        if (const auto* s = std::get_if<Sum>(&e.node))
            return std::any_of(s->terms.begin(), s->terms.end(),
                               [this](const ExprPtr& term) { return isFloatValue(*term); });
        return false;
    }

    static bool isDoubleNumber(const QString& text) {
        const auto number = numberFromText(text);
        return number && number->typeId() == QMetaType::Double;
    }

    static bool isLiteral(const Expr& e) {
        return std::holds_alternative<TextLiteral>(e.node) || std::holds_alternative<NumberLiteral>(e.node);
    }

    const FilterDialect& dialect_;
    Columns columns_;
    BoundValues values_;
    QSet<const TextSearch*> narrowed_; // the word searches a word index narrows
};

} // namespace

CompiledFilter compile(const Expr& root, const ColumnResolver& resolve, const FilterDialect& dialect) {
    return Compiler(resolve, dialect).run(root);
}

} // namespace tv::filter
