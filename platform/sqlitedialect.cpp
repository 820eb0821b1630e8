// The SQLite dialect (sqliteDialect(), declared in sqldialect.h).
#include "platform/bulkwriter.h"
#include "platform/database.h"
#include "platform/enginerowsource.h"
#include "platform/filter_sqlite.h"
#include "platform/sqldialect.h"
#include "platform/sqlitefunctions.h"
#include "platform/sqlitehandle.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

namespace tv {

namespace {

// A file of this machine, opened through Qt's driver, with the functions that compiled filters call.
class SqliteConnectionDialect final : public ConnectionDialect {
public:
    void open(Database& db, const QString& name, bool createFile) const override {
        if (db.directory.isEmpty() || !QFileInfo(db.directory).isDir())
            throw DbError(QString("O diretório do banco de dados não existe: %1").arg(db.directory));
        if (!createFile && !QFileInfo::exists(db.filePath()))
            throw DbError(QString("O banco de dados não foi encontrado: %1").arg(db.filePath()));
        QSqlDatabase connection = QSqlDatabase::addDatabase("QSQLITE", name);
        connection.setDatabaseName(db.filePath());
        connection.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
        if (!connection.open())
            db.raise(QString("Não foi possível abrir o banco de dados %1").arg(db.filePath()),
                     connection.lastError());
        // WAL with a full sync on every commit: a committed change survives a power cut. A page
        // cache of 64 MB and reads mapped into memory keep a million-row file's indexes at hand
        // (SQLite's own cache is 2 MB).
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                                   "PRAGMA cache_size=-65536", "PRAGMA mmap_size=1073741824"}) {
            QSqlQuery q(connection);
            if (!q.exec(pragma))
                db.raise(QString("Não foi possível preparar o banco de dados %1").arg(db.filePath()),
                         q.lastError());
        }
        registerSqliteFunctions(db.sqliteHandle());
    }

    bool reopen(QSqlDatabase& connection) const override {
        connection.close();
        return connection.open();
    }

    QString location(const Database& db) const override { return db.filePath(); }

    DbFault fault(const QSqlError& error, const QSqlDatabase& connection) const override {
        return sqliteFault(error.nativeErrorCode().toInt(), sqliteHandleOf(connection));
    }

    void requireWritable(Database& db) const override {
        if (sqlite3_db_readonly(db.sqliteHandle(), "main") == 1)
            throw DbError(QString("O arquivo %1 não aceita gravação: ele ou a sua pasta não tem permissão de "
                                  "escrita para este usuário")
                              .arg(db.filePath()),
                          DbFault::ReadOnly);
    }

    bool inTransaction(const QSqlDatabase& connection) const override {
        sqlite3* handle = sqliteHandleOf(connection);
        return handle ? sqlite3_get_autocommit(handle) == 0 : true;
    }
};

// SQLite has five storage classes: dates are 'yyyy-mm-dd' texts, which sort as the dates do, and
// Booleans are the integers 0 and 1.
class SqliteSchemaDialect final : public SchemaDialect {
public:
    QString columnType(FieldType type, int) const override {
        switch (type) {
        case FieldType::Integer:
        case FieldType::AutoInc:
        case FieldType::Boolean:
            return "INTEGER";
        case FieldType::Float:
            return "REAL";
        case FieldType::Blob:
            return "BLOB";
        case FieldType::Date:
        case FieldType::String:
        case FieldType::FixedString:
        case FieldType::Memo:
            return "TEXT";
        }
        return "TEXT";
    }

    // AUTOINCREMENT never draws a key again, even the key of a row deleted since.
    QString keyColumnType(RowKey key) const override {
        return key == RowKey::Given ? "INTEGER PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
    }

    // SQLite keeps texts of any length in a TEXT column.
    QStringList changeColumnTypes(const QString&, const QList<QPair<QString, QString>>&) const override {
        return {};
    }

    // An index's columns after the row key only add to what it holds: its order ends at the key.
    QString createIndex(const QString& name, const QString& table, const QStringList& orderTerms,
                        const QStringList& covering) const override {
        return QString("CREATE INDEX %1 ON %2 (%3)").arg(name, table, (orderTerms + covering).join(", "));
    }

    QString tableColumnsQuery() const override {
        return "SELECT name FROM pragma_table_info(?) ORDER BY cid";
    }
    QString primaryKeyQuery() const override {
        return "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk";
    }
    QString indexColumnsQuery() const override {
        return "SELECT i.name FROM sqlite_master m, pragma_index_info(m.name) i "
               "WHERE m.type = 'index' AND m.name = ? AND m.tbl_name = ? ORDER BY i.seqno";
    }
    QString indexExistsQuery() const override {
        return "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?";
    }

