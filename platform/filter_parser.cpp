/*
 * Parses the token list by recursive descent, with one method per precedence level, each calling
 * the next tighter level for its operands. Nodes are built through makeExpr with the position
 * where each construct began. index_ walks tokens_ but never moves past the End token, so
 * current() and lookahead() always name a real token. depth_ counts the open parentheses, nots and
 * case calls through NestingLevel and caps them at maxNestingDepth. A token left over after the
 * outermost condition is an error, so the whole text must form one expression.
 */
#include "platform/filter_parser.h"

#include "platform/filter_error.h"
#include "platform/filter_lexer.h"

#include <optional>

namespace tv::filter {

namespace {

// Precedence, loosest first: or, and, not, comparison (= <> != < <= > >= is like), +, unary minus.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // A text of white space alone gives only the End token and so no tree; any token left after a
    // full condition is reported at its own position.
    ExprPtr parseFilter() {
        if (at(TokenKind::End))
            return nullptr;
        ExprPtr root = parseOr();
        if (!at(TokenKind::End))
            failAt(current().position,
                   QStringLiteral("%1 sobrando depois do fim da condição").arg(describe(current())));
        return root;
    }

private:
    // Counts one level of nesting for as long as it lives.
    class NestingLevel {
    public:
        // The count rises before the check, and the destructor lowers it again even when failAt
        // throws. With a limit of 8, the ninth nested parenthesis fails at its own position.
        NestingLevel(Parser& parser, int position) : parser_(parser) {
            if (++parser_.depth_ > maxNestingDepth)
                failAt(position,
                       QStringLiteral("filtro aninhado demais (mais de %1 níveis)").arg(maxNestingDepth));
        }
        ~NestingLevel() { --parser_.depth_; }
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;

    private:
        Parser& parser_;
    };

    const Token& current() const { return tokens_[index_]; }
    // Clamped to the last token, which is End, so looking past the end sees End again.
    const Token& lookahead() const { return tokens_[std::min(index_ + 1, tokens_.size() - 1)]; }
    bool at(TokenKind kind) const { return current().kind == kind; }
    // Staying on End means that every later check sees End, and expect reports "o fim do filtro"
    // instead of reading past the vector.
    void advance() {
        if (!at(TokenKind::End))
            ++index_;
    }
    // Keywords match in any case, so NOT, Not and not are the same keyword.
    static bool isKeyword(const Token& token, QLatin1StringView keyword) {
        return token.kind == TokenKind::Word && token.text.compare(keyword, Qt::CaseInsensitive) == 0;
    }
    bool atKeyword(QLatin1StringView keyword) const { return isKeyword(current(), keyword); }
    bool acceptKeyword(QLatin1StringView keyword) {
        if (!atKeyword(keyword))
            return false;
        advance();
        return true;
    }
    void expect(TokenKind kind, const QString& what) {
        if (!at(kind))
            failAt(current().position,
                   QStringLiteral("esperava %1, encontrou %2").arg(what, describe(current())));
        advance();
    }

    // A chain is flattened: "a or b or c" becomes one Logical with three operands, not nested
    // pairs, and its position is that of a. A single operand is returned unwrapped, so a Logical
    // always has at least two operands.
    ExprPtr parseJunction(Junction junction, QLatin1StringView keyword, ExprPtr (Parser::*operand)()) {
        const int position = current().position;
        ExprPtr first = (this->*operand)();
        if (!atKeyword(keyword))
            return first;
        Logical logical{junction, {}};
        logical.operands.push_back(std::move(first));
        while (acceptKeyword(keyword))
            logical.operands.push_back((this->*operand)());
        return makeExpr(position, std::move(logical));
    }
    ExprPtr parseOr() { return parseJunction(Junction::Or, QLatin1StringView("or"), &Parser::parseAnd); }
    ExprPtr parseAnd() { return parseJunction(Junction::And, QLatin1StringView("and"), &Parser::parseNot); }

    // not is right-recursive, so "not not x" gives two negations, and each one counts a nesting
    // level.
    ExprPtr parseNot() {
        if (!atKeyword(QLatin1StringView("not")))
            return parsePredicate();
        const int position = current().position;
        NestingLevel level(*this, position);
        advance();
        return makeExpr(position, Negation{parseNot()});
    }

