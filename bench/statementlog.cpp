/*
 * Records each statement the watched database reports, with its values, and can run the recorded
 * list again in order on a RawClient, passing each value through an optional swap.
 */
#include "bench/statementlog.h"

#include "bench/rawclient.h"

namespace tv::bench {

void StatementLog::watch(Database& db) {
    // A database watched before stops reporting to this log.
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

void StatementLog::replay(RawClient& client, const ValueSwap& swap) const {
    for (const Statement& s : statements_) {
        if (!swap) {
            client.read(s.sql, s.params);
            continue;
        }
        QVariantList params;
        for (const QVariant& value : s.params)
            params << swap(value);
        client.read(s.sql, params);
    }
}

} // namespace tv::bench
