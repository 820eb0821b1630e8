#pragma once

// For the registers' tests: an empty main database on one engine, made as the program's tools make
// it (every table and index of the newest schema, and the company record with its movement counter
// at 0), and its tables declared as the data module declares them, without a window or a working
// directory.
#include "platform/table.h"
#include "schema/tables.h"
#include "tests/common/backends.h"
#include "tools/schemacreator.h"

#include <memory>

namespace tv::test {

class MainDatabase : public ScratchDatabase {
public:
    explicit MainDatabase(Backend backend) : ScratchDatabase(backend, "tvreg") {
        admin::createTables(*db, schema::mainTables());
        db->exec("INSERT INTO sistema (codigo, movimento) VALUES (?, ?)", {1, 0});
    }

    // A table of this database on a connection (this one or another workstation's), its stored
    // fields declared in table order; closed.
    static std::unique_ptr<Table> table(Database& on, const QString& name) {
        auto t = std::make_unique<Table>(on, name);
        for (const schema::FieldDef& f : schema::table(name).fields)
            t->addField(f.name, f.type, f.size);
        return t;
    }
    std::unique_ptr<Table> table(const QString& name) { return table(*db, name); }

    qint64 movementCounter() { return db->selectValue("SELECT movimento FROM sistema").toLongLong(); }
};

} // namespace tv::test
