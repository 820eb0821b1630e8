/*
 * Reads table rows for a key-based cursor through two interchangeable RowSources: one calls SQLite
 * directly, the other uses QSqlQuery on the database's connection. Both offer keys() to list keys,
 * with an optional second value per row, rows() to fetch the chosen columns of those keys in
 * blocks of kBlock, and select() for any statement read whole. The SQLite source prepares
 * statements once per database handle and drops them all when the handle changes. Errors are
 * reported through the Database's raise helpers.
 */
#include "platform/rowsource.h"

#include "platform/database.h"
#include "platform/dberror.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <sqlite3.h>

namespace tv {

namespace {

// Rows are read in blocks of this many keys, one statement per block.
constexpr int kBlock = 64;
// Prepared statements kept per table cursor.
constexpr size_t kStatementCacheSize = 32;

// For count 3 and columns a, b this gives SELECT key, a, b FROM table WHERE key IN (?,?,?); the
// key is always result column 0.
QString keyListSql(const QString& table, const QString& keyColumn, const QStringList& columns, int count) {
    QString placeholders;
    for (int i = 0; i < count; ++i)
        placeholders += i ? ",?" : "?";
    return QString("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
        .arg(keyColumn, columns.join(", "), table, placeholders);
}

class SqliteStatement {
public:
    // If preparing fails, the constructor throws and the destructor never runs; sqlite3_prepare_v2
    // leaves stmt_ null on failure.
    SqliteStatement(Database& owner, sqlite3* db, const QString& sql) : owner_(owner), db_(db) {
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
        if (rc != SQLITE_OK)
            owner_.raiseSqlite("Erro na consulta ao banco de dados", db, rc);
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }

    // The index is 1-based, as in SQLite. Booleans become 0 or 1, every integer type a 64-bit
    // integer, and dates their ISO yyyy-MM-dd text. Anything else becomes its QString text, and
    // SQLITE_TRANSIENT makes SQLite copy blob and text buffers, so the temporaries may go.
    void bind(int index, const QVariant& v) {
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt_, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt_, index, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = bindText(index, v.toDate().toString(Qt::ISODate));
                break;
            default:
                rc = bindText(index, v.toString());
            }
        }
        if (rc != SQLITE_OK)
            owner_.raiseSqlite("Erro ao passar valor à consulta", db_, rc);
    }

    void bindAll(const QVariantList& params) {
        // Reset first, so a statement reused from a cache can be bound again; SQLite keeps earlier
        // bindings across a reset.
        sqlite3_reset(stmt_);
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params[i]);
    }

    // Steps once: true for a row, false at the end; throws on an engine error.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // raiseSqlite is caught here only to capture its DbError, so the statement can be reset
        // before the error is thrown again.
        const DbError error = [&] {
            try {
                owner_.raiseSqlite("Erro na consulta ao banco de dados", db_, rc);
            } catch (const DbError& e) {
                return e;
            }
        }();
        sqlite3_reset(stmt_);
        throw error;
    }

    void reset() { sqlite3_reset(stmt_); }

    // Maps the storage class of the current row's value: integer to qint64, float to double, text
    // to a UTF-8 QString, blob to QByteArray, and null to an invalid QVariant.
    QVariant column(int i) const {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                              sqlite3_column_bytes(stmt_, i)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                       sqlite3_column_bytes(stmt_, i)));
        default:
            return QVariant();
        }
    }

private:
    int bindText(int index, const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        return sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    Database& owner_;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteRowSource final : public RowSource {
public:
    SqliteRowSource(Database& db, QString table, QString keyColumn, QStringList columns)
        : db_(db), table_(std::move(table)), keyColumn_(std::move(keyColumn)), columns_(std::move(columns)) {}

    std::vector<qint64> keys(const QString& sql, const QVariantList& params,
                             const std::function<void(double, bool)>& onValue) override {
        // keys() prepares a fresh statement on each call rather than using the cache; it is
        // finalized when st leaves scope.
        SqliteStatement st(db_, handle(), sql);
        st.bindAll(params);
        std::vector<qint64> result;
        // With a callback, column 1 is read as a double and its null flag passed along; column 0
        // is always the key.
        const bool withValue = bool(onValue);
        while (st.step()) {
            result.push_back(sqlite3_column_int64(st.get(), 0));
            if (withValue)
                onValue(sqlite3_column_double(st.get(), 1), sqlite3_column_type(st.get(), 1) == SQLITE_NULL);
        }
        return result;
    }

    void rows(const std::vector<qint64>& keys,
              const std::function<void(qint64, QVariantList&&)>& onRow) override {
        for (size_t start = 0; start < keys.size(); start += kBlock) {
            const size_t count = std::min<size_t>(kBlock, keys.size() - start);
            // Only two statement shapes exist: one key, or kBlock keys. For 130 keys the blocks
            // hold 64, 64 and 2, and the last block binds its two keys, then repeats the second 62
            // times. IN still gets 64 placeholders, and the duplicates match the same row once.
            SqliteStatement& st = statementFor(count == 1 ? 1 : kBlock);
            QVariantList params;
            for (size_t i = 0; i < (count == 1 ? 1 : size_t(kBlock)); ++i)
                params << QVariant(keys[start + std::min(i, count - 1)]);
            st.bindAll(params);
            while (st.step()) {
                QVariantList values;
                values.reserve(columns_.size());
                for (int c = 0; c < columns_.size(); ++c)
                    values.append(st.column(c + 1));
                // Rows come in the engine's order, not necessarily the order of keys, so each row
                // is handed over with its key.
                onRow(sqlite3_column_int64(st.get(), 0), std::move(values));
            }
            st.reset();
        }
    }

    QList<QVariantList> select(const QString& sql, const QVariantList& params) override {
        // Looks the text up in the cache, so repeated searches skip preparing.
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
            // Reset on any error too, so the cached statement is not left mid-read for its next
            // use.
            st.reset();
            throw;
        }
        st.reset(); // ends the statement, so its read or write is complete
        return result;
    }

private:
    // Every statement goes through here, so a closed database throws before any SQLite call.
    sqlite3* handle() {
        sqlite3* h = db_.sqliteHandle();
        if (!h)
            throw DbError(QString("O banco de dados \"%1\" não está aberto").arg(db_.name()));
        if (h != cachedFor_) { // reopened: statements of the old handle are gone with it
            single_.reset();
            block_.reset();
            statements_.clear();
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
            // A full cache is emptied at once rather than losing one entry, then refills with the
            // statements in use.
            if (statements_.size() >= kStatementCacheSize)
                statements_.clear();
            it = statements_.emplace(sql, std::make_unique<SqliteStatement>(db_, h, sql)).first;
        }
        return *it->second;
    }

    SqliteStatement& statementFor(int count) {
        sqlite3* h = handle();
        // The single and block slots hold the two keyListSql shapes; both are built lazily and
        // dropped on a reopen.
        auto& slot = count == 1 ? single_ : block_;
        if (!slot)
            slot = std::make_unique<SqliteStatement>(db_, h, keyListSql(table_, keyColumn_, columns_, count));
        return *slot;
    }

    Database& db_;
    QString table_, keyColumn_;
    QStringList columns_;
    sqlite3* cachedFor_ = nullptr;
    std::unique_ptr<SqliteStatement> single_, block_;
    std::map<QString, std::unique_ptr<SqliteStatement>> statements_;
};

