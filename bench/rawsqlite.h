#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tv::bench {

// A connection of its own to a database file, through SQLite's C interface only: the baseline that
// every figure of the platform is compared with.
class RawConnection {
public:
    explicit RawConnection(const QString& filePath);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const char* sql);
    // The first column of the first row of a statement without parameters, as an integer.
    std::int64_t selectInt64(const char* sql);
    std::string selectText(const char* sql);

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement of a raw connection; errors raise std::runtime_error with SQLite's message.
class RawStatement {
public:
    RawStatement(RawConnection& connection, const char* sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    void bindText(int index, std::string_view text);
    void bindInt64(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindNull(int index);
    // True for a row, false when the statement is done.
    bool step();
    // Runs a statement that returns no rows and makes it ready to run again.
    void run();
    void reset();

private:
    void check(int rc) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Binds a value as the platform stores it in SQLite: dates as ISO text, Booleans as 0 or 1.
void bindStored(RawStatement& statement, int index, const QVariant& value);

// The text of a column of the row a statement stands on; empty for a null.
QString columnText(sqlite3_stmt* row, int column);

// Cheques drawn at random with a fixed seed, so that every run reads the same ones: each the first
// from a rid drawn between 1 and the largest, among those that meet `condition` (every one when it
// is empty). `take` reads `columns` from the row the statement stands on, with how many were taken
// before it, until `count` were taken.
void pickCheques(RawConnection& connection, std::uint64_t seed, int count, const std::string& columns,
                 const std::string& condition, const std::function<void(sqlite3_stmt*, int)>& take);

} // namespace tv::bench
