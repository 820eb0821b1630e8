#pragma once

#include "platform/database.h"

#include <QList>
#include <functional>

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
    // A value of a logged statement as it is run again.
    using ValueSwap = std::function<QVariant(const QVariant&)>;
    // Runs every statement again, in order, reading every value of every row; `swap`, when given,
    // changes values on the way (a cheque that may be stored once is inserted again under another
    // number).
    void replay(RawClient& client, const ValueSwap& swap = {}) const;

    void statementRun(const QString& sql, const QVariantList& params, qint64 rows) override;

private:
    Database* db_ = nullptr;
    QList<Statement> statements_;
};

} // namespace tv::bench