    static std::optional<CompareOp> compareOp(TokenKind kind) {
        switch (kind) {
        case TokenKind::Equal:
            return CompareOp::Equal;
        case TokenKind::NotEqual:
            return CompareOp::NotEqual;
        case TokenKind::Less:
            return CompareOp::Less;
        case TokenKind::LessEqual:
            return CompareOp::LessEqual;
        case TokenKind::Greater:
            return CompareOp::Greater;
        case TokenKind::GreaterEqual:
            return CompareOp::GreaterEqual;
        default:
            return std::nullopt;
        }
    }

    // At most one comparison is taken. In "a = b = c" the second '=' is left over and reported as
    // extra by parseFilter, or by expect inside parentheses.
    ExprPtr parsePredicate() {
        const int position = current().position;
        ExprPtr left = parseSum();
        if (const auto op = compareOp(current().kind)) {
            advance();
            return makeExpr(position, Comparison{*op, std::move(left), parseSum()});
        }
        // After 'is' only 'null' or 'not null' may follow.
        if (acceptKeyword(QLatin1StringView("is"))) {
            const bool negated = acceptKeyword(QLatin1StringView("not"));
            if (!acceptKeyword(QLatin1StringView("null")))
                failAt(current().position,
                       QStringLiteral("esperava null depois de 'is', encontrou %1").arg(describe(current())));
            return makeExpr(position, NullTest{std::move(left), negated});
        }
        if (atKeyword(QLatin1StringView("like")))
            return parseLike(position, std::move(left), false);
        // The lookahead leaves 'not' unconsumed when 'like' does not follow it, so "x not y" fails
        // as a leftover token rather than as a broken like.
        if (atKeyword(QLatin1StringView("not")) && isKeyword(lookahead(), QLatin1StringView("like"))) {
            advance();
            return parseLike(position, std::move(left), true);
        }
        return left;
    }

    ExprPtr parseLike(int position, ExprPtr operand, bool negated) {
        advance(); // like
        if (!at(TokenKind::Text))
            failAt(current().position,
                   QStringLiteral("o padrão de like deve ser um texto entre apóstrofos, encontrou %1")
                       .arg(describe(current())));
        QString pattern = current().text;
        advance();
        QChar escape;
        if (atKeyword(QLatin1StringView("escape"))) {
            advance();
            const QString& text = current().text;
            // The error text quotes a text escape by its value, since describe would only name its
            // kind.
            if (!at(TokenKind::Text) || text.size() != 1 || text == u"%" || text == u"_")
                failAt(
                    current().position,
                    QStringLiteral("o escape de like deve ser um caractere entre apóstrofos, que não seja % "
                                   "nem _, encontrou %1")
                        .arg(at(TokenKind::Text) ? "'" + text + "'" : describe(current())));
            escape = text.front();
            // Reported at the escape token, which is still current here.
            if (endsInEscape(pattern, escape))
                failAt(current().position,
                       QStringLiteral("o padrão de like termina no caractere de escape '%1'").arg(escape));
            advance();
        }
        return makeExpr(position, LikeTest{std::move(operand), std::move(pattern), negated, escape});
    }

    // Whether the last character of the pattern is an escape that escapes nothing.
    static bool endsInEscape(const QString& pattern, QChar escape) {
        bool escaping = false;
        for (const QChar c : pattern)
            escaping = !escaping && c == escape;
        return escaping;
    }

    // Only + joins terms. A minus is read only as the sign of a number at the start of a term, so
    // "a - 1" leaves '-' over and fails, while "a + -1" parses.
    ExprPtr parseSum() {
        const int position = current().position;
        ExprPtr first = parseSigned();
        if (!at(TokenKind::Plus))
            return first;
        Sum sum;
        sum.terms.push_back(std::move(first));
        while (at(TokenKind::Plus)) {
            advance();
            sum.terms.push_back(parseSigned());
        }
        return makeExpr(position, std::move(sum));
    }

    ExprPtr parseSigned() {
        if (!at(TokenKind::Minus))
            return parsePrimary();
        const int position = current().position;
        advance();
        if (!at(TokenKind::Number))
            failAt(position, QStringLiteral("o sinal de menos só pode vir antes de um número"));
        // The sign is folded into the literal's spelling, so "- 5" and "-5" both give the
        // NumberLiteral "-5".
        QString spelling = QLatin1Char('-') + current().text;
        advance();
        return makeExpr(position, NumberLiteral{std::move(spelling)});
    }

