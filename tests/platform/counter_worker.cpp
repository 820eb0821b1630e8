// Draws N movement numbers from the counter of a test database and prints one per line.
//   counter_worker sqlite|postgres LOCATION N
#include "platform/dberror.h"
#include "platform/query.h"
#include "tests/common/backends.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: counter_worker sqlite|postgres LOCATION N\n");
        return 2;
    }
    try {
        tv::Session session("worker");
        tv::Database db(session, "banco");
        tv::test::configure(session, db, tv::test::backendNamed(argv[1]), QString::fromLocal8Bit(argv[2]));
        db.open();
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i)
            std::printf("%lld\n", static_cast<long long>(tv::drawCounter(db, "empresa", "movimento")));
    } catch (const tv::DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
