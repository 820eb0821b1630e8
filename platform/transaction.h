#pragma once

namespace tv {

class Database;
class Table;

// One transaction of a database, from its construction to commit(); leaving the scope without
// committing rolls it back. The cursors that placed rows in it take them back (see Table), and a
// table given to it also leaves an edit that the change left open, so that a failed change shows
// exactly what was shown before. A rollback after a lost connection, or after an engine that ended
// the transaction itself, costs nothing and raises nothing: the error that stopped the change is
// the one that says why.
//
//     tv::Transaction t(db);
//     ...
//     t.commit();
class Transaction {
public:
    // Starts the transaction; throws DbError when it cannot (one already open on the database).
    explicit Transaction(Database& db);
    // The same on the table's database, for a change of that table's records.
    explicit Transaction(Table& table);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Durable when it returns. A commit that fails has rolled back and raises the commit's error.
    void commit();

private:
    Database& db_;
    Table* table_ = nullptr;
    bool ended_ = false;
};

} // namespace tv