    ExprPtr parsePrimary() {
        const Token& token = current();
        const int position = token.position;
        switch (token.kind) {
        case TokenKind::Number: {
            QString spelling = token.text;
            advance();
            return makeExpr(position, NumberLiteral{std::move(spelling)});
        }
        case TokenKind::Text: {
            QString value = token.text;
            advance();
            return makeExpr(position, TextLiteral{std::move(value)});
        }
        case TokenKind::Word:
            return parseWord();
        case TokenKind::LeftParen:
            return parseParenthesised();
        default:
            // failAt never returns, so no return is needed after the switch.
            failAt(position,
                   QStringLiteral("esperava um valor ou uma condição, encontrou %1").arg(describe(token)));
        }
    }

    // Parentheses leave no node of their own: the inner expression is returned as it is, and they
    // only restart precedence and count a nesting level. A missing ')' is reported together with
    // the position of its '('.
    ExprPtr parseParenthesised() {
        const int position = current().position;
        NestingLevel level(*this, position);
        advance();
        if (at(TokenKind::RightParen))
            failAt(position, QStringLiteral("parênteses vazios"));
        ExprPtr inner = parseOr();
        expect(TokenKind::RightParen,
               QStringLiteral("')' para fechar o parêntese da posição %1").arg(position));
        return inner;
    }

    ExprPtr parseWord() {
        const Token& token = current();
        const int position = token.position;
        // Reserved words are compared in lower case, while a field name below keeps its spelling
        // as written.
        const QString word = token.text.toLower();
        if (word == u"true" || word == u"false") {
            advance();
            return makeExpr(position, BooleanLiteral{word == u"true"});
        }
        if (word == u"null") {
            advance();
            return makeExpr(position, NullLiteral{});
        }
        // These words can never be field names; 'in' is among them because textsearch uses it.
        for (const char* keyword : {"and", "or", "not", "is", "like", "in"}) {
            if (word == QLatin1StringView(keyword))
                failAt(position,
                       QStringLiteral("esperava um valor ou uma condição, encontrou '%1'").arg(token.text));
        }
        // Any word followed directly by '(' is taken as a call, and parseCall rejects the unknown
        // ones.
        if (lookahead().kind == TokenKind::LeftParen)
            return parseCall();
        QString name = token.text;
        advance();
        return makeExpr(position, FieldRef{std::move(name)});
    }

    // Only textsearch, upper and lower are known. textsearch counts no nesting level, since its
    // arguments are a text and a field name, not expressions.
    ExprPtr parseCall() {
        const Token& nameToken = current();
        const int position = nameToken.position;
        const QString name = nameToken.text.toLower();
        if (name == u"textsearch")
            return parseTextSearch();
        if (name != u"upper" && name != u"lower")
            failAt(position, QStringLiteral("função desconhecida: %1").arg(nameToken.text));
        NestingLevel level(*this, position);
        const CaseChange change = name == u"upper" ? CaseChange::Upper : CaseChange::Lower;
        advance(); // name
        advance(); // (
        // The argument is a sum, not a condition, so upper(a = b) fails at '=' where ')' is
        // expected.
        ExprPtr argument = parseSum();
        expect(TokenKind::RightParen, QStringLiteral("')' para fechar %1(").arg(name));
        return makeExpr(position, CaseCall{change, std::move(argument)});
    }

    ExprPtr parseTextSearch() {
        const int position = current().position;
        advance(); // textsearch
        advance(); // (
        if (!at(TokenKind::Text))
            failAt(current().position,
                   QStringLiteral("textsearch espera as palavras entre apóstrofos, encontrou %1")
                       .arg(describe(current())));
        QString words = current().text;
        advance();
        if (!acceptKeyword(QLatin1StringView("in")))
            failAt(current().position,
                   QStringLiteral("esperava 'in' depois das palavras de textsearch, encontrou %1")
                       .arg(describe(current())));
        // The field after 'in' must be a plain word, not a call.
        if (!at(TokenKind::Word) || lookahead().kind == TokenKind::LeftParen)
            failAt(current().position,
                   QStringLiteral("textsearch espera o nome de um campo depois de 'in', encontrou %1")
                       .arg(describe(current())));
        FieldRef field{current().text};
        const int fieldPosition = current().position;
        advance();
        expect(TokenKind::RightParen, QStringLiteral("')' para fechar textsearch("));
        return makeExpr(position, TextSearch{std::move(words), std::move(field), fieldPosition});
    }

    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    int depth_ = 0;
};

} // namespace

// The whole text is tokenized before parsing starts, so a lexical error anywhere is reported
// before a syntax error, even one that comes earlier in the text.
ExprPtr parse(const QString& text) {
    return Parser(tokenize(text)).parseFilter();
}

} // namespace tv::filter
