/*
 * Keeps one named Qt connection per Database and runs every command through it. Statements without
 * values go straight to QSqlQuery, while statements with values go to a RowSource that the dialect
 * makes on first use; both kinds report to the observer. A connection that raise() marks lost is
 * opened again on the next connection() call, which every command goes through. inTransaction_ and
 * participants_ change together: each way a transaction ends (commit, rollback, lost connection)
 * clears the flag first and then calls endTransaction once. Engine differences such as opening,
 * fault classes, catalog queries, and stored dates and Booleans come from sqlDialect().
 */
#include "platform/database.h"

#include "platform/dberror.h"
#include "platform/filter_dialect.h"
#include "platform/rowsource.h"
#include "platform/sqldialect.h"
#include "platform/sqlitehandle.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <sqlite3.h>

namespace tv {

namespace {
// Counts every Database made in the process, so two instances with the same session and name still
// get distinct Qt connection names.
std::atomic<int> connectionCounter{0};

// A lost server is tried again this many times, with a short wait between, before a command
// gives up.
constexpr int kReconnectTries = 3;
// With three tries, reconnect() sleeps twice, so it gives up after about 600 ms of waiting plus
// the time of the tries themselves.
constexpr int kReconnectWaitMs = 300;
} // namespace

// Prefers the database's text, then the driver's, then Qt's combined text, each trimmed; the
// result is empty only when all three are empty.
QString engineText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

Database::Database(Session& session, QString name) : session_(session), name_(std::move(name)) {
    // Qt keys connections by name in a registry shared by the whole process; for example, session
    // S, database N and counter 3 give "tv-S-N-3".
    connectionName_ = QString("tv-%1-%2-%3").arg(session_.name(), name_).arg(connectionCounter.fetch_add(1));
}

Database::~Database() {
    // close() drops the kept statements and rolls back first; removing the name from Qt's registry
    // comes last, after the connection is closed.
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

const SqlDialect& Database::sqlDialect() const {
    return sqlDialectOf(session_.type);
}

QString Database::filePath() const {
    // A relative directory is resolved against the process's current directory; for example,
    // directory "dados" and name "x" give <cwd>/dados/x.db.
    return QDir(directory).absoluteFilePath(name_ + ".db");
}

QString Database::location() const {
    return sqlDialect().connections().location(*this);
}

bool Database::isOpen() const {
    // Checks that the name is registered before looking it up, and passes open=false so that this
    // check never opens a closed connection.
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase Database::connection() {
    // Every command that takes the connection comes here, so a connection marked lost is reopened
    // before its statement runs; reconnect() throws ConnectionLost if the server stays away.
    if (lost_)
        reconnect();
    if (!isOpen())
        throw DbError(QString("O banco de dados \"%1\" não está aberto").arg(name_));
    return QSqlDatabase::database(connectionName_, false);
}

// Opens the connection again after the server went away. The transaction it had is gone with it
// (the server rolled it back).
void Database::reconnect() {
    // Holds the engine text of the last failed try, which goes into the final message.
    QString why;
    for (int attempt = 1; attempt <= kReconnectTries; ++attempt) {
        if (attempt > 1)
            QThread::msleep(kReconnectWaitMs);
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        // A reopened SQLite connection has a new handle, so the cached handle is dropped before
        // each try; sqliteHandle() fetches it again later.
        sqliteHandle_ = nullptr;
        if (sqlDialect().connections().reopen(db)) {
            // Only a successful reopen clears the lost flag; inTransaction_ was already cleared by
            // markLost(), the only place that sets lost_.
            lost_ = false;
            return;
        }
        why = engineText(db.lastError());
    }
    throw DbError(QString("O servidor %1:%2 não responde (%3 tentativas de conexão ao banco \"%4\"): %5")
                      .arg(session_.serverHost())
                      .arg(session_.remotePort)
                      .arg(kReconnectTries)
                      .arg(remoteDatabase, why),
                  DbFault::ConnectionLost);
}

void Database::open() {
    openWith(false);
}
void Database::openCreatingFile() {
    openWith(true);
}

void Database::openWith(bool createFile) {
    // Opening a database that is already open does nothing and keeps its transaction state.
    if (isOpen())
        return;
    if (!session_.isOpen())
        throw DbError(QString("A sessão \"%1\" não está aberta").arg(session_.name()));
    // A fresh connection starts with no transaction, no lost state and no cached SQLite handle.
    inTransaction_ = false;
    lost_ = false;
    sqliteHandle_ = nullptr;
    sqlDialect().connections().open(*this, connectionName_, createFile);
}

void Database::close() {
    // This must happen before the connection closes, because the row source holds statements
    // prepared on it; statements() makes a new row source on its next call.
    statements_.reset(); // its statements belong to the connection
    sqliteHandle_ = nullptr;
    if (!QSqlDatabase::contains(connectionName_))
        return;
    // Rolling back here also tells the participants that the transaction ended without a commit.
    if (inTransaction_) {
        try {
            rollback();
        } catch (const DbError&) {
            // Closing anyway: the server rolls back what the connection leaves open.
        }
    }
    lost_ = false;
    // The name stays in Qt's registry until the destructor removes it.
    QSqlDatabase::database(connectionName_, false).close();
}

void Database::raise(const QString& what, const QSqlError& error) {
    const QString engine = engineText(error);
    // For example, what "Erro X" with engine text "disk I/O error" becomes "Erro X: disk I/O
    // error"; an empty engine text leaves what unchanged.
    const QString text = engine.isEmpty() ? what : what + ": " + engine;
    // raise() can run when no connection is registered under the name; the classifier then gets a
    // default, invalid QSqlDatabase.
    const QSqlDatabase connection = QSqlDatabase::contains(connectionName_)
                                        ? QSqlDatabase::database(connectionName_, false)
                                        : QSqlDatabase();
    const DbFault fault = sqlDialect().connections().fault(error, connection);
    // Only a lost connection changes state here: it ends the transaction and makes the next
    // command reconnect. Every other fault only throws.
    if (fault == DbFault::ConnectionLost)
        markLost();
    throw DbError(text, fault);
}

void Database::raiseSqlite(const QString& what, sqlite3* handle, int resultCode) {
    // The message comes from sqlite3_errmsg on the handle, which describes the latest call made on
    // it; the fault class comes from the result code and the handle.
    throw DbError(QString("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(handle))),
                  sqliteFault(resultCode, handle));
}

void Database::requireWritable() {
    sqlDialect().connections().requireWritable(*this);
}

// The server is gone, and with it the transaction: the next command connects again.
void Database::markLost() {
    // Clearing inTransaction_ before telling the participants makes a later rollback() return at
    // once instead of sending ROLLBACK to a dead connection.
    lost_ = true;
    if (inTransaction_) {
        inTransaction_ = false;
        endTransaction(false);
    }
}

sqlite3* Database::sqliteHandle() {
    // Cached until close() or a reconnect attempt clears it; connection() may reconnect, or throw,
    // before the handle is read.
    if (!sqliteHandle_)
        sqliteHandle_ = sqliteHandleOf(connection());
    return sqliteHandle_;
}

void Database::startTransaction() {
    // Nested transactions are refused, so a connection has at most one transaction.
    if (inTransaction_)
        throw DbError("Já existe uma transação em andamento");
    // The flag is set only after BEGIN succeeds, so a failed BEGIN leaves no transaction to end
    // and no participants to tell.
    exec(sqlDialect().beginTransaction());
    inTransaction_ = true;
}

void Database::commit() {
    if (!inTransaction_)
        throw DbError("Não há transação em andamento");
    try {
        // A failing COMMIT goes through raise(), which may already have ended the transaction as
        // lost; in that case rollback() returns at once.
        exec("COMMIT");
    } catch (const DbError&) {
        // The commit's own error is the one that says why; whatever the rollback meets is not.
        try {
            rollback();
        } catch (const DbError&) {
        }
        if (inTransaction_) {
            inTransaction_ = false;
            endTransaction(false);
        }
        // Rethrows the commit's own DbError, not any error from the rollback.
        throw;
    }
    // Cleared before the participants are told, so a participant that calls back into the database
    // sees no open transaction.
    inTransaction_ = false;
    endTransaction(true);
}

void Database::rollback() {
    if (!inTransaction_)
        return;
    // Cleared first so that if ROLLBACK fails, raise() does not end the transaction a second time
    // through markLost().
    inTransaction_ = false;
    // The engine may have ended the transaction itself (SQLite after a full disk, the server after
    // an error or a lost connection): then there is nothing to undo there.
    bool ok = true;
    QSqlError error;
    // ROLLBACK is sent only when the connection is not lost and the engine still reports a
    // transaction; otherwise ok stays true and nothing is raised.
    if (!lost_ && engineInTransaction()) {
        QSqlQuery q(QSqlDatabase::database(connectionName_, false));
        ok = q.exec("ROLLBACK");
        error = q.lastError();
        // Reported with zero rows, even when ROLLBACK failed.
        noteStatement("ROLLBACK", {}, 0);
    }
    // Participants hear before any error is raised, so they learn of the rollback even when
    // ROLLBACK itself failed.
    endTransaction(false);
    if (!ok)
        raise("Não foi possível desfazer a transação", error);
}

bool Database::engineInTransaction() {
    // A closed database is never in a transaction.
    if (!isOpen())
        return false;
    return sqlDialect().connections().inTransaction(QSqlDatabase::database(connectionName_, false));
}

void Database::enlist(TransactionParticipant* participant) {
    // Outside a transaction this does nothing; a participant enlisted twice is still stored, and
    // told, only once.
    if (inTransaction_ && !participants_.contains(participant))
        participants_.append(participant);
}

void Database::withdraw(TransactionParticipant* participant) {
    // Removes every copy of the pointer, and does nothing for a participant that never enlisted.
    participants_.removeAll(participant);
}

void Database::endTransaction(bool committed) {
    // The list is taken and emptied before any callback runs, so a participant that enlists or
    // withdraws while being told changes only the new list, not this loop.
    const QList<TransactionParticipant*> told = std::exchange(participants_, {});
    // Participants are told in reverse order of enlisting, so the last to join hears first.
    for (auto it = told.rbegin(); it != told.rend(); ++it)
        (*it)->transactionEnded(committed);
}

namespace {
// Forward-only, since every caller reads each row once and in order; with no values the query is
// left unprepared so that exec(sql) runs the text directly.
QSqlQuery prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!params.isEmpty()) {
        if (!q.prepare(sql))
            return q;
        for (const QVariant& p : params)
            q.addBindValue(p);
    }
    return q;
}
} // namespace

RowSource& Database::statements() {
    // Made on first use with an empty table, key and column list; Database calls only its select,
    // each and change.
    if (!statements_)
        statements_ = sqlDialect().rowSource(*this, QString(), QString(), {});
    return *statements_;
}

int Database::exec(const QString& sql, const QVariantList& params) {
    // Statements with values go to the kept prepared statements; only statements without values
    // run here through Qt.
    if (!params.isEmpty())
        return statements().change(sql, params);
    QSqlQuery q = prepared(connection(), sql, params);
    // params is always empty at this point, so the text is run directly.
    const bool ok = params.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        raise("Erro no comando ao banco de dados", q.lastError());
    // Read before finish(), which releases the statement's result.
    const int n = q.numRowsAffected();
    q.finish();
    noteStatement(sql, params, 0);
    return n;
}

QList<QVariantList> Database::select(const QString& sql, const QVariantList& params) {
    if (!params.isEmpty())
        return statements().select(sql, params);
    QSqlQuery q = prepared(connection(), sql, params);
    const bool ok = params.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        raise("Erro na consulta ao banco de dados", q.lastError());
    QList<QVariantList> rows;
    // The column count is read once, and each row is copied into its own list of that size.
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    // A statement can fail after its last row, when it ends: an UPDATE ... RETURNING in autocommit
    // commits there, and a full disk shows only then.
    if (q.lastError().isValid())
        raise("Erro na consulta ao banco de dados", q.lastError());
    q.finish();
    noteStatement(sql, params, rows.size());
    return rows;
}

void Database::each(const QString& sql, const QVariantList& params,
                    const std::function<void(const RowReader&)>& onRow) {
    statements().each(sql, params, onRow);
}

QVariant Database::selectValue(const QString& sql, const QVariantList& params) {
    const auto rows = select(sql, params);
    // A missing row, a row with no columns and a stored NULL in the first column all give a null
    // QVariant, so callers cannot tell these apart.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QVariant Database::toStorage(const QVariant& value, FieldType type) const {
    // A null value stays null for every field type.
    if (value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Date: {
        // A text is parsed as an ISO date; any other value goes through QVariant's own date
        // conversion.
        const QDate d = value.typeId() == QMetaType::QString
                            ? QDate::fromString(value.toString(), Qt::ISODate)
                            : value.toDate();
        // A value that is not a valid date is stored as NULL rather than raising an error.
        if (!d.isValid())
            return QVariant();
        return sqlDialect().filters().storedDate(d);
    }
    case FieldType::Boolean:
        // The dialect chooses how true and false are stored.
        return sqlDialect().filters().storedBoolean(value.toBool());
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(value.toLongLong());
    case FieldType::Float:
        return QVariant(value.toDouble());
    case FieldType::Blob:
        return QVariant(value.toByteArray());
    default:
        // Every other field type is stored as text.
        return QVariant(value.toString());
    }
}

QVariant Database::fromStorage(const QVariant& value, FieldType type) const {
    if (value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Date:
        // A value the driver already gives as a date is kept; otherwise its text is parsed as ISO,
        // and a bad text gives an invalid date, not a null.
        return value.typeId() == QMetaType::QDate
                   ? value
                   : QVariant(QDate::fromString(value.toString(), Qt::ISODate));
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (value.typeId() == QMetaType::QString) { // written as text by other software
            const QString t = value.toString().trimmed().toUpper();
            // For example, "t", " true " and "5" give true, while "F", "no" and "0" give false,
            // because text that is not a number converts to 0.
            return QVariant(t == "TRUE" || t == "T" || (t.toLongLong() != 0));
        }
        // Numbers and other types: any nonzero value is true.
        return QVariant(value.toLongLong() != 0);
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QVariant(value.toLongLong());
    case FieldType::Float:
        return QVariant(value.toDouble());
    case FieldType::Blob:
        return QVariant(value.toByteArray());
    default:
        return QVariant(value.toString());
    }
}

QStringList Database::tableColumns(const QString& table) {
    QStringList columns;
    // The catalog is queried with the lower-cased table name, and the column names come back
    // lower-cased too.
    for (const auto& row : select(sqlDialect().schema().tableColumnsQuery(), {table.toLower()}))
        columns << row.first().toString().toLower();
    return columns;
}

QStringList Database::indexColumns(const QString& table, const QString& index) {
    const SchemaDialect& schema = sqlDialect().schema();
    QString sql;
    QVariantList params;
    if (index.isEmpty()) {
        sql = schema.primaryKeyQuery();
        params << table.toLower();
    } else {
        sql = schema.indexColumnsQuery();
        // For example, table "Item" with index "Nome" looks up index "item_nome" on table "item".
        params << (table + "_" + index).toLower() << table.toLower();
    }
    QStringList columns;
    for (const auto& row : select(sql, params))
        columns << row.first().toString().toLower();
    // An index's order ends at the row key; the columns it holds after the key only cover reads.
    if (!index.isEmpty() && !columns.isEmpty()) {
        // If the table has no primary key, this throws the missing-key error, even though the
        // index itself exists.
        const QStringList key = indexColumns(table, QString());
        // Trimming applies only when the key has one column and that column is found in the index:
        // index columns (nome, id, preco) with key (id) become (nome, id); a composite key leaves
        // the columns untouched.
        if (const qsizetype at = key.size() == 1 ? columns.indexOf(key.first()) : -1; at >= 0)
            columns = columns.mid(0, at + 1);
    }
    if (columns.isEmpty())
        throw DbError(index.isEmpty()
                          ? QString("A tabela \"%1\" não existe ou não tem chave primária").arg(table)
                          : QString("O índice \"%1\" não existe na tabela \"%2\"").arg(index, table));
    return columns;
}

bool Database::hasIndex(const QString& sqlIndexName) {
    // A null result or a count of zero both mean that no index exists.
    return selectValue(sqlDialect().schema().indexExistsQuery(), {sqlIndexName.toLower()}).toInt() > 0;
}

} // namespace tv
