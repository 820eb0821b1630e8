#pragma once

#include "tests/common/backends.h"

namespace tv::test {

// A main database on one backend holding the small tables the platform tests use:
// ficha (hidden key rid; nome, valor, data, ativo, codigo; indexes "nome" and "data"),
// pessoa (auto-increment key codigo; nome) and empresa (the movement counter, at 0).
class PlatformTables : public ScratchDatabase {
public:
    explicit PlatformTables(Backend backend);
};

} // namespace tv::test
