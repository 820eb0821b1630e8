/*
 * Runs the platform's statements with values through each engine's native API instead of Qt's
 * driver: SQLite through sqlite3 statements, and the server through libpq. Each RowSource keeps
 * its statements prepared for one connection handle and forgets them when the handle or the server
 * process changes. Every run is reported to Database::noteStatement. Engine errors become DbError
 * through raiseSqlite or raise, so they are classified the same way as Qt's. Rows by key are read
 * in blocks of 64 keys with one IN statement per block; a short block is padded, so each table
 * needs only two statement texts, one for one key and one for 64 keys.
 */
#include "platform/enginerowsource.h"

#include "platform/filter_postgres.h"

#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/enginevalues.h"
#include "platform/postgreshandle.h"

#include <QDate>
#include <QSqlError>
#include <QtEndian>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <unordered_map>

namespace tv {

namespace {

// Rows are read in blocks of this many keys, one statement per block.
constexpr int kBlock = 64;
// What a failed statement that changes rows is said to be, as Database::exec says it.
const char* const kCommandFailed = "Erro no comando ao banco de dados";
// Prepared statements kept per table cursor.
constexpr size_t kStatementCacheSize = 32;

// For example, count 3, key id and columns a, b give "SELECT id, a, b FROM t WHERE id IN (?,?,?)":
// the key is column 0 and the listed columns follow in order.
QString keyListSql(const QString& table, const QString& keyColumn, const QStringList& columns, int count) {
    QString placeholders;
    for (int i = 0; i < count; ++i)
        placeholders += i ? ",?" : "?";
    return QString("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
        .arg(keyColumn, columns.join(", "), table, placeholders);
}

class SqliteStatement {
public:
    // A failed prepare throws through raiseSqlite, classified like any other SQLite error.
    SqliteStatement(Database& owner, sqlite3* db, const QString& sql) : owner_(owner), db_(db) {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK)
            owner_.raiseSqlite("Erro na consulta ao banco de dados", db, rc);
    }
    // Finalizing here means each statement must be destroyed before its connection closes, which
    // Database::close() ensures by dropping the row source first.
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    void bind(int index, const QVariant& v) {
        // bindSqliteValue converts the QVariant; any result code other than SQLITE_OK throws.
        const int rc = bindSqliteValue(stmt_, index, v);
        if (rc != SQLITE_OK)
            owner_.raiseSqlite("Erro ao passar valor à consulta", db_, rc);
    }

    void bindAll(const QVariantList& params) {
        // Resetting first lets a statement that has run before be bound again; SQLite keeps
        // earlier bindings until they are replaced.
        sqlite3_reset(stmt_);
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params[i]);
    }

    // Steps once: true for a row, false at the end; throws on an engine error.
    bool step(const char* what = "Erro na consulta ao banco de dados") {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // raiseSqlite always throws, so catching it here captures the message from the handle
        // before the reset; the statement is then reset so a cached statement is not left mid-run.
        const DbError error = [&] {
            try {
                owner_.raiseSqlite(what, db_, rc);
            } catch (const DbError& e) {
                return e;
            }
        }();
        sqlite3_reset(stmt_);
        throw error;
    }

    void reset() { sqlite3_reset(stmt_); }

    QVariant column(int i) const { return sqliteColumnValue(stmt_, i); }

private:
    Database& owner_;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The row a SQLite statement stands on.
class SqliteRow final : public RowReader {
public:
    explicit SqliteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    // Values are read straight from the current step with no QVariant in between; they are valid
    // only until the statement steps again or is reset.
    bool isNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    QString text(int column) const override {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // The length comes from sqlite3_column_bytes, so embedded zero bytes are kept; a NULL
        // gives a null QString.
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, column)) : QString();
    }

private:
    sqlite3_stmt* stmt_;
};

class SqliteRowSource final : public RowSource {
public:
    SqliteRowSource(Database& db, QString table, QString keyColumn, QStringList columns)
        : db_(db), table_(std::move(table)), keyColumn_(std::move(keyColumn)), columns_(std::move(columns)) {}

