#pragma once

// Makes a database refuse, when it commits, every transaction that inserts, updates or deletes a
// cheque: the statements themselves go through (the list places or removes its rows) and only the
// commit fails. SQLite by a deferred foreign key (switched on for the connection given), the
// server by a deferred constraint trigger. Lifted when the object goes.
#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/sqldialect.h"

#include <QString>

namespace tv::test {

class CommitRefusal {
public:
    // event: "INSERT", "UPDATE" or "DELETE"
    CommitRefusal(Database& db, const QString& event) : db_(db) {
        if (onSqlite()) {
            db_.exec("PRAGMA foreign_keys = ON");
            db_.exec("CREATE TABLE IF NOT EXISTS tv_recusa_pai (id INTEGER PRIMARY KEY)");
            db_.exec("CREATE TABLE IF NOT EXISTS tv_recusa_filho (pai INTEGER REFERENCES tv_recusa_pai(id) "
                     "DEFERRABLE INITIALLY DEFERRED)");
            db_.exec(QString("CREATE TRIGGER tv_recusa AFTER %1 ON cheque BEGIN "
                             "INSERT INTO tv_recusa_filho (pai) VALUES (-1); END")
                         .arg(event));
        } else {
            db_.exec(QString("CREATE OR REPLACE FUNCTION tv_recusa() RETURNS trigger LANGUAGE plpgsql AS "
                             "$$ BEGIN RAISE EXCEPTION '%1'; END $$")
                         .arg(serverText()));
            db_.exec(QString("CREATE CONSTRAINT TRIGGER tv_recusa AFTER %1 ON cheque DEFERRABLE INITIALLY "
                             "DEFERRED FOR EACH ROW EXECUTE FUNCTION tv_recusa()")
                         .arg(event));
        }
    }
    ~CommitRefusal() {
        try {
            lift();
        } catch (const DbError&) {
            // The database is gone with the test that failed; nothing is left to lift.
        }
    }
    CommitRefusal(const CommitRefusal&) = delete;
    CommitRefusal& operator=(const CommitRefusal&) = delete;

    void lift() {
        if (lifted_)
            return;
        lifted_ = true;
        db_.exec(onSqlite() ? "DROP TRIGGER IF EXISTS tv_recusa"
                            : "DROP TRIGGER IF EXISTS tv_recusa ON cheque");
    }

    // The database's own words for the refusal, which the user's message must carry.
    QString engineText() const {
        return onSqlite() ? QStringLiteral("FOREIGN KEY constraint failed") : serverText();
    }

private:
    static QString serverText() { return QStringLiteral("transacao recusada ao confirmar"); }
    bool onSqlite() const { return &db_.sqlDialect() == &sqliteDialect(); }

    Database& db_;
    bool lifted_ = false;
};

} // namespace tv::test
