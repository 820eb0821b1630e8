/*
 * Creates the three platform tables on the database that the ScratchDatabase base opens, with
 * column types chosen for each engine. On the server, nulls sort first and texts use byte order,
 * matching SQLite's ordering, and every index ends with the key. The empresa row seeds the
 * movement counter at 0.
 */
#include "tests/platform/platformtables.h"

namespace tv::test {

PlatformTables::PlatformTables(Backend backend) : ScratchDatabase(backend, "tvplat") {
    // Any backend other than Local gets the server's statements.
    if (backend == Backend::Local) {
        db->exec(
            "CREATE TABLE ficha (rid INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT, valor REAL, data TEXT, "
            "ativo INTEGER, codigo INTEGER)");
        db->exec("CREATE INDEX ficha_nome ON ficha (nome, rid)");
        db->exec("CREATE INDEX ficha_data ON ficha (data, rid)");
        db->exec("CREATE TABLE pessoa (codigo INTEGER PRIMARY KEY AUTOINCREMENT, nome TEXT)");
        db->exec("CREATE TABLE empresa (rid INTEGER PRIMARY KEY AUTOINCREMENT, movimento INTEGER)");
    } else {
        db->exec("CREATE TABLE ficha (rid bigserial PRIMARY KEY, nome varchar(20) COLLATE \"C\", "
                 "valor double precision, data date, ativo boolean, codigo integer)");
        db->exec("CREATE INDEX ficha_nome ON ficha (nome NULLS FIRST, rid)");
        db->exec("CREATE INDEX ficha_data ON ficha (data NULLS FIRST, rid)");
        db->exec("CREATE TABLE pessoa (codigo serial PRIMARY KEY, nome varchar(40) COLLATE \"C\")");
        db->exec("CREATE TABLE empresa (rid bigserial PRIMARY KEY, movimento integer)");
    }
    db->exec("INSERT INTO empresa (movimento) VALUES (0)");
}

} // namespace tv::test