    std::vector<qint64> keys(const QString& sql, const QVariantList& params,
                             const std::function<void(double, bool)>& onValue) override {
        // Each keys() call prepares its own statement instead of using the cache, and finalizes it
        // on return, including when an exception leaves the function.
        SqliteStatement st(db_, handle(), sql);
        st.bindAll(params);
        std::vector<qint64> result;
        const bool withValue = bool(onValue);
        while (st.step()) {
            result.push_back(sqlite3_column_int64(st.get(), 0));
            if (withValue)
                onValue(sqlite3_column_double(st.get(), 1), sqlite3_column_type(st.get(), 1) == SQLITE_NULL);
        }
        db_.noteStatement(sql, params, qint64(result.size()));
        return result;
    }

    void rows(const std::vector<qint64>& keys,
              const std::function<void(qint64, QVariantList&&)>& onRow) override {
        // For example, 70 keys run as a block of 64 and then a block of 6; the 6 are padded to 64
        // by repeating the last key, which IN matches only once.
        for (size_t start = 0; start < keys.size(); start += kBlock) {
            const size_t count = std::min<size_t>(kBlock, keys.size() - start);
            // A single key uses its own statement with one placeholder; any other count uses the
            // one with 64 placeholders.
            SqliteStatement& st = statementFor(count == 1 ? 1 : kBlock);
            QVariantList params;
            for (size_t i = 0; i < (count == 1 ? 1 : size_t(kBlock)); ++i)
                params << QVariant(keys[start + std::min(i, count - 1)]);
            st.bindAll(params);
            qint64 read = 0;
            while (st.step()) {
                QVariantList values;
                values.reserve(columns_.size());
                for (int c = 0; c < columns_.size(); ++c)
                    values.append(st.column(c + 1));
                onRow(sqlite3_column_int64(st.get(), 0), std::move(values));
                ++read;
            }
            // Reset before the next block binds new values, which also ends this read.
            st.reset();
            // Reports the text SQLite holds for the statement, with the padded keys as its values.
            db_.noteStatement(QString::fromUtf8(sqlite3_sql(st.get())), params, read);
        }
    }

    QList<QVariantList> select(const QString& sql, const QVariantList& params) override {
        SqliteStatement& st = cachedStatement(sql);
        st.bindAll(params);
        QList<QVariantList> result;
        const int n = sqlite3_column_count(st.get());
        try {
            while (st.step()) {
                QVariantList row;
                for (int c = 0; c < n; ++c)
                    row.append(st.column(c));
                result.append(std::move(row));
            }
        } catch (...) {
            // Reset before rethrowing so the cached statement can run again.
            st.reset();
            throw;
        }
        st.reset(); // ends the statement, so its read or write is complete
        db_.noteStatement(sql, params, result.size());
        return result;
    }

    void each(const QString& sql, const QVariantList& params,
              const std::function<void(const RowReader&)>& onRow) override {
        SqliteStatement& st = cachedStatement(sql);
        st.bindAll(params);
        const SqliteRow row(st.get());
        qint64 read = 0;
        ++stepping_; // a statement that `onRow` runs keeps this one in the cache
        try {
            while (st.step()) {
                onRow(row);
                ++read;
            }
        } catch (...) {
            // On any exception, from stepping or from onRow, the counter goes back down so the
            // cache can be trimmed again.
            --stepping_;
            st.reset();
            throw;
        }
        --stepping_;
        st.reset();
        db_.noteStatement(sql, params, read);
    }

    int change(const QString& sql, const QVariantList& params) override {
        SqliteStatement& st = cachedStatement(sql);
        st.bindAll(params);
        try {
            // Stepped to the end: any rows the statement returns are skipped, and the change is
            // complete only at SQLITE_DONE.
            while (st.step(kCommandFailed)) {
            }
        } catch (...) {
            st.reset();
            throw;
        }
        st.reset();
        db_.noteStatement(sql, params, 0);
        // sqlite3_changes counts the rows changed by the latest finished statement on this handle.
        return sqlite3_changes(cachedFor_);
    }

private:
    sqlite3* handle() {
        sqlite3* h = db_.sqliteHandle();
        if (!h)
            throw DbError(QString("O banco de dados \"%1\" não está aberto").arg(db_.name()));
        if (h != cachedFor_) { // reopened: statements of the old handle are gone with it
            single_.reset();
            block_.reset();
            statements_.clear();
            // From now on, every statement is prepared on the new handle.
            cachedFor_ = h;
        }
        return h;
    }

