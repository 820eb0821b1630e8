#include "schema/ddl.h"

namespace tv::schema {

namespace {

// Identifiers are quoted: some field names (`user` of the settings) are reserved words in SQL.
QString quoted(const QString& identifier) {
    return '"' + identifier + '"';
}

QString sqliteType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Boolean: // 0 or 1
        return "INTEGER";
    case FieldType::Float:
        return "REAL";
    case FieldType::Blob:
        return "BLOB";
    case FieldType::Date: // 'yyyy-mm-dd', which sorts as the dates do
    case FieldType::String:
    case FieldType::FixedString:
    case FieldType::Memo:
        return "TEXT";
    }
    return "TEXT";
}

// Texts collate by bytes, as SQLite compares them, so both engines order and filter alike.
QString postgresType(const FieldDef& f) {
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return "integer";
    case FieldType::Float:
        return "double precision";
    case FieldType::Date:
        return "date";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Blob:
        return "bytea";
    case FieldType::Memo:
        return "text COLLATE \"C\"";
    case FieldType::String:
    case FieldType::FixedString:
        return QString("varchar(%1) COLLATE \"C\"").arg(f.size);
    }
    return "text";
}

QString keyDefinition(const TableDef& t, const FieldDef* keyField, Dialect dialect) {
    const bool drawn = t.hiddenKey || (keyField && keyField->type == FieldType::AutoInc);
    if (dialect == Dialect::Sqlite)
        return quoted(t.keyColumn) + (drawn ? " INTEGER PRIMARY KEY AUTOINCREMENT" : " INTEGER PRIMARY KEY");
    if (!drawn)
        return quoted(t.keyColumn) + " integer PRIMARY KEY";
    return quoted(t.keyColumn) + (t.hiddenKey ? " bigserial PRIMARY KEY" : " serial PRIMARY KEY");
}

QString createTable(const TableDef& t, Dialect dialect) {
    QStringList columns;
    for (const FieldDef& f : t.fields) {
        if (!t.hiddenKey && f.name == t.keyColumn)
            columns << keyDefinition(t, &f, dialect);
        else
            columns << quoted(f.name) + ' ' + (dialect == Dialect::Sqlite ? sqliteType(f) : postgresType(f));
    }
    // A hidden key goes last, so that "select *" lists the declared fields at their own positions.
    if (t.hiddenKey)
        columns << keyDefinition(t, nullptr, dialect);
    return QString("CREATE TABLE %1 (%2)").arg(quoted(t.name), columns.join(", "));
}

// SQLite puts nulls first in ascending order; PostgreSQL is told to do the same for the ordering
// fields. The key is never null and keeps the plain ascending order of the primary key.
QString createIndex(const TableDef& t, const IndexDef& index, Dialect dialect) {
    QStringList columns;
    for (const QString& c : index.columns)
        columns << quoted(c) + (dialect == Dialect::Postgres ? " NULLS FIRST" : "");
    if (!index.columns.contains(t.keyColumn))
        columns << quoted(t.keyColumn);
    return QString("CREATE INDEX %1 ON %2 (%3)")
        .arg(quoted(sqlIndexName(t, index)), quoted(t.name), columns.join(", "));
}

} // namespace

QStringList textWidthStatements(const QString& table, const QList<FieldDef>& columns, Dialect dialect) {
    if (dialect == Dialect::Sqlite || columns.isEmpty())
        return {};
    QStringList changes;
    for (const FieldDef& f : columns)
        changes << QString("ALTER COLUMN %1 TYPE %2").arg(quoted(f.name), postgresType(f));
    return {QString("ALTER TABLE %1 %2").arg(quoted(table), changes.join(", "))};
}

QStringList createStatements(const TableDef& table, Dialect dialect) {
    QStringList statements{createTable(table, dialect)};
    for (const IndexDef& index : table.indexes)
        statements << createIndex(table, index, dialect);
    return statements;
}

} // namespace tv::schema
