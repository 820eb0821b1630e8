#include "bench/rawsqlite.h"

#include <QDate>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

namespace tv::bench {

namespace {
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}
} // namespace

RawConnection::RawConnection(const QString& filePath) {
    const QByteArray path = filePath.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + message);
    }
    sqlite3_busy_timeout(db_, 15000);
}

RawConnection::~RawConnection() {
    sqlite3_close(db_);
}

void RawConnection::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw std::runtime_error(std::string(sql) + ": " + text);
    }
}

std::int64_t RawConnection::selectInt64(const char* sql) {
    RawStatement st(*this, sql);
    return st.step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

std::string RawConnection::selectText(const char* sql) {
    RawStatement st(*this, sql);
    if (!st.step())
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return text ? std::string(text, size_t(sqlite3_column_bytes(st.get(), 0))) : std::string();
}

RawStatement::RawStatement(RawConnection& connection, const char* sql) : db_(connection.handle()) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        fail(db_, std::string("cannot prepare ") + sql);
}

RawStatement::~RawStatement() {
    sqlite3_finalize(stmt_);
}

void RawStatement::check(int rc) const {
    if (rc != SQLITE_OK)
        fail(db_, "cannot bind a value");
}

void RawStatement::bindText(int index, std::string_view text) {
    check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void RawStatement::bindInt64(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
}

void RawStatement::bindDouble(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value));
}

void RawStatement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_, index));
}

bool RawStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw std::runtime_error("statement failed: " + message);
}

void RawStatement::run() {
    while (step()) {
    }
    reset();
}

void RawStatement::reset() {
    sqlite3_reset(stmt_);
}

void bindStored(RawStatement& statement, int index, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        statement.bindText(index, value.toDate().toString(Qt::ISODate).toStdString());
        break;
    case QMetaType::Bool:
        statement.bindInt64(index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        statement.bindInt64(index, value.toLongLong());
        break;
    case QMetaType::Double:
        statement.bindDouble(index, value.toDouble());
        break;
    default:
        statement.bindText(index, value.toString().toStdString());
    }
}

QString columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(text ? text : "");
}

void pickCheques(RawConnection& connection, std::uint64_t seed, int count, const std::string& columns,
                 const std::string& condition, const std::function<void(sqlite3_stmt*, int)>& take) {
    std::mt19937_64 random(seed);
    const std::int64_t last = connection.selectInt64("SELECT MAX(rid) FROM cheque");
    std::uniform_int_distribution<qint64> rid(1, last);
    const std::string sql = "SELECT " + columns + " FROM cheque WHERE rid >= ?" +
                            (condition.empty() ? "" : " AND " + condition) + " ORDER BY rid LIMIT 1";
    RawStatement read(connection, sql.c_str());
    for (int taken = 0; taken < count;) {
        read.bindInt64(1, rid(random));
        if (read.step())
            take(read.get(), taken++);
        read.reset();
    }
}

} // namespace tv::bench
