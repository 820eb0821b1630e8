#include "platform/transaction.h"

#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/table.h"

namespace tv {

Transaction::Transaction(Database& db) : db_(db) {
    db_.startTransaction();
}

Transaction::Transaction(Table& table) : Transaction(table.database()) {
    table_ = &table;
}

Transaction::~Transaction() {
    if (ended_)
        return;
    // Nothing may leave a destructor: an error met here would replace the one being raised.
    try {
        if (table_)
            table_->cancel();
    } catch (...) {
        // Whatever a listener of the table met; the rollback below still runs.
    }
    try {
        db_.rollback();
    } catch (...) {
        // The error that stopped the change is the one that says why.
    }
}

void Transaction::commit() {
    db_.commit();
    ended_ = true;
}

} // namespace tv
