#pragma once

#include "platform/fieldtype.h"
#include "schema/tables.h"

#include <QStringList>

namespace tv::schema {

// CREATE TABLE and CREATE INDEX statements for a table, in the order they must run.
QStringList createStatements(const TableDef& table, Dialect dialect);

} // namespace tv::schema