    // A full-text table of the columns' trigrams, keyed by the row's key, with a copy of their
    // texts: a row is taken out of it by its key alone, so it stays in step even when a row is
    // replaced (INSERT OR REPLACE deletes without firing the delete trigger). The triggers change
    // it in the statement's own transaction, whoever changes the table.
    bool makeWordIndex(Database& db, const QString& table, const QString& key,
                       const QStringList& columns) const override {
        const QString index = wordIndexName(table);
        if (!db.tableColumns(index).isEmpty())
            return true;
        const auto prefixed = [&](const QString& prefix) {
            QStringList out;
            for (const QString& c : columns)
                out << prefix + '"' + c + '"';
            return out.join(", ");
        };
        const QString insertNew = QString("DELETE FROM \"%1\" WHERE rowid = new.\"%2\"; "
                                          "INSERT INTO \"%1\" (rowid, %3) VALUES (new.\"%2\", %4);")
                                      .arg(index, key, prefixed(""), prefixed("new."));
        const QString deleteOld = QString("DELETE FROM \"%1\" WHERE rowid = old.\"%2\";").arg(index, key);
        const QStringList statements{
            QString("CREATE VIRTUAL TABLE \"%1\" USING fts5(%2, tokenize = 'trigram')")
                .arg(index, prefixed("")),
            QString("CREATE TRIGGER \"%1_insere\" AFTER INSERT ON \"%2\" BEGIN %3 END")
                .arg(index, table, insertNew),
            QString("CREATE TRIGGER \"%1_apaga\" AFTER DELETE ON \"%2\" BEGIN %3 END")
                .arg(index, table, deleteOld),
            QString("CREATE TRIGGER \"%1_altera\" AFTER UPDATE OF \"%2\", %3 ON \"%4\" BEGIN %5 %6 END")
                .arg(index, key, prefixed(""), table, deleteOld, insertNew),
            QString("INSERT INTO \"%1\" (rowid, %2) SELECT \"%3\", %2 FROM \"%4\"")
                .arg(index, prefixed(""), key, table)};
        for (const QString& statement : statements)
            db.exec(statement);
        return true;
    }

    QStringList wordIndexColumns(Database& db, const QString& table) const override {
        return db.tableColumns(wordIndexName(table));
    }
};

class SqliteDialect final : public SqlDialect {
public:
    const FilterDialect& filters() const override { return filters_; }
    const SchemaDialect& schema() const override { return schema_; }
    const ConnectionDialect& connections() const override { return connections_; }

    QString inIndexOrder(const QString& table, const QString& index) const override {
        return index.isEmpty() ? table : table + " INDEXED BY " + index;
    }

    bool seeksRowValues() const override { return false; }

    // IMMEDIATE takes the write lock at once, so two workstations never deadlock upgrading a read.
    QString beginTransaction() const override { return "BEGIN IMMEDIATE"; }

    // The transaction holds the database's write lock from its start: nothing more to take.
    void lockUntilCommit(Database&, qint64) const override {}

    qint64 lastDrawnKey(Database& db, const QString& table, const QString&) const override {
        const QVariant v = db.selectValue("SELECT seq FROM sqlite_sequence WHERE name = ?", {table});
        return v.isNull() ? 0 : v.toLongLong();
    }

    // AUTOINCREMENT draws after the highest key ever in the table, given ones included.
    void continueKeysAfterGiven(Database&, const QString&, const QString&) const override {}

    std::unique_ptr<RowSource> rowSource(Database& db, const QString& table, const QString& keyColumn,
                                         const QStringList& columns) const override {
        return sqliteRowSource(db, table, keyColumn, columns);
    }

    std::unique_ptr<BulkWriter> bulkWriter(Database& db, const QString& table,
                                           const QStringList& columns) const override {
        return sqliteBulkWriter(db.sqliteHandle(), table, columns);
    }

    // A large page cache for this connection keeps the indexes of a million rows in memory while
    // they grow.
    void prepareBulkLoad(Database& db) const override { db.exec("PRAGMA cache_size = -262144"); }

    // One call of the program's own aggregate a row, which rounds every amount.
    CentsTotal centsTotal(const QString& column) const override {
        return {QString("tv_cents(%1), 0").arg(column), QString()};
    }

protected:
    // SQLite puts nulls first in ascending order by itself.
    QString nullsFirst(const QString& column) const override { return column; }
    // and last in descending order.
    QString nullsLastDescending(const QString& column) const override { return column + " DESC"; }

private:
    SqliteFilterDialect filters_;
    SqliteSchemaDialect schema_;
    SqliteConnectionDialect connections_;
};

} // namespace

const SqlDialect& sqliteDialect() {
    static const SqliteDialect dialect;
    return dialect;
}

} // namespace tv
