/*
 * Turns the table declarations into SQL statements. Column and key types and plain indexes go
 * through the engine's `SqlDialect`, while unique indexes are written as one fixed text.
 * `createStatements` gives the table first, then its plain indexes, then its unique ones, which is
 * the order they must run.
 */
#include "schema/ddl.h"

#include "platform/sqldialect.h"

namespace tv::schema {

namespace {

// Identifiers are quoted: some field names (`user` of the settings) are reserved words in SQL.
QString quoted(const QString& identifier) {
    return '"' + identifier + '"';
}

QString keyDefinition(const TableDef& t, const FieldDef* keyField, const SqlDialect& dialect) {
    // A hidden key is `DrawnWide` (cheque), a declared `AutoInc` key is `Drawn` (cliente's
    // `codigo`) and any other declared key is `Given` (banco's integer `codigo`).
    const RowKey key = t.hiddenKey                                        ? RowKey::DrawnWide
                       : keyField && keyField->type == FieldType::AutoInc ? RowKey::Drawn
                                                                          : RowKey::Given;
    return quoted(t.keyColumn) + ' ' + dialect.schema().keyColumnType(key);
}

QString createTable(const TableDef& t, const SqlDialect& dialect) {
    QStringList columns;
    for (const FieldDef& f : t.fields) {
        // A declared key field keeps its place in the column list but takes the key's definition
        // instead of its plain type.
        if (!t.hiddenKey && f.name == t.keyColumn)
            columns << keyDefinition(t, &f, dialect);
        else
            columns << quoted(f.name) + ' ' + dialect.schema().columnType(f.type, f.size);
    }
    // A hidden key goes last, so that "select *" lists the declared fields at their own positions.
    if (t.hiddenKey)
        columns << keyDefinition(t, nullptr, dialect);
    return QString("CREATE TABLE %1 (%2)").arg(quoted(t.name), columns.join(", "));
}

// An index keeps the order that the table cursor reads by it: its fields, then the key.
QString createIndex(const TableDef& t, const IndexDef& index, const SqlDialect& dialect) {
    QStringList columns, covering;
    for (const QString& c : index.columns)
        columns << quoted(c);
    for (const QString& c : index.covering)
        covering << quoted(c);
    // `keyOrder` appends the key to the ordering columns, while the covering columns are passed
    // apart and stay outside the order.
    return dialect.schema().createIndex(quoted(sqlIndexName(t, index)), quoted(t.name),
                                        dialect.keyOrder(columns, quoted(t.keyColumn)), covering);
}

} // namespace

QString createUniqueIndexStatement(const TableDef& t, const UniqueIndexDef& index) {
    QStringList expressions;
    // Each expression is parenthesised so that a function call or an operator makes a single index
    // term.
    for (const QString& e : index.expressions)
        expressions << '(' + e + ')';
    QString statement = QString("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                            .arg(quoted(sqlIndexName(t, index)), quoted(t.name), expressions.join(", "));
    // With an empty `where` the index covers every row; otherwise it is partial, like the cheque
    // indexes that skip unidentified rows.
    if (!index.where.isEmpty())
        statement += " WHERE " + index.where;
    return statement;
}

QString createIndexStatement(const TableDef& table, const IndexDef& index, const SqlDialect& dialect) {
    return createIndex(table, index, dialect);
}

QStringList textWidthStatements(const QString& table, const QList<FieldDef>& columns,
                                const SqlDialect& dialect) {
    QList<QPair<QString, QString>> columnTypes;
    for (const FieldDef& f : columns)
        columnTypes.append({quoted(f.name), dialect.schema().columnType(f.type, f.size)});
    return dialect.schema().changeColumnTypes(quoted(table), columnTypes);
}

QStringList remakeIndexStatements(const TableDef& table, const IndexDef& index, const SqlDialect& dialect) {
    // `IF EXISTS` lets the pair run whether or not the old index is there.
    return {QString("DROP INDEX IF EXISTS %1").arg(quoted(sqlIndexName(table, index))),
            createIndex(table, index, dialect)};
}

QStringList createStatements(const TableDef& table, const SqlDialect& dialect) {
    QStringList statements{createTable(table, dialect)};
    for (const IndexDef& index : table.indexes)
        statements << createIndex(table, index, dialect);
    for (const UniqueIndexDef& index : table.uniqueIndexes)
        statements << createUniqueIndexStatement(table, index);
    return statements;
}

} // namespace tv::schema
