#pragma once

#include "platform/database.h"

#include <QList>

namespace tv::bench {

class RawClient;

// The statements the program runs on its database while it is watched, with their values, so that
// the same statements can be run again on a connection of the engine's own C interface: the
// figure's same-SQL side.
class StatementLog : public StatementObserver {
public:
    struct Statement {
        QString sql;
        QVariantList params;
    };

    // Watches the database until the log goes away or watches another.
    void watch(Database& db);
    void stop();
    ~StatementLog() override { stop(); }

    void clear() { statements_.clear(); }
    const QList<Statement>& statements() const { return statements_; }
    // Runs every statement again, in order, reading every value of every row.
    void replay(RawClient& client) const;

    void statementRun(const QString& sql, const QVariantList& params, qint64 rows) override;

private:
    Database* db_ = nullptr;
    QList<Statement> statements_;
};

} // namespace tv::bench
