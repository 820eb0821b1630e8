#pragma once

// Another workstation on the program's main database: a connection of its own, in a session of
// its own, to the same SQLite file or server database as the program's data module `dm`.
#include "app/udm.h"
#include "platform/database.h"
#include "platform/session.h"

namespace tv::test {

class OtherWorkstation {
public:
    OtherWorkstation() {
        session_.type = dm->sessao.type;
        session_.privateDir = dm->sessao.privateDir;
        session_.remoteAddress = dm->sessao.remoteAddress;
        session_.remoteHost = dm->sessao.remoteHost;
        session_.remotePort = dm->sessao.remotePort;
        session_.remoteUser = dm->sessao.remoteUser;
        session_.remotePassword = dm->sessao.remotePassword;
        db_.directory = dm->dbdados.directory;
        db_.remoteDatabase = dm->dbdados.remoteDatabase;
        session_.open();
        db_.open();
    }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

    Database& db() { return db_; }

    // Server only: ends the program's own connection, as a server restart or a cut cable does.
    void cutProgramsConnection() {
        db_.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                 "AND pid <> pg_backend_pid()");
    }

private:
    Session session_{"outraestacao"};
    Database db_{session_, "banco"};
};

} // namespace tv::test
