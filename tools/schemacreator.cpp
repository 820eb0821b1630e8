/*
 * Runs each table's create statements, in the open database's dialect, inside one transaction that
 * commits only after every statement has run.
 */
#include "tools/schemacreator.h"

#include "platform/transaction.h"
#include "schema/ddl.h"

namespace tv::admin {

void createTables(Database& db, const QList<schema::TableDef>& tables) {
    Transaction t(db);
    for (const schema::TableDef& table : tables)
        for (const QString& statement : schema::createStatements(table, db.sqlDialect()))
            db.exec(statement);
    t.commit();
}

} // namespace tv::admin
