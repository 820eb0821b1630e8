#include "platform/postgreshandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>

namespace tv {

PGconn* postgresHandleOf(const QSqlDatabase& connection) {
    const QVariant v = connection.driver() ? connection.driver()->handle() : QVariant();
    // Qt names the handle's type after the struct behind libpq's typedef.
    if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(v.constData());
    return nullptr;
}

} // namespace tv
