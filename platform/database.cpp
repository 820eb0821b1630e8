#include "platform/database.h"

#include "platform/dberror.h"
#include "platform/sqlitefunctions.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace tv {

namespace {
std::atomic<int> connectionCounter{0};

// A lost server is tried again this many times, with a short wait between, before a command
// gives up; each try waits at most kReconnectTimeout seconds for the server.
constexpr int kReconnectTries = 3;
constexpr int kReconnectWaitMs = 300;
constexpr int kConnectTimeout = 10;
constexpr int kReconnectTimeout = 3;

QString engineText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t.isEmpty() ? e.text().trimmed() : t;
}

DbFault sqliteFault(int resultCode) {
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return DbFault::DiskFull;
    case SQLITE_READONLY:
        return DbFault::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFault::Busy;
    default:
        return DbFault::Other;
    }
}

// SQLite reports a write that the disk refused while growing its shared-memory or journal files
// as a plain I/O error; the system's error of that write says why.
DbFault sqliteFault(int resultCode, sqlite3* handle) {
    const DbFault fault = sqliteFault(resultCode);
    const int primary = resultCode & 0xff;
    if (fault != DbFault::Other || !handle || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN))
        return fault;
    switch (sqlite3_system_errno(handle)) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the largest file the file system or the process may write
        return DbFault::DiskFull;
    case EROFS:
        return DbFault::ReadOnly;
    default:
        return DbFault::Other;
    }
}

