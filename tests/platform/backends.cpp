/*
 * Opens test databases on either engine and lays down the platform tests' small tables.
 * configure() points a session and a database at a location, then opens the session. Backend makes
 * a fresh location (a temporary directory or a scratch server database) and connects to it. It
 * creates ficha, pessoa and empresa in that engine's own types and seeds the movement counter row.
 * connectAgain() reaches the same location through another session, so the Backend that made the
 * location must still exist.
 */
#include "tests/platform/backends.h"

#include <stdexcept>

namespace tv::test {

void configure(Session& session, Database& db, const QString& kind, const QString& location) {
    // Any kind other than "sqlite" is taken as the server; there pgServer() throws
    // std::runtime_error when TARVOLIN_PGHOST is not set, before the session is changed.
    if (kind == "sqlite") {
        session.type = SessionType::Local;
        db.directory = location;
    } else {
        const PgServer s = pgServer();
        session.type = SessionType::Remote;
        session.remoteAddress = s.host;
        session.remotePort = s.port;
        session.remoteUser = s.user;
        session.remotePassword = s.password;
        db.remoteDatabase = location;
    }
    session.open();
}

Backend::Backend(const QString& k) : kind(k) {
    if (kind == "sqlite") {
        dir_ = std::make_unique<QTemporaryDir>();
        location = dir_->path();
    } else {
        pg_ = std::make_unique<ScratchPgDatabase>("tvplat");
        location = pg_->name();
    }
    db = std::make_unique<Database>(session, "banco");
    configure(session, *db, kind, location);
    if (kind == "sqlite") {
        // The SQLite file does not exist yet and is created on opening; the server database
        // already exists, made by ScratchPgDatabase.
        db->openCreatingFile();
        db->exec(
            "CREATE TABLE ficha (rid INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT, valor REAL, data TEXT, "
            "ativo INTEGER, codigo INTEGER)");
        // Each index ends with rid, so rows with equal names or dates still read in key order.
        db->exec("CREATE INDEX ficha_nome ON ficha (nome, rid)");
        db->exec("CREATE INDEX ficha_data ON ficha (data, rid)");
        db->exec("CREATE TABLE pessoa (codigo INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT)");
        db->exec("CREATE TABLE empresa (rid INTEGER PRIMARY KEY AUTOINCREMENT, movimento INTEGER)");
    } else {
        db->open();
        db->exec("CREATE TABLE ficha (rid bigserial PRIMARY KEY, nome varchar(20) COLLATE \"C\", "
                 "valor double precision, data date, ativo boolean, codigo integer)");
        // NULLS FIRST and COLLATE "C" make the server order rows as SQLite does: nulls before
        // every value in ascending order, and texts compared by byte.
        db->exec("CREATE INDEX ficha_nome ON ficha (nome NULLS FIRST, rid)");
        db->exec("CREATE INDEX ficha_data ON ficha (data NULLS FIRST, rid)");
        db->exec("CREATE TABLE pessoa (codigo serial PRIMARY KEY, nome varchar(40) COLLATE \"C\")");
        db->exec("CREATE TABLE empresa (rid bigserial PRIMARY KEY, movimento integer)");
    }
    // The single empresa row holds the counter that drawCounter draws from, starting at 0.
    db->exec("INSERT INTO empresa (movimento) VALUES (0)");
}

std::unique_ptr<Database> Backend::connectAgain(Session& other) const {
    auto second = std::make_unique<Database>(other, "banco");
    configure(other, *second, kind, location);
    // open() rather than openCreatingFile(): the location must already hold the database.
    second->open();
    return second;
}

} // namespace tv::test
