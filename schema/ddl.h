#pragma once

#include "schema/tables.h"

#include <QStringList>

namespace tv {
class SqlDialect;
}

namespace tv::schema {

// CREATE TABLE and CREATE INDEX statements for a table, in the order they must run.
QStringList createStatements(const TableDef& table, const SqlDialect& dialect);

// Makes an index of a table again as the table declares it now, keeping nothing of the old one but
// its name.
QStringList remakeIndexStatements(const TableDef& table, const IndexDef& index, const SqlDialect& dialect);

// CREATE INDEX statement for one index of a table.
QString createIndexStatement(const TableDef& table, const IndexDef& index, const SqlDialect& dialect);

// CREATE UNIQUE INDEX statement for one unique index of a table; the same on both engines.
QString createUniqueIndexStatement(const TableDef& table, const UniqueIndexDef& index);

// Gives text columns of a table a new width, keeping every value; empty where the engine keeps texts
// of any length (SQLite).
QStringList textWidthStatements(const QString& table, const QList<FieldDef>& columns,
                                const SqlDialect& dialect);

} // namespace tv::schema
