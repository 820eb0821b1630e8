#pragma once

#include <QString>
#include <QStringList>

namespace tv::bench {

enum class Engine;

// What an expert adds to a copy of the program's database for the figures' statements: for each
// order of the list, an index in that order (then the key) that also carries the columns the
// filters and the total read, and an index of the words of the client fields that the search
// looks in. The program's own schema is never measured here.
QStringList bestIndexStatements(Engine engine);
// The names of what those statements add: an index for each order, and the index of the words.
QStringList bestIndexNames();

// The connection settings an expert gives SQLite for a large file: the same durability as the
// program's (WAL, a full sync on every commit), a page cache of 64 MB and memory-mapped reads.
QStringList expertSqliteSettings();

// The server's words of a client's searched fields, as its index holds them.
QString serverClientWords();

// The client fields the word search looks in, in the order the search names them.
QStringList searchedClientFields();

} // namespace tv::bench
