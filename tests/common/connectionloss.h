#pragma once

// Makes the test server drop the connection of whoever writes a row into a table, from the n-th row
// of the writing transaction on: the connection is lost in the middle of a change, after its first
// statements went through, as when the network goes while a workstation writes. Server only; lifted
// when the object goes.
#include "platform/database.h"
#include "platform/dberror.h"

#include <QString>

namespace tv::test {

class ConnectionLossOnInsert {
public:
    ConnectionLossOnInsert(Database& db, const QString& table, int nthRow) : db_(db), table_(table) {
        // The rows the transaction wrote itself are the ones newer than the highest key committed now.
        const qint64 committed =
            db_.selectValue(QString("SELECT COALESCE(MAX(codigo), 0) FROM %1").arg(table)).toLongLong();
        db_.exec(QString("CREATE OR REPLACE FUNCTION tv_queda() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF (SELECT count(*) FROM %1 WHERE codigo > %2) >= %3 THEN "
                         "PERFORM pg_terminate_backend(pg_backend_pid()); END IF; RETURN NEW; END $$")
                     .arg(table)
                     .arg(committed)
                     .arg(nthRow));
        db_.exec(
            QString("CREATE TRIGGER tv_queda AFTER INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION tv_queda()")
                .arg(table));
    }
    ~ConnectionLossOnInsert() {
        try {
            db_.exec(QString("DROP TRIGGER IF EXISTS tv_queda ON %1").arg(table_));
        } catch (const DbError&) {
            // The database is gone with the test that failed; nothing is left to lift.
        }
    }
    ConnectionLossOnInsert(const ConnectionLossOnInsert&) = delete;
    ConnectionLossOnInsert& operator=(const ConnectionLossOnInsert&) = delete;

private:
    Database& db_;
    QString table_;
};

} // namespace tv::test
