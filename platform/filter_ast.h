#pragma once

#include <QString>
#include <memory>
#include <variant>
#include <vector>

// The syntax tree of a filter text. Chains of `and`, `or` and `+` are kept flat (one node with all
// operands), so the depth of a tree only grows with nesting, which the parser bounds.
namespace tv::filter {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class CaseChange { Upper, Lower };
enum class Junction { And, Or };

struct FieldRef {
    QString name; // as written
};
struct TextLiteral {
    QString value;
};
struct NumberLiteral {
    QString spelling; // as written, with its sign: "12", "-999", "10.50"
};
struct BooleanLiteral {
    bool value;
};
struct NullLiteral {};

struct CaseCall { // upper(x), lower(x)
    CaseChange change;
    ExprPtr argument;
};
struct Sum { // a + b + ...: joins texts or adds numbers
    std::vector<ExprPtr> terms;
};

struct Comparison {
    CompareOp op;
    ExprPtr left;
    ExprPtr right;
};
struct NullTest { // x is [not] null
    ExprPtr operand;
    bool negated;
};
struct LikeTest { // x [not] like 'pattern' [escape 'c']
    ExprPtr operand;
    QString pattern;
    bool negated;
    QChar escape; // null: none
};
struct TextSearch { // TEXTSEARCH('words' IN field)
    QString words;
    FieldRef field;
    int fieldPosition;
};
struct Logical {
    Junction junction;
    std::vector<ExprPtr> operands;
};
struct Negation {
    ExprPtr operand;
};

struct Expr {
    int position; // character position (from 1) where the expression starts
    std::variant<FieldRef, TextLiteral, NumberLiteral, BooleanLiteral, NullLiteral, CaseCall, Sum, Comparison,
                 NullTest, LikeTest, TextSearch, Logical, Negation>
        node;
};

template <typename Node> ExprPtr makeExpr(int position, Node node) {
    return std::make_unique<Expr>(Expr{position, std::move(node)});
}

} // namespace tv::filter
