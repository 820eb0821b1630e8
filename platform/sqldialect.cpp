/*
 * Picks a session's engine dialect and builds the ordering terms shared by both engines.
 */
#include "platform/sqldialect.h"

namespace tv {

const SqlDialect& sqlDialectOf(SessionType type) {
    return type == SessionType::Local ? sqliteDialect() : postgresDialect();
}

QStringList SqlDialect::keyOrder(const QStringList& columns, const QString& key) const {
    QStringList terms;
    for (const QString& column : columns)
        if (column != key)
            terms << nullsFirst(column);
    // The key ends the order as a tie-breaker, kept plain; columns {data, id} with key id give
    // {nullsFirst(data), id}.
    terms << key;
    return terms;
}

QStringList SqlDialect::keyOrderDescending(const QStringList& columns, const QString& key) const {
    QStringList terms;
    for (const QString& column : columns)
        if (column != key)
            terms << nullsLastDescending(column);
    terms << key + " DESC";
    return terms;
}

QString wordIndexName(const QString& table) {
    return table + "_palavras";
}

} // namespace tv