    // Searches, look-ups and writes repeat a few statement texts; preparing each once keeps a
    // keystroke's search as cheap as the query itself.
    SqliteStatement& cachedStatement(const QString& sql) {
        sqlite3* h = handle();
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            // When the cache is full it is emptied entirely rather than one entry at a time; while
            // each() is stepping nothing is dropped, so the cache may grow past 32 until each()
            // returns.
            if (statements_.size() >= kStatementCacheSize && stepping_ == 0)
                statements_.clear();
            // A statement that fails to prepare throws before it is placed in the cache.
            it = statements_.emplace(sql, std::make_unique<SqliteStatement>(db_, h, sql)).first;
        }
        return *it->second;
    }

    SqliteStatement& statementFor(int count) {
        sqlite3* h = handle();
        // There are two slots because rows() asks only for 1 or 64 placeholders, and each slot
        // keeps its own statement text.
        auto& slot = count == 1 ? single_ : block_;
        if (!slot)
            slot = std::make_unique<SqliteStatement>(db_, h, keyListSql(table_, keyColumn_, columns_, count));
        return *slot;
    }

    Database& db_;
    QString table_, keyColumn_;
    QStringList columns_;
    // The handle the cached statements were prepared on; handle() compares against it on every
    // call to detect a reopened connection.
    sqlite3* cachedFor_ = nullptr;
    std::unique_ptr<SqliteStatement> single_, block_;
    std::unordered_map<QString, std::unique_ptr<SqliteStatement>> statements_;
    int stepping_ = 0; // statements being stepped by each()
};

// ---- the server, through libpq ----

// The server's types, as their catalog numbers.
enum ServerType : Oid {
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Oid4 = 26,
    Float4 = 700,
    Float8 = 701,
    Date = 1082,
    Numeric = 1700
};

double serverDouble(const char* text) {
    // The server writes special floating-point values as these words; every other text goes to
    // strtod.
    if (qstrcmp(text, "NaN") == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (qstrcmp(text, "Infinity") == 0)
        return std::numeric_limits<double>::infinity();
    if (qstrcmp(text, "-Infinity") == 0)
        return -std::numeric_limits<double>::infinity();
    return std::strtod(text, nullptr);
}

// A value as Qt's driver gives it: the type the column's server type stands for.
QVariant serverValue(const PGresult* result, int row, int column) {
    // NULL is checked first because PQgetvalue gives an empty string for NULL, which would
    // otherwise read as false, 0 or an empty text.
    if (PQgetisnull(result, row, column))
        return QVariant();
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case Bool:
        // The server's text form of a Boolean begins with t for true.
        return QVariant(text[0] == 't');
    case Int2:
    case Int4:
        // Two- and four-byte integers become int; eight-byte integers and oids become qint64.
        return QVariant(int(std::strtol(text, nullptr, 10)));
    case Int8:
    case Oid4:
        return QVariant(qint64(std::strtoll(text, nullptr, 10)));
    case Float4:
    case Float8:
    case Numeric:
        // Numeric values are read as doubles too, so they keep only a double's precision.
        return QVariant(serverDouble(text));
    case Date:
        return QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    case Bytea: {
        size_t length = 0;
        // In text form a bytea is escaped; PQunescapeBytea allocates the decoded bytes, which are
        // copied into the QByteArray and then released with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(value);
    }
    default:
        // Any other type comes back as its UTF-8 text, with the length taken from the result.
        return QVariant(QString::fromUtf8(text, PQgetlength(result, row, column)));
    }
}

// A numeric column of a result in the server's binary form: integers of 2, 4 or 8 bytes and
// doubles of 4 or 8, all big-endian.
class BinaryNumber {
public:
    BinaryNumber(const PGresult* result, int column) : result_(result), column_(column) {
        // Only integer and float types can be read in binary here; numeric, Boolean and text
        // columns leave valid() false.
        switch (PQftype(result, column)) {
        case Int2:
        case Int4:
        case Int8:
            integral_ = true;
            valid_ = true;
            break;
        case Float4:
        case Float8:
            valid_ = true;
            break;
        default:
            break;
        }
    }
    bool valid() const { return valid_; }

