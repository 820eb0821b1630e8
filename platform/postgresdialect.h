#pragma once

class QSqlDatabase;
struct pg_conn;

// PostgreSQL's own pieces that the platform's server paths share (the dialect itself is
// postgresDialect()).
namespace tv {

// libpq's connection behind a Qt connection, or nullptr when it is not a server connection.
pg_conn* postgresHandleOf(const QSqlDatabase& connection);

} // namespace tv
