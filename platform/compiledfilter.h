#pragma once

// What a compiled filter is and how it asks for the columns it names: shared by the filter language
// (filter.h) and its compiler (filter_compiler.h).
#include "platform/fieldtype.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace tv {

// An index of the words of some text columns (on SQLite a full-text table of their trigrams, kept in
// step by triggers): a word search on such a column reads the rows it names first.
struct WordIndexRef {
    QString table; // the index's table, whose rowid is the key of the row
    QString key;   // the key column of the table the filter is set on
};

// A field name of a filter, resolved against the table the filter is set on.
struct ColumnInfo {
    QString column; // the column name to write in SQL (already in its stored spelling)
    FieldType type;
    std::optional<WordIndexRef> words = std::nullopt; // set when a word index holds the column
};
// Field names ignore case: the resolver is asked with the name as written in the filter and, when it
// does not know it, once more in lower case.
using ColumnResolver = std::function<std::optional<ColumnInfo>(const QString& fieldName)>;

// A filter compiled to a WHERE condition with `?` placeholders and the values bound to them, in
// order. An empty `sql` means "no condition".
struct CompiledFilter {
    QString sql;
    QVariantList params;
    // Every row the filter takes is among those a word index names: reading those few and sorting
    // them beats walking the order's index through every row.
    bool narrowedByWordIndex = false;
    // Some condition reads a word index, which a row's own triggers write after the row: a row
    // just written is asked of the filter by a statement of its own, not by the insert's RETURNING.
    bool readsWordIndex = false;
};

} // namespace tv
