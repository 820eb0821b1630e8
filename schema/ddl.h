#pragma once

#include "platform/fieldtype.h"
#include "schema/tables.h"

#include <QStringList>

namespace tv::schema {

// CREATE TABLE and CREATE INDEX statements for a table, in the order they must run.
QStringList createStatements(const TableDef& table, Dialect dialect);

// Gives text columns of a table a new width, keeping every value. SQLite keeps texts of any length
// in a TEXT column, so only PostgreSQL has a statement to run.
QStringList textWidthStatements(const QString& table, const QList<FieldDef>& columns, Dialect dialect);

} // namespace tv::schema
