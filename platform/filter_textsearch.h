#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <vector>

// The word search of the filter language, TEXTSEARCH('words' IN field).
//
// The search text is split on white space after every '%' is dropped. A word ending in '*' matches
// the beginning of a word of the field; any other word must match a whole word. Characters that
// cannot start or end a word (punctuation, '*') are trimmed from both ends of each typed word, and
// words left empty are ignored. A row matches when every typed word matches (and); a search text
// without any word matches every row whose field is not null.
//
// A typed word matches at a character of the field that begins a word (a word character not
// preceded by one), comparing characters without regard to case, and, unless it is a prefix, must
// be followed by a character that is not a word character or by the end of the text.
namespace tv::filter {

struct SearchWord {
    QString text;
    bool prefix = false;
    bool operator==(const SearchWord&) const = default;
};

QList<SearchWord> splitSearchText(const QString& searchText);

// The PostgreSQL regular expression (for `~*`) with the same meaning as WordMatcher: \m and \M
// mark the word boundaries, and every ASCII character other than a letter or a digit is escaped
// so that the word is taken literally. Other characters are never special in a regular expression
// and must not be escaped (a backslash before a letter is an escape sequence).
QString postgresWordPattern(const SearchWord& word);

// The query of SQLite's full-text table of trigrams (tokenize='trigram', which folds ASCII case)
// that finds, in its column `column`, every row whose text has all the typed words, and more: a
// word is found wherever its letters stand, not only at the beginning of a word. Only words of
// three characters or more can be looked up by trigrams, and only plain ASCII ones: the table folds
// other characters by rules of its own, not by those of WordMatcher. Empty when no word qualifies;
// the search then reads every row.
QString trigramQuery(const QString& column, const QList<SearchWord>& words);

// Tests one typed word against field texts in UTF-8, as SQLite's tv_textsearch does for every row.
// Built once per statement; matching allocates nothing. An empty word matches nothing.
class WordMatcher {
public:
    WordMatcher(QStringView word, bool prefix);

    bool prefix() const { return prefix_; }
    bool matches(const unsigned char* text, std::size_t length) const;

private:
    // A character of the typed word and the field characters that are equal to it regardless of
    // case: its lower- and upper-case forms, as PostgreSQL's `~*` takes them. A title-case letter
    // (ǅ) is neither, so it meets ǆ and Ǆ but not itself.
    struct CaseVariants {
        char32_t lower;
        char32_t upper;
        bool accepts(char32_t c) const { return c == lower || c == upper; }
    };

    bool matchesAscii(const unsigned char* text, std::size_t length) const;
    bool matchesUnicode(const unsigned char* text, std::size_t length) const;
    bool matchesUnicodeAt(const unsigned char* text, std::size_t length, std::size_t pos) const;

    bool prefix_;
    std::vector<CaseVariants> chars_;
    bool ascii_;             // the word is plain ASCII, so texts can be compared byte by byte
    std::string asciiLower_; // the word in lower case when it is plain ASCII
};

} // namespace tv::filter
