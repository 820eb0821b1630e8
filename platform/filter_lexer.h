#pragma once

#include <QString>
#include <vector>

namespace tv::filter {

enum class TokenKind {
    End,
    Word, // a field name, a keyword or a function name; keywords are told apart by the parser
    Text, // a quoted text, with its doubled quotes already undone
    Number,
    LeftParen,
    RightParen,
    Plus,
    Minus,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
};

struct Token {
    TokenKind kind;
    QString text;     // the word or number as written, or the value of a quoted text
    int position = 0; // character position from 1, for error texts
};

// Splits a filter text into tokens, always ending with one End token. Throws DbError for a quote
// that is never closed, a malformed number or a character that has no meaning in a filter.
std::vector<Token> tokenize(const QString& text);

// The spelling of a token for error texts: its text, or the operator as written.
QString describe(const Token& token);

} // namespace tv::filter
