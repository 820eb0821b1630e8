/*
 * Turns a filter text into a flat list of tokens in one left-to-right pass. run skips white space
 * and lets next pick a word, number, quoted text or operator by its first character, and each
 * token keeps the position from 1 where it began. A malformed number, an unclosed quote or a
 * character that fits none of these throws through failAt, so a caller never receives a partial
 * list.
 */
#include "platform/filter_lexer.h"

#include "platform/filter_error.h"

namespace tv::filter {

namespace {

// Words are ASCII only: a letter outside a-z and A-Z reaches symbol() and is reported as an
// unexpected character.
bool isWordStart(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isWordPart(QChar c) {
    return isWordStart(c) || isDigit(c);
}

// A character that cannot be printed is shown by its code, so the bell character appears as U+0007
// in the error text.
QString printable(QChar c) {
    if (c.isPrint())
        return QStringLiteral("'%1'").arg(c);
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

class Lexer {
public:
    explicit Lexer(const QString& text) : text_(text) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            skipSpace();
            if (pos_ >= text_.size()) {
                // The End token sits one past the last character, so an error found at the end of
                // the filter still has a position to show.
                tokens.push_back({TokenKind::End, QString(), position(pos_)});
                return tokens;
            }
            tokens.push_back(next());
        }
    }

private:
    static int position(qsizetype index) { return static_cast<int>(index) + 1; }

    // Past the end this gives a null QChar, which matches no digit, quote or operator test, so the
    // scanners stop there without bounds checks of their own.
    QChar peek(qsizetype ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : QChar();
    }

    void skipSpace() {
        while (pos_ < text_.size() && text_[pos_].isSpace())
            ++pos_;
    }

    Token next() {
        const qsizetype start = pos_;
        const QChar c = text_[pos_];
        if (isWordStart(c)) {
            while (pos_ < text_.size() && isWordPart(text_[pos_]))
                ++pos_;
            return {TokenKind::Word, text_.mid(start, pos_ - start), position(start)};
        }
        if (isDigit(c))
            return number();
        if (c == u'\'')
            return quoted();
        return symbol();
    }

    Token number() {
        const qsizetype start = pos_;
        while (isDigit(peek()))
            ++pos_;
        // A point joins the number only when a digit follows it, so in "12." the number stops at
        // "12" and the point is then caught below as sticking to it.
        if (peek() == u'.' && isDigit(peek(1))) {
            ++pos_;
            while (isDigit(peek()))
                ++pos_;
        }
        // Anything that sticks to the number (a second point, letters) makes it something else,
        // such as a document number typed where a code was expected.
        if (peek() == u'.' || isWordPart(peek())) {
            // The whole stuck run is consumed first so that the error text shows all of it:
            // "1.5.2" and "3abc" appear in full.
            while (peek() == u'.' || isWordPart(peek()))
                ++pos_;
            failAt(position(start),
                   QStringLiteral("número malformado: %1").arg(text_.mid(start, pos_ - start)));
        }
        return {TokenKind::Number, text_.mid(start, pos_ - start), position(start)};
    }

    Token quoted() {
        const qsizetype start = pos_;
        QString value;
        ++pos_;
        for (;;) {
            // An unclosed text is reported at its opening quote rather than at the end of the
            // filter.
            if (pos_ >= text_.size())
                failAt(position(start), QStringLiteral("texto sem o apóstrofo de fechamento"));
            const QChar c = text_[pos_++];
            // A doubled quote stands for one quote in the value: the second quote is skipped here
            // and the first is appended below, so 'it''s' gives it's.
            if (c == u'\'') {
                if (peek() != u'\'')
                    return {TokenKind::Text, value, position(start)};
                ++pos_;
            } else if (c.isNull()) {
                failAt(position(pos_ - 1), QStringLiteral("caractere nulo dentro do texto"));
            }
            value += c;
        }
    }

    Token symbol() {
        const qsizetype start = pos_;
        const QChar c = text_[pos_++];
        auto token = [&](TokenKind kind) {
            return Token{kind, text_.mid(start, pos_ - start), position(start)};
        };
        // Two-character operators are matched from their first character, "<=" before "<". "<>"
        // and "!=" both give NotEqual, and the token keeps the spelling as written for error
        // texts. A lone '!' falls through to the error.
        switch (c.unicode()) {
        case u'(':
            return token(TokenKind::LeftParen);
        case u')':
            return token(TokenKind::RightParen);
        case u'+':
            return token(TokenKind::Plus);
        case u'-':
            return token(TokenKind::Minus);
        case u'=':
            return token(TokenKind::Equal);
        case u'!':
            if (peek() == u'=') {
                ++pos_;
                return token(TokenKind::NotEqual);
            }
            break;
        case u'<':
            if (peek() == u'=') {
                ++pos_;
                return token(TokenKind::LessEqual);
            }
            if (peek() == u'>') {
                ++pos_;
                return token(TokenKind::NotEqual);
            }
            return token(TokenKind::Less);
        case u'>':
            if (peek() == u'=') {
                ++pos_;
                return token(TokenKind::GreaterEqual);
            }
            return token(TokenKind::Greater);
        default:
            break;
        }
        failAt(position(start), QStringLiteral("caractere inesperado %1").arg(printable(c)));
    }

    // Held by reference, so the lexer must not outlive the text; tokenize builds it and runs it
    // within the one call.
    const QString& text_;
    qsizetype pos_ = 0;
};

} // namespace

std::vector<Token> tokenize(const QString& text) {
    return Lexer(text).run();
}

// A quoted text is named by its kind rather than by its value, and End by words; every other token
// is quoted as written, for example '<>'.
QString describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::End:
        return QStringLiteral("o fim do filtro");
    case TokenKind::Text:
        return QStringLiteral("um texto entre apóstrofos");
    default:
        return QStringLiteral("'%1'").arg(token.text);
    }
}

} // namespace tv::filter
