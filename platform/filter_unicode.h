#pragma once

#include <QChar>
#include <cstddef>

// Character helpers shared by the word search and the SQLite case functions. They work on UTF-8
// bytes as SQLite hands them over, so a row is never copied into a QString.
namespace tv::filter::unicode {

// Marks a byte sequence that is not valid UTF-8; it is never a word character and matches nothing.
inline constexpr char32_t invalidCodePoint = 0xFFFFFFFF;

struct Decoded {
    char32_t codePoint;
    std::size_t length; // bytes taken, at least 1
};

// Decodes the character at `pos` (< n). Overlong forms, surrogates and truncated sequences give
// invalidCodePoint with length 1, so the caller always moves on.
inline Decoded decodeUtf8(const unsigned char* s, std::size_t n, std::size_t pos) {
    const unsigned char b0 = s[pos];
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t length;
    char32_t cp;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return {invalidCodePoint, 1};
    }
    if (n - pos < length)
        return {invalidCodePoint, 1};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = s[pos + k];
        if ((b & 0xC0) != 0x80)
            return {invalidCodePoint, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {invalidCodePoint, 1};
    return {cp, length};
}

// Writes `cp` (a valid code point) as UTF-8 and returns the number of bytes written (1 to 4).
inline std::size_t encodeUtf8(char32_t cp, unsigned char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

inline bool isAsciiWordChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Letters, decimal digits, letter numbers and '_': the characters that PostgreSQL's regular
// expressions take as word characters under a UTF-8 character type (\m, \M), so both backends
// agree on where words begin and end.
inline bool isWordChar(char32_t cp) {
    if (cp < 0x80)
        return isAsciiWordChar(static_cast<unsigned char>(cp));
    if (cp == invalidCodePoint)
        return false;
    if (QChar::isLetter(cp))
        return true;
    const QChar::Category category = QChar::category(cp);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter;
}

// The simple case mappings of one character as the C library gives them under a UTF-8 locale,
// and so as PostgreSQL's upper(), lower() and `~*` take them. Qt's tables leave out the simple
// mapping of a character that also has a special one: İ lowercases to i, and the Greek small
// letters with ypogegrammeni uppercase to their title forms (ᾳ to ᾼ).
inline char32_t toUpperCase(char32_t cp) {
    if ((cp >= 0x1F80 && cp <= 0x1F87) || (cp >= 0x1F90 && cp <= 0x1F97) || (cp >= 0x1FA0 && cp <= 0x1FA7))
        return cp + 8;
    if (cp == 0x1FB3 || cp == 0x1FC3 || cp == 0x1FF3)
        return cp + 9;
    return QChar::toUpper(cp);
}
inline char32_t toLowerCase(char32_t cp) {
    return cp == 0x130 ? U'i' : QChar::toLower(cp);
}

inline unsigned char asciiToLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
inline unsigned char asciiToUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

} // namespace tv::filter::unicode