    qint64 integer(int row) const {
        const char* p = PQgetvalue(result_, row, column_);
        // The width is chosen by the value's length, not by its declared type; any other length
        // reads as 0.
        switch (PQgetlength(result_, row, column_)) {
        case 2:
            return qFromBigEndian<qint16>(p);
        case 4:
            return qFromBigEndian<qint32>(p);
        case 8:
            return qFromBigEndian<qint64>(p);
        default:
            return 0;
        }
    }

    double real(int row) const {
        // Integer columns are widened to double.
        if (integral_)
            return double(integer(row));
        const char* p = PQgetvalue(result_, row, column_);
        if (PQgetlength(result_, row, column_) == 4) {
            const quint32 bits = qFromBigEndian<quint32>(p);
            float f;
            // The bits are copied rather than cast, which reinterprets them as a float without
            // breaking aliasing rules.
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        const quint64 bits = qFromBigEndian<quint64>(p);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

private:
    const PGresult* result_;
    int column_;
    bool integral_ = false;
    bool valid_ = false;
};

// A result that frees itself.
struct ServerResult {
    PGresult* result = nullptr;
    // Clears the result on every way out of a function, including when run() throws after filling
    // it.
    ~ServerResult() { PQclear(result); }
    ServerResult() = default;
    ServerResult(const ServerResult&) = delete;
    ServerResult& operator=(const ServerResult&) = delete;
};

// The statements a table cursor runs, each prepared on the server once per connection and kept, so
// that running one again is one round trip (Qt's driver prepares, runs and frees it each time).
class ServerStatements {
public:
    explicit ServerStatements(Database& db) : db_(db) {}
    ~ServerStatements() {
        // DEALLOCATE runs only on the connection the statements were prepared on, while it still
        // stands; checking the lost flag first also keeps connection() from reconnecting inside a
        // destructor.
        if (conn_ && !db_.connectionLost() && db_.isOpen() && conn_ == postgresHandleOf(db_.connection()))
            release();
    }
    ServerStatements(const ServerStatements&) = delete;
    ServerStatements& operator=(const ServerStatements&) = delete;

    // Runs a statement; raises the server's error as the platform's.
    // `binary`: the values come in the server's binary form instead of as texts.
    void run(const QString& sql, const QVariantList& params, ServerResult& out,
             const char* what = "Erro na consulta ao banco de dados", bool binary = false) {
        PGconn* conn = connection();
        // A statement planned for its values is sent whole each time, as the unnamed statement.
        const bool planForValues = sql.contains(kPlanForItsValues);
        const QByteArray name = planForValues ? QByteArray() : prepared(conn, sql);
        std::vector<QByteArray> texts;
        std::vector<const char*> values;
        texts.reserve(size_t(params.size()));
        // Both vectors are reserved to the parameter count, so texts never reallocates while
        // values holds pointers into its elements.
        values.reserve(size_t(params.size()));
        for (const QVariant& p : params) {
            if (p.isNull()) {
                // A null pointer is how libpq passes SQL NULL; every other value goes as text, in
                // the form serverText gives it.
                values.push_back(nullptr);
            } else {
                texts.push_back(serverText(p));
                values.push_back(texts.back().constData());
            }
        }
        // Parameters always go in text form; binary only asks for the result's values to come back
        // in binary.
        out.result = planForValues ? PQexecParams(conn, numberedPlaceholders(sql).toUtf8().constData(),
                                                  int(values.size()), nullptr, values.data(), nullptr,
                                                  nullptr, binary ? 1 : 0)
                                   : PQexecPrepared(conn, name.constData(), int(values.size()), values.data(),
                                                    nullptr, nullptr, binary ? 1 : 0);
        const ExecStatusType status = PQresultStatus(out.result);
        // A query that returns rows and a command that returns none both count as success; any
        // other status throws through fail().
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(what, out.result);
    }

private:
    // The connection, and whether it is the one the statements were prepared on: a connection made
    // again (a new server process) has none of them.
    PGconn* connection() {
        PGconn* conn = postgresHandleOf(db_.connection());
        if (!conn)
            throw DbError(QString("O banco de dados \"%1\" não está aberto").arg(db_.name()));
        // A new handle or a new server process id means the server does not know the names in
        // names_, so they are forgotten rather than deallocated.
        if (conn != conn_ || PQbackendPID(conn) != backend_) {
            names_.clear();
            conn_ = conn;
            backend_ = PQbackendPID(conn);
        }
        return conn;
    }

    // Frees the statements on the server. Only outside a transaction: a statement the server no
    // longer knows would make the freeing fail, and a failure inside a transaction ends it.
    void release() {
        // Skipped on a broken connection and inside any transaction, including one that failed.
        if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) != PQTRANS_IDLE)
            return;
        for (const auto& [sql, name] : names_)
            PQclear(PQexec(conn_, ("DEALLOCATE " + name).constData()));
        names_.clear();
    }

