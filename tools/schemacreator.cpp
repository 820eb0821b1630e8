#include "tools/schemacreator.h"

#include "schema/ddl.h"

namespace tv::admin {

void createTables(Database& db, const QList<schema::TableDef>& tables) {
    db.startTransaction();
    try {
        for (const schema::TableDef& table : tables)
            for (const QString& statement : schema::createStatements(table, db.sqlDialect()))
                db.exec(statement);
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace tv::admin
