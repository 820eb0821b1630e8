#pragma once

#include "platform/fieldtype.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tv::schema {

// One stored column. Names are lower-case, as the databases store them; sizes count characters
// and are 0 for types without a size.
struct FieldDef {
    QString name;
    FieldType type;
    int size = 0;
};

// An index that the program selects by name. `columns` are the ordering fields; the table's key
// is appended when the index is created, so that "index order, then key" is the index's own order.
// `covering` are fields the index also holds, outside its order, so that the list in its order,
// filtered and totalled, reads the index without visiting the table's rows.
struct IndexDef {
    QString name;
    QStringList columns;
    QStringList covering = {};
};

// An index that refuses a second row with the same values of its expressions, among the rows that
// meet `where` (all rows when empty). The expressions are SQL that both engines evaluate alike.
struct UniqueIndexDef {
    QString name;
    QStringList expressions;
    QString where;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields; // the declared fields, in table order; a hidden key is not among them
    QString keyColumn;      // single-column integer primary key, the row identifier
    bool hiddenKey = false; // true: the key is the extra column `keyColumn`, not a declared field
    QList<IndexDef> indexes;
    QList<UniqueIndexDef> uniqueIndexes = {};
    // The text fields whose words an index lists, for the word search (SqlDialect's word index).
    QStringList wordColumns = {};

    // Case-insensitive; nullptr when the table has no such field.
    const FieldDef* field(const QString& name) const;
    const IndexDef* index(const QString& name) const;
    QStringList fieldNames() const;
};

// The name the database knows an index by: index names must be unique per database on both
// engines, so each carries its table's name.
QString sqlIndexName(const TableDef& table, const IndexDef& index);
QString sqlIndexName(const TableDef& table, const UniqueIndexDef& index);

// The shared main database (its tables as the newest schema version makes them) and the
// workstation's local settings database.
const QList<TableDef>& mainTables();
const QList<TableDef>& settingsTables();
// A table of either database by name (case-insensitive). Throws tv::DbError for an unknown name.
const TableDef& table(const QString& name);

} // namespace tv::schema
