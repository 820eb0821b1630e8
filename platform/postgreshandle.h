#pragma once

class QSqlDatabase;
struct pg_conn;

// PostgreSQL's own piece that the platform's server paths share: the server dialect
// (postgresDialect(), declared in sqldialect.h) and the row readers both use it, so it stands apart
// from either.
namespace tv {

// libpq's connection behind a Qt connection, or nullptr when it is not a server connection.
pg_conn* postgresHandleOf(const QSqlDatabase& connection);

} // namespace tv
