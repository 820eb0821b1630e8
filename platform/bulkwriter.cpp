#include "platform/bulkwriter.h"

#include "platform/database.h"
#include "platform/dberror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <sqlite3.h>

namespace tv {

namespace {

QString insertStatement(const QString& table, const QStringList& columns, int rows) {
    QStringList quoted;
    for (const QString& c : columns)
        quoted << '"' + c + '"';
    const QString oneRow = '(' + QStringList(columns.size(), "?").join(',') + ')';
    return QString("INSERT INTO \"%1\" (%2) VALUES %3")
        .arg(table, quoted.join(','), QStringList(rows, oneRow).join(','));
}

class SqliteBulkWriter : public BulkWriter {
public:
    SqliteBulkWriter(sqlite3* handle, const QString& table, const QStringList& columns) : handle_(handle) {
        const QByteArray sql = insertStatement(table, columns, 1).toUtf8();
        if (sqlite3_prepare_v2(handle_, sql.constData(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
            fail("cannot prepare the insert into " + table);
    }
    ~SqliteBulkWriter() override { sqlite3_finalize(statement_); }
    SqliteBulkWriter(const SqliteBulkWriter&) = delete;
    SqliteBulkWriter& operator=(const SqliteBulkWriter&) = delete;

    void add(const QVariantList& values) override {
        for (int i = 0; i < int(values.size()); ++i)
            bind(i + 1, values.at(i));
        const int rc = sqlite3_step(statement_);
        sqlite3_reset(statement_);
        if (rc != SQLITE_DONE)
            fail("insert failed");
        ++written_;
    }
    void flush() override {}

private:
    void bind(int position, const QVariant& v) {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(statement_, position);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(statement_, position, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement_, position, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(statement_, position, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(statement_, position, text.constData(), sqlite3_uint64(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK)
            fail("cannot bind a value");
    }

    [[noreturn]] void fail(const QString& what) const {
        throw DbError(what + ": " + QString::fromUtf8(sqlite3_errmsg(handle_)));
    }

    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
};

class BatchBulkWriter : public BulkWriter {
public:
    BatchBulkWriter(Database& db, const QString& table, const QStringList& columns)
        : db_(db), table_(table), columns_(columns),
          rowsPerStatement_(std::max(1, maxParametersPerStatement / int(columns.size()))) {
        pending_.reserve(rowsPerStatement_ * columns.size());
    }

    void add(const QVariantList& values) override {
        pending_.append(values);
        if (pending_.size() < rowsPerStatement_ * columns_.size())
            return;
        if (!fullBatch_) {
            fullBatch_.emplace(db_.connection());
            prepare(*fullBatch_, rowsPerStatement_);
        }
        execute(*fullBatch_, rowsPerStatement_);
    }

    void flush() override {
        if (pending_.isEmpty())
            return;
        const int rows = int(pending_.size() / columns_.size());
        QSqlQuery last(db_.connection());
        prepare(last, rows);
        execute(last, rows);
    }

private:
    // Well below the bound-parameter limits of both engines.
    static constexpr int maxParametersPerStatement = 2000;

    void prepare(QSqlQuery& query, int rows) {
        if (!query.prepare(insertStatement(table_, columns_, rows)))
            throw DbError("cannot prepare the insert into " + table_ + ": " + query.lastError().text());
    }

    void execute(QSqlQuery& query, int rows) {
        for (qsizetype i = 0; i < pending_.size(); ++i)
            query.bindValue(int(i), pending_.at(i));
        if (!query.exec())
            throw DbError("insert into " + table_ + " failed: " + query.lastError().text());
        written_ += rows;
        pending_.clear();
    }

    Database& db_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    std::optional<QSqlQuery> fullBatch_;
    QVariantList pending_;
};

} // namespace

std::unique_ptr<BulkWriter> sqliteBulkWriter(sqlite3* handle, const QString& table,
                                             const QStringList& columns) {
    return std::make_unique<SqliteBulkWriter>(handle, table, columns);
}

std::unique_ptr<BulkWriter> batchBulkWriter(Database& db, const QString& table, const QStringList& columns) {
    return std::make_unique<BatchBulkWriter>(db, table, columns);
}

} // namespace tv
