#pragma once

#include "platform/database.h"
#include "tools/progress.h"

#include <QString>

namespace tv::admin {

// The server mode's backups: PostgreSQL's own pg_dump (custom format) and pg_restore, of the
// server's major version. The password reaches them only through their own environment, never
// their command line.
class ServerDump {
public:
    struct Login {
        QString host;
        int port = 5432;
        QString user;
        QString password;
        QString database;
    };

    // `maintenance` is an open connection to the server's maintenance database.
    ServerDump(Login login, Database& maintenance);

    // Dumps the database (`live` open on it) into a new file beside `target`, checks it and renames it to
    // `target`. pg_dump reads one snapshot: every transaction committed before it starts is in the copy.
    void backup(Database& live, const QString& target, const ProgressReport& progress);
    // Refuses (AdminError) a file that is not a dump of this program's database or that cannot be
    // read to its end.
    void check(const QString& file);
    // Restores a checked dump into a new database beside the live one, then swaps their names in one
    // transaction (ending the workstations' connections to the live one) and drops the old one. The
    // live database is untouched until the swap; a restore that stops before it leaves a database
    // named "<database>_restauro" behind, which the next restore replaces.
    void restore(const QString& file, const ProgressReport& progress);

    // The name the restore works under.
    QString stagingName() const;

private:
    QString program(const QString& name);
    // Runs a client program; its verbose lines that start with one of `steps` advance the progress.
    QString run(const QString& name, const QStringList& args, const QStringList& steps = {},
                qint64 totalSteps = 0, const ProgressReport& progress = {});
    QStringList connectionArgs(const QString& database) const;
    QStringList contents(const QString& file);
    void swapIntoPlace();

    Login login_;
    Database& maintenance_;
    QString binDir_;
};

} // namespace tv::admin
