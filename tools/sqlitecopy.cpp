#include "tools/sqlitecopy.h"

#include "tools/adminerror.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tv::admin::sqlitecopy {

namespace {

// Marks a file as a backup of this program's main database ("TvBk"), in the header's application id.
constexpr int backupMark = 0x5476426B;
// Pages copied between progress reports and between chances for other workstations to write.
constexpr int pagesPerStep = 256;
constexpr int busyWaitMs = 10000;
// The copy into the live file spills to its journal early instead of holding a large database in
// memory until the commit.
constexpr int restoreCacheKiB = 2048;

// An open SQLite file, closed however the work ends.
class Connection {
public:
    Connection(const QString& file, int flags, int busyMs = busyWaitMs) : file_(file) {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK)
            fail("cannot open " + file, rc);
        sqlite3_busy_timeout(db_, busyMs);
        sqlite3_extended_result_codes(db_, 1);
    }
    ~Connection() { sqlite3_close_v2(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& file() const { return file_; }

    void exec(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(QString("%1: %2").arg(file_, QString::fromUtf8(sql)), rc);
    }

    // The first column of every row of a query.
    QStringList column(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK)
            fail(QString("%1: %2").arg(file_, QString::fromUtf8(sql)), rc);
        QStringList values;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            fail(QString("%1: %2").arg(file_, QString::fromUtf8(sql)), rc);
        return values;
    }

    [[noreturn]] void fail(const QString& what, int rc) const {
        const char* text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        throw AdminError(QString("%1: %2").arg(what, QString::fromUtf8(text)));
    }

private:
    QString file_;
    sqlite3* db_ = nullptr;
};

// Runs SQLite's online backup from `from` into `to` a step at a time, waiting while another
// connection holds a lock, but no longer than `waitSecs` without a page copied. `progress` hears
// the pages copied as phase `phase` of `phases` equal ones.
void copyPages(Connection& from, Connection& to, const ProgressReport& progress, int phases, int phase,
               int waitSecs = defaultWaitSecs) {
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        to.fail("cannot copy " + from.file() + " into " + to.file(), sqlite3_errcode(to.handle()));
    int rc = SQLITE_OK;
    QElapsedTimer waiting;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        const qint64 total = sqlite3_backup_pagecount(backup);
        if (progress && total > 0)
            progress(phase * total + total - sqlite3_backup_remaining(backup), phases * total);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
            waiting.invalidate();
            continue;
        }
        if (!waiting.isValid())
            waiting.start();
        if (waiting.elapsed() >= qint64(waitSecs) * 1000)
            break;
        QThread::msleep(50);
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw AdminError(
            QString("%1 is locked by another connection that is writing to it; waited %2 s. Close "
                    "the workstations and try again: %1 is left as it was")
                .arg(rc == SQLITE_BUSY ? to.file() : from.file())
                .arg(waitSecs));
    if (rc != SQLITE_DONE)
        to.fail("cannot copy " + from.file() + " into " + to.file(), rc);
}

// integrity_check's first complaint, or an empty text when the file is sound.
QString integrityProblem(Connection& db) {
    // The check reads every page, many of them more than once: mapped into memory, they are read
    // from the file once, without a system call per page.
    db.column("PRAGMA mmap_size=1073741824");
    db.column("PRAGMA cache_size=-65536");
    const QStringList result = db.column("PRAGMA integrity_check(20)");
    if (result == QStringList{"ok"})
        return QString();
    return result.isEmpty() ? QString("no answer") : result.join("; ");
}

void removeWithCompanions(const QString& file) {
    for (const QString& suffix : {QString(), QString("-wal"), QString("-shm"), QString("-journal")})
        if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
            throw AdminError("cannot remove " + file + suffix);
}

void renameOver(const QString& from, const QString& to) {
    // rename(2) replaces the target in one step; QFile::rename would refuse an existing target.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw AdminError(
            QString("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno))));
}

// Waits until the file's (or directory's) contents are on the disk.
void flushToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw AdminError(QString("cannot write %1 to the disk: %2").arg(path, why));
    }
    ::close(fd);
}

