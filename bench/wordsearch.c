/*
 * Registers words_begin(text, search), an SQLite function giving 1 when every word of the search
 * begins some word of the text and 0 otherwise. Letters are compared with ASCII case folded, while
 * bytes of 0x80 and above are compared exactly. parse_search turns the search into a search_words
 * block, cached as auxiliary data on argument 1 and reused across rows while SQLite keeps it, and
 * has_word with matches_at scans the text for each word.
 */
#include "bench/wordsearch.h"

#include <stdlib.h>
#include <string.h>

enum { MAX_WORDS = 16 };

/* The typed words, lower-cased, parsed once per statement and kept as SQLite auxiliary data. */
typedef struct {
    int count;
    /* Each word is length[i] bytes of text from start[i]; words are not terminated, so every
       comparison is bounded by length. */
    size_t start[MAX_WORDS];
    size_t length[MAX_WORDS];
    int prefix[MAX_WORDS];
    char text[];
} search_words;

static int is_word_char(unsigned char c) {
    /* Bytes of multi-byte UTF-8 characters count as letters. */
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

static unsigned char lower_ascii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 32) : c;
}

static int is_space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static search_words* parse_search(const unsigned char* search, size_t length) {
    /* The copied words never outgrow the search, since each input byte yields at most one byte of
       text. */
    search_words* words = malloc(sizeof(search_words) + length + 1);
    size_t i = 0;
    size_t out = 0;
    if (!words)
        return NULL;
    words->count = 0;
    while (i < length) {
        size_t first;
        size_t last;
        int prefix = 0;
        while (i < length && is_space(search[i]))
            ++i;
        /* Example: "  Cas* %da%" gives "cas" as a prefix and "da" as a whole word; percent signs
           are dropped inside words too. */
        first = out;
        while (i < length && !is_space(search[i])) {
            if (search[i] != '%')
                words->text[out++] = (char)lower_ascii(search[i]);
            ++i;
        }
        last = out;
        /* A trailing '*' makes a prefix; other punctuation at either end is not part of the word. */
        while (last > first && !is_word_char((unsigned char)words->text[last - 1])) {
            prefix = prefix || words->text[last - 1] == '*';
            --last;
        }
        while (first < last && !is_word_char((unsigned char)words->text[first]))
            ++first;
        /* Words past the sixteenth are ignored, so they do not narrow the match. */
        if (last > first && words->count < MAX_WORDS) {
            words->start[words->count] = first;
            words->length[words->count] = last - first;
            words->prefix[words->count] = prefix;
            ++words->count;
        }
    }
    return words;
}

static int matches_at(const unsigned char* text, size_t length, size_t at, const char* word,
                      size_t word_length, int prefix) {
    size_t k;
    if (at + word_length > length)
        return 0;
    for (k = 0; k < word_length; ++k)
        if (lower_ascii(text[at + k]) != (unsigned char)word[k])
            return 0;
    /* Without the prefix flag the word must end where a word of the text ends: "cas" matches
       "CAS-1" but not "CASTRO". */
    return prefix || at + word_length == length || !is_word_char(text[at + word_length]);
}

static int has_word(const unsigned char* text, size_t length, const char* word, size_t word_length,
                    int prefix) {
    size_t i;
    for (i = 0; i < length; ++i) {
        /* Only word starts are tried, so "cas*" finds "JOSE CASTRO" at offset 5 but nothing in
           "ALCASAR". */
        const int starts_word = is_word_char(text[i]) && (i == 0 || !is_word_char(text[i - 1]));
        if (starts_word && matches_at(text, length, i, word, word_length, prefix))
            return 1;
    }
    return 0;
}

static void words_begin(sqlite3_context* context, int argc, sqlite3_value** argv) {
    search_words* words;
    int fresh = 0;
    int all = 1;
    int w;
    const unsigned char* text;
    size_t length;
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    words = sqlite3_get_auxdata(context, 1);
    if (!words) {
        const unsigned char* search = sqlite3_value_text(argv[1]);
        words = parse_search(search, (size_t)sqlite3_value_bytes(argv[1]));
        if (!words) {
            sqlite3_result_error_nomem(context);
            return;
        }
        fresh = 1;
    }
    text = sqlite3_value_text(argv[0]);
    length = (size_t)sqlite3_value_bytes(argv[0]);
    /* With no words parsed, all stays 1 and every non-NULL text matches. */
    for (w = 0; w < words->count && all; ++w)
        all = has_word(text, length, words->text + words->start[w], words->length[w], words->prefix[w]);
    sqlite3_result_int(context, all);
    if (fresh) /* SQLite may free the words at once, so this comes after their last use */
        sqlite3_set_auxdata(context, 1, words, free);
}

int register_words_begin(sqlite3* db) {
    /* Registered for two UTF-8 arguments and marked deterministic, since the result depends only
       on them. */
    return sqlite3_create_function_v2(db, "words_begin", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, NULL,
                                      words_begin, NULL, NULL, NULL);
}
