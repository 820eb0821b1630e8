#pragma once

/* The baseline's word search, written in plain C against SQLite's own interface. */

#include <sqlite3.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Registers words_begin(text, search) on a connection: 1 when every word of `search` begins a word
 * of `text`, comparing ASCII letters without regard to case; 0 otherwise, and for a null text.
 * '%' in the search is ignored and a trailing '*' marks a word prefix; a word without it must
 * match a whole word. Returns an SQLite result code. */
int register_words_begin(sqlite3* db);

#ifdef __cplusplus
}
#endif