bool startsAsSqlite(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

void backup(const QString& liveFile, const QString& target, const ProgressReport& progress) {
    if (!QFileInfo(liveFile).isFile())
        throw AdminError(liveFile + " does not exist");
    const QString partial = target + ".parcial";
    removeWithCompanions(partial);
    {
        Connection live(liveFile, SQLITE_OPEN_READWRITE);
        // One read transaction for the whole copy: its steps read the same snapshot, and other
        // workstations' commits (to the write-ahead log) neither wait for it nor restart it.
        live.exec("BEGIN");
        live.column("SELECT count(*) FROM sqlite_master");
        Connection copy(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // The partial copy needs no journal and no flush per step: a copy cut short is never
        // renamed into place, and the whole file is flushed once before it is.
        copy.column("PRAGMA journal_mode=OFF");
        copy.exec("PRAGMA synchronous=OFF");
        copyPages(live, copy, progress, 1, 0);
        live.exec("COMMIT");
        // A backup is one file: no write-ahead log beside it.
        copy.column("PRAGMA journal_mode=DELETE");
        copy.exec(QString("PRAGMA application_id=%1").arg(backupMark).toUtf8().constData());
        const QString problem = integrityProblem(copy);
        if (!problem.isEmpty())
            throw AdminError(QString("the copy of %1 fails its check (%2); %3 is not written")
                                 .arg(liveFile, problem, target));
    }
    flushToDisk(partial);
    renameOver(partial, target);
    flushToDisk(QFileInfo(target).absolutePath()); // the rename itself
}

void check(const QString& backupFile) {
    if (!QFileInfo(backupFile).isFile())
        throw AdminError(backupFile + " does not exist or is not a file");
    const QString notOurs = backupFile + " is not a backup of a Tarvolin database";
    if (!startsAsSqlite(backupFile))
        throw AdminError(notOurs);
    try {
        Connection db(backupFile, SQLITE_OPEN_READONLY);
        if (db.column("PRAGMA application_id").value(0).toInt() != backupMark)
            throw AdminError(notOurs);
        const QStringList tables = db.column("SELECT name FROM sqlite_master WHERE type = 'table'");
        for (const char* table : {"sistema", "cheque", "cliente", "banco", "cidades"})
            if (!tables.contains(QString::fromLatin1(table)))
                throw AdminError(notOurs + QString(" (it has no table %1)").arg(table));
        const QString problem = integrityProblem(db);
        if (!problem.isEmpty())
            throw AdminError(QString("%1 is damaged: %2").arg(backupFile, problem));
    } catch (const AdminError& e) {
        // A header that SQLite cannot read is damage too, told as such.
        if (e.text().startsWith(backupFile + ":"))
            throw AdminError(
                QString("%1 is damaged: %2").arg(backupFile, e.text().mid(backupFile.size() + 2)));
        throw;
    }
}

void restore(const QString& backupFile, const QString& liveFile, const ProgressReport& progress,
             int waitSecs) {
    check(backupFile);
    const QString staged = liveFile + ".restaurando";
    removeWithCompanions(staged);
    {
        Connection from(backupFile, SQLITE_OPEN_READONLY);
        Connection copy(staged, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copyPages(from, copy, progress, 2, 0);
        // The live file's journal mode, so its header matches what the program opens it with.
        copy.column("PRAGMA journal_mode=WAL");
        const QString problem = integrityProblem(copy);
        if (!problem.isEmpty())
            throw AdminError(QString("the copy of %1 fails its check (%2); %3 is left as it was")
                                 .arg(backupFile, problem, liveFile));
    }
    if (!QFileInfo::exists(liveFile)) {
        renameOver(staged, liveFile);
        if (progress)
            progress(1, 1);
        return;
    }
    {
        Connection copy(staged, SQLITE_OPEN_READONLY);
        Connection live(liveFile, SQLITE_OPEN_READWRITE, qMin(busyWaitMs, waitSecs * 1000));
        live.exec(QString("PRAGMA cache_size=-%1").arg(restoreCacheKiB).toUtf8().constData());
        copyPages(copy, live, progress, 2, 1, waitSecs);
    }
    removeWithCompanions(staged);
}

} // namespace tv::admin::sqlitecopy