    const QByteArray& prepared(PGconn* conn, const QString& sql) {
        const auto it = names_.find(sql);
        if (it != names_.end())
            return it->second;
        // At 32 names, all of them are released and forgotten before the new one is prepared.
        if (names_.size() >= kStatementCacheSize) {
            release();
            names_.clear();
        }
        // Names come from one counter shared by every instance, so two cursors on the same
        // connection never prepare the same name: tv_1, tv_2, and so on.
        const QByteArray name = "tv_" + QByteArray::number(nextStatement_.fetch_add(1));
        ServerResult prepared;
        // Prepared without parameter types, so the server infers each type from where the
        // parameter is used; the ? placeholders are turned into numbered ones first.
        prepared.result =
            PQprepare(conn, name.constData(), numberedPlaceholders(sql).toUtf8().constData(), 0, nullptr);
        if (PQresultStatus(prepared.result) != PGRES_COMMAND_OK)
            fail("Erro na consulta ao banco de dados", prepared.result);
        // The name is stored only after a successful prepare, so a failed prepare leaves no name
        // behind.
        return names_.emplace(sql, name).first->second;
    }

    [[noreturn]] void fail(const QString& what, const PGresult* result) {
        // The SQLSTATE goes into the QSqlError's native code so the dialect can classify it as it
        // does Qt's own errors; the message becomes the database text.
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const QString message =
            QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        db_.raise(what, QSqlError(QString(), message.trimmed(), QSqlError::StatementError,
                                  QString::fromLatin1(state ? state : "")));
    }

    static inline std::atomic<qint64> nextStatement_{1};
    Database& db_;
    PGconn* conn_ = nullptr;
    int backend_ = 0;
    std::map<QString, QByteArray> names_;
};

// A row of a server's result, its values as texts.
class ServerRow final : public RowReader {
public:
    explicit ServerRow(const PGresult* result) : result_(result) {}
    void at(int row) { row_ = row; }
    bool isNull(int column) const override { return PQgetisnull(result_, row_, column); }
    // Results here are in text form: a Boolean column reads 1 for t and 0 otherwise, and other
    // columns go through strtoll.
    qint64 integer(int column) const override {
        const char* t = PQgetvalue(result_, row_, column);
        if (PQftype(result_, column) == Bool)
            return t[0] == 't' ? 1 : 0;
        return std::strtoll(t, nullptr, 10);
    }
    double real(int column) const override {
        // A NULL reads as 0.0.
        return isNull(column) ? 0.0 : serverDouble(PQgetvalue(result_, row_, column));
    }
    QString text(int column) const override {
        return isNull(column)
                   ? QString()
                   : QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    }

private:
    const PGresult* result_;
    int row_ = 0;
};

class ServerRowSource final : public RowSource {
public:
    ServerRowSource(Database& db, QString table, QString keyColumn, QStringList columns)
        : db_(db), statements_(db), table_(std::move(table)), keyColumn_(std::move(keyColumn)),
          columns_(std::move(columns)) {}

