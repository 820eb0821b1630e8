#pragma once

struct sqlite3;

namespace tv {

// Registers on an SQLite connection the functions that compiled filters call, so that SQLite
// gives the same rows as PostgreSQL:
//   tv_textsearch(text, word, isPrefix)  1 when the text has the word (or a word beginning with it
//                                        when isPrefix is not 0), 0 when not, null for a null text;
//                                        see filter_textsearch.h for the exact rule
//   tv_upper(text), tv_lower(text)       Unicode case mapping, one character at a time, as
//                                        PostgreSQL's upper() and lower() do under a UTF-8 locale
//   tv_add(a, b, ...)                    the numbers added from the left, null where a partial sum
//                                        leaves the 64-bit integers (two integers) or the doubles,
//                                        as the filters' sums are on the server
//   tv_cents(amount)                     aggregate: the amounts in cents, each rounded as it is
//                                        shown (centavosabnt()), added up; null when there is none
// Throws DbError when SQLite refuses them.
void registerSqliteFunctions(sqlite3* db);

} // namespace tv