// Mirrors the SQLite source through QSqlQuery, preparing statements anew on every call.
class QtRowSource final : public RowSource {
public:
    QtRowSource(Database& db, QString table, QString keyColumn, QStringList columns)
        : db_(db), table_(std::move(table)), keyColumn_(std::move(keyColumn)), columns_(std::move(columns)) {}

    std::vector<qint64> keys(const QString& sql, const QVariantList& params,
                             const std::function<void(double, bool)>& onValue) override {
        QSqlQuery q = run(sql, params);
        std::vector<qint64> result;
        while (q.next()) {
            result.push_back(q.value(0).toLongLong());
            if (onValue) {
                const QVariant v = q.value(1);
                // A null second column reads as 0.0, with the null flag set.
                onValue(v.toDouble(), v.isNull());
            }
        }
        finish(q);
        return result;
    }

    void rows(const std::vector<qint64>& keys,
              const std::function<void(qint64, QVariantList&&)>& onRow) override {
        for (size_t start = 0; start < keys.size(); start += kBlock) {
            const size_t count = std::min<size_t>(kBlock, keys.size() - start);
            // Same padding as the SQLite source: one placeholder for a single key, otherwise
            // kBlock, with the last key repeated.
            const int placeholderCount = count == 1 ? 1 : kBlock;
            QVariantList params;
            for (int i = 0; i < placeholderCount; ++i)
                params << QVariant(keys[start + std::min<size_t>(size_t(i), count - 1)]);
            // Each block builds and prepares its statement again; nothing is cached on this path.
            QSqlQuery q = run(keyListSql(table_, keyColumn_, columns_, placeholderCount), params);
            while (q.next()) {
                QVariantList values;
                values.reserve(columns_.size());
                for (int c = 0; c < columns_.size(); ++c)
                    values.append(q.value(c + 1));
                onRow(q.value(0).toLongLong(), std::move(values));
            }
            finish(q);
        }
    }

    QList<QVariantList> select(const QString& sql, const QVariantList& params) override {
        QSqlQuery q = run(sql, params);
        QList<QVariantList> result;
        const int n = q.record().count();
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < n; ++c)
                row.append(q.value(c));
            result.append(std::move(row));
        }
        finish(q);
        return result;
    }

private:
    QSqlQuery run(const QString& sql, const QVariantList& params) {
        QSqlQuery q(db_.connection());
        // Forward-only, since rows are read once in order, which lets the driver avoid keeping
        // them.
        q.setForwardOnly(true);
        bool ok;
        // Without parameters the text is executed directly; with them it is prepared and the
        // values bound by position to its ? placeholders.
        if (params.isEmpty()) {
            ok = q.exec(sql);
        } else {
            ok = q.prepare(sql);
            for (const QVariant& p : params)
                q.addBindValue(p);
            ok = ok && q.exec();
        }
        if (!ok)
            db_.raise("Erro na consulta ao banco de dados", q.lastError());
        return q;
    }

    // A statement may fail after its last row (a write that ends there).
    void finish(QSqlQuery& q) {
        if (q.lastError().isValid())
            db_.raise("Erro na consulta ao banco de dados", q.lastError());
    }

    Database& db_;
    QString table_, keyColumn_;
    QStringList columns_;
};

} // namespace

// Both factories take the same arguments; the one a cursor gets decides whether reads go straight
// to SQLite or through the Qt driver.
std::unique_ptr<RowSource> sqliteRowSource(Database& db, const QString& table, const QString& keyColumn,
                                           const QStringList& columns) {
    return std::make_unique<SqliteRowSource>(db, table, keyColumn, columns);
}

std::unique_ptr<RowSource> driverRowSource(Database& db, const QString& table, const QString& keyColumn,
                                           const QStringList& columns) {
    return std::make_unique<QtRowSource>(db, table, keyColumn, columns);
}

} // namespace tv
