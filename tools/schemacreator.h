#pragma once

#include "platform/database.h"
#include "schema/tables.h"

namespace tv::admin {

// Creates the tables and their indexes in an empty database, all or nothing.
void createTables(Database& db, const QList<schema::TableDef>& tables);

} // namespace tv::admin