sqlite3* sqliteHandleOf(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// PostgreSQL's SQLSTATE classes: 53 insufficient resources, 25006 read-only transaction, 08
// connection exceptions, 57P0x the server shutting down, 55P03/40P01/40001 lock conflicts.
DbFault postgresFault(const QString& sqlState) {
    if (sqlState == "53100")
        return DbFault::DiskFull;
    if (sqlState == "25006")
        return DbFault::ReadOnly;
    if (sqlState.startsWith("08") || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03")
        return DbFault::ConnectionLost;
    if (sqlState == "55P03" || sqlState == "40P01" || sqlState == "40001")
        return DbFault::Busy;
    return DbFault::Other;
}

// Why a connection could not be made: a server that does not answer is a lost connection; one
// that answers has refused this connection (no such database, a wrong user or password).
DbFault connectFault(const QString& host, int port) {
    const QByteArray h = host.toUtf8(), p = QByteArray::number(port),
                     timeout = QByteArray::number(kReconnectTimeout);
    const char* const keys[] = {"host", "port", "connect_timeout", nullptr};
    const char* const values[] = {h.constData(), p.constData(), timeout.constData(), nullptr};
    return PQpingParams(keys, values, 0) == PQPING_OK ? DbFault::Other : DbFault::ConnectionLost;
}

PGconn* postgresHandle(const QSqlDatabase& db) {
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the handle's type after the struct behind libpq's typedef.
    if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(v.constData());
    return nullptr;
}
} // namespace

Database::Database(Session& session, QString name) : session_(session), name_(std::move(name)) {
    connectionName_ = QString("tv-%1-%2-%3").arg(session_.name(), name_).arg(connectionCounter.fetch_add(1));
}

Database::~Database() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

Dialect Database::dialect() const {
    return session_.type == SessionType::Local ? Dialect::Sqlite : Dialect::Postgres;
}

QString Database::filePath() const {
    return QDir(directory).absoluteFilePath(name_ + ".db");
}

QString Database::location() const {
    if (dialect() == Dialect::Sqlite)
        return filePath();
    return QString("\"%1\" no servidor %2:%3")
        .arg(remoteDatabase, session_.serverHost())
        .arg(session_.remotePort);
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase Database::connection() {
    if (lost_)
        reconnect();
    if (!isOpen())
        throw DbError(QString("O banco de dados \"%1\" não está aberto").arg(name_));
    return QSqlDatabase::database(connectionName_, false);
}

// Opens the connection again after the server went away. The transaction it had is gone with it
// (the server rolled it back).
void Database::reconnect() {
    QString why;
    for (int attempt = 1; attempt <= kReconnectTries; ++attempt) {
        if (attempt > 1)
            QThread::msleep(kReconnectWaitMs);
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
        db.setConnectOptions(QString("connect_timeout=%1").arg(kReconnectTimeout));
        if (db.open()) {
            db.setConnectOptions(QString("connect_timeout=%1").arg(kConnectTimeout));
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
    if (isOpen())
        return;
    if (!session_.isOpen())
        throw DbError(QString("A sessão \"%1\" não está aberta").arg(session_.name()));
    inTransaction_ = false;
    lost_ = false;
    if (dialect() == Dialect::Sqlite) {
        if (directory.isEmpty() || !QFileInfo(directory).isDir())
            throw DbError(QString("O diretório do banco de dados não existe: %1").arg(directory));
        if (!createFile && !QFileInfo::exists(filePath()))
            throw DbError(QString("O banco de dados não foi encontrado: %1").arg(filePath()));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName_);
        db.setDatabaseName(filePath());
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
        if (!db.open())
            raise(QString("Não foi possível abrir o banco de dados %1").arg(filePath()), db.lastError());
        // WAL with a full sync on every commit: a committed change survives a power cut.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
            QSqlQuery q(db);
            if (!q.exec(pragma))
                raise(QString("Não foi possível preparar o banco de dados %1").arg(filePath()),
                      q.lastError());
        }
        registerSqliteFunctions(sqliteHandle());
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connectionName_);
        db.setHostName(session_.serverHost());
        db.setPort(session_.remotePort);
        db.setUserName(session_.remoteUser);
        db.setPassword(session_.remotePassword);
        db.setDatabaseName(remoteDatabase);
        db.setConnectOptions(QString("connect_timeout=%1").arg(kConnectTimeout));
        if (!db.open()) {
            const QSqlError err = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            throw DbError(QString("Não foi possível conectar ao banco \"%1\" no servidor %2:%3: %4")
                              .arg(remoteDatabase, session_.serverHost())
                              .arg(session_.remotePort)
                              .arg(engineText(err)),
                          connectFault(session_.serverHost(), session_.remotePort));
        }
    }
}

void Database::close() {
    if (!QSqlDatabase::contains(connectionName_))
        return;
    if (inTransaction_) {
        try {
            rollback();
        } catch (const DbError&) {
            // Closing anyway: the server rolls back what the connection leaves open.
        }
    }
    lost_ = false;
    QSqlDatabase::database(connectionName_, false).close();
}

void Database::raise(const QString& what, const QSqlError& error) {
    const QString engine = engineText(error);
    const QString text = engine.isEmpty() ? what : what + ": " + engine;
    if (dialect() == Dialect::Sqlite) {
        sqlite3* handle = QSqlDatabase::contains(connectionName_)
                              ? sqliteHandleOf(QSqlDatabase::database(connectionName_, false))
                              : nullptr;
        throw DbError(text, sqliteFault(error.nativeErrorCode().toInt(), handle));
    }
    DbFault fault = postgresFault(error.nativeErrorCode());
    if (QSqlDatabase::contains(connectionName_)) {
        PGconn* pg = postgresHandle(QSqlDatabase::database(connectionName_, false));
        if (!pg || PQstatus(pg) != CONNECTION_OK)
            fault = DbFault::ConnectionLost;
    }
    if (fault == DbFault::ConnectionLost)
        markLost();
    throw DbError(text, fault);
}

void Database::raiseSqlite(const QString& what, sqlite3* handle, int resultCode) {
    throw DbError(QString("%1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(handle))),
                  sqliteFault(resultCode, handle));
}

void Database::requireWritable() {
    if (dialect() == Dialect::Sqlite) {
        if (sqlite3_db_readonly(sqliteHandle(), "main") == 1)
            throw DbError(QString("O arquivo %1 não aceita gravação: ele ou a sua pasta não tem permissão de "
                                  "escrita para este usuário")
                              .arg(filePath()),
                          DbFault::ReadOnly);
        return;
    }
    if (selectValue("SELECT current_setting('transaction_read_only')").toString() == "on")
        throw DbError(QString("O banco %1 aceita só leitura").arg(location()), DbFault::ReadOnly);
}

// The server is gone, and with it the transaction: the next command connects again.
void Database::markLost() {
    lost_ = true;
    if (inTransaction_) {
        inTransaction_ = false;
        endTransaction(false);
    }
}

sqlite3* Database::sqliteHandle() {
    return sqliteHandleOf(connection());
}

void Database::startTransaction() {
    if (inTransaction_)
        throw DbError("Já existe uma transação em andamento");
    // IMMEDIATE takes the write lock at once, so two workstations never deadlock upgrading a read.
    exec(dialect() == Dialect::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
    inTransaction_ = true;
}

void Database::commit() {
    if (!inTransaction_)
        throw DbError("Não há transação em andamento");
    try {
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
        throw;
    }
    inTransaction_ = false;
    endTransaction(true);
}

void Database::rollback() {
    if (!inTransaction_)
        return;
    inTransaction_ = false;
    // The engine may have ended the transaction itself (SQLite after a full disk, the server after
    // an error or a lost connection): then there is nothing to undo there.
    bool ok = true;
    QSqlError error;
    if (!lost_ && engineInTransaction()) {
        QSqlQuery q(QSqlDatabase::database(connectionName_, false));
        ok = q.exec("ROLLBACK");
        error = q.lastError();
    }
    endTransaction(false);
    if (!ok)
        raise("Não foi possível desfazer a transação", error);
}

bool Database::engineInTransaction() {
    if (!isOpen())
        return false;
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (dialect() == Dialect::Sqlite) {
        const QVariant v = db.driver()->handle();
        if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
            return sqlite3_get_autocommit(*static_cast<sqlite3* const*>(v.constData())) == 0;
        return true;
    }
    PGconn* pg = postgresHandle(db);
    if (!pg || PQstatus(pg) != CONNECTION_OK)
        return false;
    return PQtransactionStatus(pg) != PQTRANS_IDLE;
}

void Database::enlist(TransactionParticipant* participant) {
    if (inTransaction_ && !participants_.contains(participant))
        participants_.append(participant);
}

void Database::withdraw(TransactionParticipant* participant) {
    participants_.removeAll(participant);
}

void Database::endTransaction(bool committed) {
    const QList<TransactionParticipant*> told = std::exchange(participants_, {});
    for (auto it = told.rbegin(); it != told.rend(); ++it)
        (*it)->transactionEnded(committed);
}

namespace {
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

int Database::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery q = prepared(connection(), sql, params);
    const bool ok = params.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        raise("Erro no comando ao banco de dados", q.lastError());
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QList<QVariantList> Database::select(const QString& sql, const QVariantList& params) {
    QSqlQuery q = prepared(connection(), sql, params);
    const bool ok = params.isEmpty() ? q.exec(sql) : q.exec();
    if (!ok)
        raise("Erro na consulta ao banco de dados", q.lastError());
    QList<QVariantList> rows;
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
    return rows;
}

QVariant Database::selectValue(const QString& sql, const QVariantList& params) {
    const auto rows = select(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

QVariant Database::toStorage(const QVariant& value, FieldType type) const {
    if (value.isNull())
        return QVariant();
    const bool sqlite = dialect() == Dialect::Sqlite;
    switch (type) {
    case FieldType::Date: {
        const QDate d = value.typeId() == QMetaType::QString
                            ? QDate::fromString(value.toString(), Qt::ISODate)
                            : value.toDate();
        if (!d.isValid())
            return QVariant();
        return sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d);
    }
    case FieldType::Boolean:
        return sqlite ? QVariant(value.toBool() ? 1 : 0) : QVariant(value.toBool());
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

QVariant Database::fromStorage(const QVariant& value, FieldType type) const {
    if (value.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Date:
        return value.typeId() == QMetaType::QDate
                   ? value
                   : QVariant(QDate::fromString(value.toString(), Qt::ISODate));
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (value.typeId() == QMetaType::QString) { // written as text by other software
            const QString t = value.toString().trimmed().toUpper();
            return QVariant(t == "TRUE" || t == "T" || (t.toLongLong() != 0));
        }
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
    const QString sql =
        dialect() == Dialect::Sqlite
            ? "SELECT name FROM pragma_table_info(?) ORDER BY cid"
            : "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
              "AND table_name = ? ORDER BY ordinal_position";
    QStringList columns;
    for (const auto& row : select(sql, {table.toLower()}))
        columns << row.first().toString().toLower();
    return columns;
}

QStringList Database::indexColumns(const QString& table, const QString& index) {
    const bool sqlite = dialect() == Dialect::Sqlite;
    QString sql;
    QVariantList params;
    if (index.isEmpty()) {
        sql = sqlite ? "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"
                     : "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                       "AND a.attnum = ANY(i.indkey) WHERE i.indrelid = to_regclass(?) AND i.indisprimary "
                       "ORDER BY array_position(i.indkey::int2[], a.attnum)";
        params << table.toLower();
    } else {
        sql =
            sqlite
                ? "SELECT i.name FROM sqlite_master m, pragma_index_info(m.name) i "
                  "WHERE m.type = 'index' AND m.name = ? AND m.tbl_name = ? ORDER BY i.seqno"
                : "SELECT a.attname FROM pg_class c JOIN pg_index i ON i.indexrelid = c.oid "
                  "JOIN pg_class t ON t.oid = i.indrelid "
                  "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                  "WHERE c.relname = ? AND t.relname = ? AND c.relnamespace = current_schema()::regnamespace "
                  "ORDER BY array_position(i.indkey::int2[], a.attnum)";
        params << (table + "_" + index).toLower() << table.toLower();
    }
    QStringList columns;
    for (const auto& row : select(sql, params))
        columns << row.first().toString().toLower();
    if (columns.isEmpty())
        throw DbError(index.isEmpty()
                          ? QString("A tabela \"%1\" não existe ou não tem chave primária").arg(table)
                          : QString("O índice \"%1\" não existe na tabela \"%2\"").arg(index, table));
    return columns;
}

} // namespace tv
