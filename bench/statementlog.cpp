#include "bench/statementlog.h"

#include "bench/rawclient.h"

namespace tv::bench {

void StatementLog::watch(Database& db) {
    stop();
    db_ = &db;
    db.setStatementObserver(this);
}

void StatementLog::stop() {
    if (db_)
        db_->setStatementObserver(nullptr);
    db_ = nullptr;
}

void StatementLog::statementRun(const QString& sql, const QVariantList& params, qint64) {
    statements_.append({sql, params});
}

void StatementLog::replay(RawClient& client) const {
    for (const Statement& s : statements_)
        client.read(s.sql, s.params);
}

} // namespace tv::bench
