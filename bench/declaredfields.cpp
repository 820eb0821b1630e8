/*
 * Both functions read one schema definition per table, so the declared fields and the baseline's
 * column names keep the same order.
 */
#include "bench/declaredfields.h"

#include "schema/tables.h"

namespace tv::bench {

void declareFields(Table& table) {
    for (const schema::FieldDef& f : schema::table(table.tableName()).fields)
        table.addField(f.name, f.type, f.size);
}

QStringList declaredColumns(const QString& tableName) {
    return schema::table(tableName).fieldNames();
}

} // namespace tv::bench
