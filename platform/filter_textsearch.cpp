/*
 * Splits typed search text into words, turns them into a PostgreSQL regular expression or a
 * trigram full-text query, and tests them against UTF-8 field bytes. splitSearchText yields the
 * SearchWords that postgresWordPattern and trigramQuery consume; WordMatcher is built from one
 * word's text and prefix flag and is then only read. It scans ASCII words byte by byte and decodes
 * characters for any other word.
 */
#include "platform/filter_textsearch.h"

#include "platform/filter_unicode.h"

#include <QStringList>
#include <algorithm>

namespace tv::filter {

using unicode::decodeUtf8;
using unicode::isAsciiWordChar;
using unicode::isWordChar;

namespace {

// Drops the characters that cannot begin or end a word; they could never meet a word boundary.
QList<uint> trimToWordChars(QList<uint> chars) {
    qsizetype begin = 0;
    qsizetype end = chars.size();
    while (begin < end && !isWordChar(chars[begin]))
        ++begin;
    while (end > begin && !isWordChar(chars[end - 1]))
        --end;
    return chars.mid(begin, end - begin);
}

SearchWord toSearchWord(const QString& typed) {
    QString text = typed;
    SearchWord word;
    // The prefix flag is read before the stars are chopped: "foo**" gives prefix "foo", and a lone
    // "*" leaves empty text, which splitSearchText drops.
    word.prefix = text.endsWith(u'*');
    while (text.endsWith(u'*'))
        text.chop(1);
    const QList<uint> chars = trimToWordChars(text.toUcs4());
    // The UCS-4 list holds 32-bit values, so its data can be read as char32_t directly.
    word.text = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    return word;
}

bool isRegexLiteralAscii(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

QList<SearchWord> splitSearchText(const QString& searchText) {
    QString text = searchText;
    // simplified() turns every run of white space into one space, so splitting on ' ' also splits
    // on tabs and newlines; "50%" becomes "50".
    text.remove(u'%');
    QList<SearchWord> words;
    for (const QString& typed : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        SearchWord word = toSearchWord(typed);
        if (!word.text.isEmpty())
            words.append(std::move(word));
    }
    return words;
}

QString postgresWordPattern(const SearchWord& word) {
    QString pattern = QStringLiteral("\\m");
    for (const QChar c : word.text) {
        // For example, "c++" as a whole word gives \mc\+\+\M; a prefix word drops the trailing \M.
        if (c.unicode() < 0x80 && !isRegexLiteralAscii(c))
            pattern += u'\\';
        pattern += c;
    }
    if (!word.prefix)
        pattern += QStringLiteral("\\M");
    return pattern;
}

QString trigramQuery(const QString& column, const QList<SearchWord>& words) {
    QStringList phrases;
    for (const SearchWord& word : words) {
        const bool ascii =
            std::all_of(word.text.cbegin(), word.text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        // The size counts UTF-16 units, but the ASCII check makes it a character count. For "ab",
        // "café" and "hello" only "hello" qualifies; a '"' inside is doubled as the query syntax
        // requires.
        if (ascii && word.text.size() >= 3)
            phrases.append(u'"' + QString(word.text).replace(u'"', QStringLiteral("\"\"")) + u'"');
    }
    if (phrases.isEmpty())
        return {};
    return QStringLiteral("{%1} : (%2)").arg(column, phrases.join(QStringLiteral(" AND ")));
}

WordMatcher::WordMatcher(QStringView word, bool prefix) : prefix_(prefix), ascii_(true) {
    for (const char32_t c : word.toUcs4()) {
        // Every character gets its case pair, but asciiLower_ only collects ASCII ones; it is used
        // only while ascii_ stays true, so it is then complete.
        chars_.push_back({unicode::toLowerCase(c), unicode::toUpperCase(c)});
        if (c >= 0x80)
            ascii_ = false;
        else
            asciiLower_.push_back(static_cast<char>(unicode::asciiToLower(static_cast<unsigned char>(c))));
    }
}

bool WordMatcher::matches(const unsigned char* text, std::size_t length) const {
    if (chars_.empty())
        return false;
    return ascii_ ? matchesAscii(text, length) : matchesUnicode(text, length);
}

namespace {

// Whether the character that ends just before `pos` is a word character. An ASCII byte never
// occurs inside a longer UTF-8 sequence, so only a non-ASCII neighbour needs decoding.
bool wordCharBefore(const unsigned char* text, std::size_t pos) {
    if (pos == 0)
        return false;
    if (text[pos - 1] < 0x80)
        return isAsciiWordChar(text[pos - 1]);
    std::size_t start = pos - 1;
    // Steps back over at most three continuation bytes to the lead byte. Decoding is bounded by
    // pos, so a sequence that does not end exactly at pos (a stray continuation byte) counts as no
    // word character.
    while (start > 0 && pos - start < 4 && (text[start] & 0xC0) == 0x80)
        --start;
    const auto [c, size] = decodeUtf8(text, pos, start);
    return start + size == pos && isWordChar(c);
}

bool wordCharAt(const unsigned char* text, std::size_t length, std::size_t pos) {
    if (pos >= length)
        return false;
    if (text[pos] < 0x80)
        return isAsciiWordChar(text[pos]);
    return isWordChar(decodeUtf8(text, length, pos).codePoint);
}

} // namespace

// An ASCII word can only match ASCII bytes (the case variants of an ASCII letter are ASCII), so
// the text is compared byte by byte and decoded only around a candidate.
bool WordMatcher::matchesAscii(const unsigned char* text, std::size_t length) const {
    const std::size_t wordLength = asciiLower_.size();
    if (wordLength > length)
        return false;
    const auto* word = reinterpret_cast<const unsigned char*>(asciiLower_.data());
    for (std::size_t i = 0; i + wordLength <= length; ++i) {
        // A match may only start on a word character; the full compare runs only when the first
        // byte fits.
        if (unicode::asciiToLower(text[i]) != word[0] || !isAsciiWordChar(text[i]))
            continue;
        std::size_t k = 1;
        while (k < wordLength && unicode::asciiToLower(text[i + k]) == word[k])
            ++k;
        // Rejected when the bytes differ before the word's end or when a word character stands
        // just before, so the match is not at a word start.
        if (k < wordLength || wordCharBefore(text, i))
            continue;
        if (prefix_ || !wordCharAt(text, length, i + wordLength))
            return true;
    }
    return false;
}

bool WordMatcher::matchesUnicode(const unsigned char* text, std::size_t length) const {
    bool previousIsWord = false;
    for (std::size_t pos = 0; pos < length;) {
        const auto [c, size] = decodeUtf8(text, length, pos);
        const bool isWord = isWordChar(c);
        // previousIsWord tracks word starts going forward, so no backward decoding is needed; the
        // full compare is tried only at a word start whose first character fits.
        if (isWord && !previousIsWord && chars_.front().accepts(c) && matchesUnicodeAt(text, length, pos))
            return true;
        previousIsWord = isWord;
        pos += size;
    }
    return false;
}

bool WordMatcher::matchesUnicodeAt(const unsigned char* text, std::size_t length, std::size_t pos) const {
    for (const CaseVariants& expected : chars_) {
        if (pos >= length)
            return false;
        const auto [c, size] = decodeUtf8(text, length, pos);
        if (!expected.accepts(c))
            return false;
        pos += size;
    }
    // A whole word must end at the text's end or before a non-word character; a prefix needs no
    // boundary.
    return prefix_ || pos >= length || !isWordChar(decodeUtf8(text, length, pos).codePoint);
}

} // namespace tv::filter