    // The keys and amounts come in binary: a million of them are read without parsing a text.
    std::vector<qint64> keys(const QString& sql, const QVariantList& params,
                             const std::function<void(double, bool)>& onValue) override {
        ServerResult r;
        statements_.run(sql, params, r, "Erro na consulta ao banco de dados", true);
        const int n = PQntuples(r.result);
        const BinaryNumber key(r.result, 0);
        const bool withAmount = bool(onValue);
        // Without a callback this reads column 0 twice, so only the key must be numeric; with a
        // callback, column 1 must also be an integer or float type.
        const BinaryNumber amount(r.result, withAmount ? 1 : 0);
        if (!key.valid() || !amount.valid())
            throw DbError("A consulta das chaves não devolveu números");
        std::vector<qint64> result;
        result.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            result.push_back(key.integer(i));
            if (withAmount) {
                // NULL is checked before the value is read, and reported as 0.0 with the null flag
                // set.
                const bool isNull = PQgetisnull(r.result, i, 1);
                onValue(isNull ? 0.0 : amount.real(i), isNull);
            }
        }
        db_.noteStatement(sql, params, n);
        return result;
    }

    void rows(const std::vector<qint64>& keys,
              const std::function<void(qint64, QVariantList&&)>& onRow) override {
        for (size_t start = 0; start < keys.size(); start += kBlock) {
            const size_t count = std::min<size_t>(kBlock, keys.size() - start);
            // Uses the same padding as the SQLite rows(), so each table only ever prepares two
            // statement texts.
            const int placeholderCount = count == 1 ? 1 : kBlock;
            QVariantList params;
            for (int i = 0; i < placeholderCount; ++i)
                params << QVariant(keys[start + std::min<size_t>(size_t(i), count - 1)]);
            const QString sql = keyListSql(table_, keyColumn_, columns_, placeholderCount);
            ServerResult r;
            statements_.run(sql, params, r);
            const int n = PQntuples(r.result);
            for (int row = 0; row < n; ++row) {
                QVariantList values;
                values.reserve(columns_.size());
                for (int c = 0; c < columns_.size(); ++c)
                    values.append(serverValue(r.result, row, c + 1));
                // The key in column 0 is in text form here and is parsed with strtoll.
                onRow(std::strtoll(PQgetvalue(r.result, row, 0), nullptr, 10), std::move(values));
            }
            db_.noteStatement(sql, params, n);
        }
    }

    QList<QVariantList> select(const QString& sql, const QVariantList& params) override {
        ServerResult r;
        statements_.run(sql, params, r);
        const int n = PQntuples(r.result), columns = PQnfields(r.result);
        QList<QVariantList> result;
        result.reserve(n);
        for (int row = 0; row < n; ++row) {
            QVariantList values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c)
                values.append(serverValue(r.result, row, c));
            result.append(std::move(values));
        }
        db_.noteStatement(sql, params, n);
        return result;
    }

    void each(const QString& sql, const QVariantList& params,
              const std::function<void(const RowReader&)>& onRow) override {
        ServerResult r;
        statements_.run(sql, params, r);
        // The whole result is in memory before the first row is handed on; one row reader moves
        // along it rather than copying each row.
        const int n = PQntuples(r.result);
        ServerRow row(r.result);
        for (int i = 0; i < n; ++i) {
            row.at(i);
            onRow(row);
        }
        db_.noteStatement(sql, params, n);
    }

    int change(const QString& sql, const QVariantList& params) override {
        ServerResult r;
        statements_.run(sql, params, r, kCommandFailed);
        db_.noteStatement(sql, params, 0);
        // PQcmdTuples gives the count as text, which is empty for commands that report none; atoi
        // reads an empty text as 0.
        return std::atoi(PQcmdTuples(r.result));
    }

private:
    Database& db_;
    ServerStatements statements_;
    QString table_, keyColumn_;
    QStringList columns_;
};

} // namespace

// Both factories hide the engine classes behind RowSource; the caller chooses which engine to use.
std::unique_ptr<RowSource> sqliteRowSource(Database& db, const QString& table, const QString& keyColumn,
                                           const QStringList& columns) {
    return std::make_unique<SqliteRowSource>(db, table, keyColumn, columns);
}

std::unique_ptr<RowSource> postgresRowSource(Database& db, const QString& table, const QString& keyColumn,
                                             const QStringList& columns) {
    return std::make_unique<ServerRowSource>(db, table, keyColumn, columns);
}

} // namespace tv
