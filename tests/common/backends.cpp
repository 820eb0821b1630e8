#include "tests/common/backends.h"

#include <stdexcept>

namespace tv::test {

const char* backendName(Backend backend) {
    return backend == Backend::Local ? "sqlite" : "postgres";
}

Backend backendNamed(const QString& name) {
    for (Backend b : kBackends)
        if (name == QLatin1String(backendName(b)))
            return b;
    throw std::invalid_argument("no engine named " + name.toStdString());
}

void addBackends() {
    QTest::addColumn<Backend>("backend");
    for (Backend b : kBackends)
        QTest::newRow(backendName(b)) << b;
}

void configure(Session& session, Database& db, Backend backend, const QString& location) {
    if (backend == Backend::Local) {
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

ScratchDatabase::ScratchDatabase(Backend backend, const QString& prefix) : backend_(backend) {
    if (backend == Backend::Local) {
        dir_ = std::make_unique<QTemporaryDir>();
        location_ = dir_->path();
    } else {
        pg_ = std::make_unique<ScratchPgDatabase>(prefix);
        location_ = pg_->name();
    }
    db = std::make_unique<Database>(session, "banco");
    configure(session, *db, backend, location_);
    if (backend == Backend::Local)
        db->openCreatingFile();
    else
        db->open();
}

std::unique_ptr<Database> ScratchDatabase::connectAgain(Session& other) const {
    auto second = std::make_unique<Database>(other, "banco");
    configure(other, *second, backend_, location_);
    second->open();
    return second;
}

} // namespace tv::test
