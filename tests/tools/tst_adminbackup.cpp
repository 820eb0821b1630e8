/*
 * Tests the tool's backup and restore commands on the local SQLite engine and the PostgreSQL
 * server engine, running the built program as a separate process. WorkDir makes a working
 * directory filled by the generate command and reads its live database from outside the tool.
 * BankWriter plays a second workstation inserting banks while a backup runs. Each test backs up a
 * database, changes or damages something, and runs restore or backup again, sometimes killing it
 * midway. It then compares WorkDir::summary() strings to show the data is either the backup's or
 * untouched.
 */
#include "tests/common/backends.h"
#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using tv::test::AdminRun;
using tv::test::Backend;
using tv::test::runAdmin;

namespace {

// Exit code and both outputs in one text, for failure messages; arg(out, err) fills %2 and %3
// together.
QString describe(const AdminRun& run) {
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err);
}

void dropServerDatabase(const QString& name) {
    // WITH (FORCE) ends any sessions still connected so they do not block the drop. Errors are
    // swallowed because this runs from WorkDir's destructor, where a throw would end the program.
    try {
        tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (const std::exception&) {
        // The server is gone already; the failure has been reported.
    }
}

bool serverDatabaseExists(const QString& name) {
    // Asked through the postgres maintenance database because the one checked may not exist; no
    // row gives an invalid value and so false.
    tv::test::PgConnection maintenance("postgres");
    return maintenance.value("SELECT 1 FROM pg_database WHERE datname = ?", {name}).isValid();
}

// A working directory with its main database on one engine, filled by the generator; its server
// databases (and what a restore leaves under other names) are dropped at the end.
class WorkDir {
public:
    WorkDir(Backend backend, qint64 cheques) : backend_(backend) {
        const QString path = dir_.path();
        // Local: settings points the data folder at dados inside the temporary directory, then
        // create makes the database. Server: each WorkDir gets a fresh database name, so runs do
        // not share one.
        if (backend == Backend::Local) {
            const AdminRun settings = runAdmin({"settings", path, "--local", path + "/dados"});
            if (settings.exitCode != 0 || runAdmin({"create", path}).exitCode != 0)
                throw std::runtime_error("the local working directory could not be made: " +
                                         describe(settings).toStdString());
        } else {
            // Id128 is hex with no dashes or braces; 12 of those digits after the prefix give a
            // name usable unquoted in the DROP statement.
            database_ = "tvbackup_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            tv::test::makeServerWorkDir(path, database_, false);
        }
        // Always 200 clients. The cheque count sets how long backup and restore take, and 0 gives
        // a target that holds no cheques before a restore into it.
        const AdminRun fill =
            runAdmin({"generate", path, "--clients", "200", "--cheques", QString::number(cheques)});
        if (fill.exitCode != 0)
            throw std::runtime_error("generate failed: " + describe(fill).toStdString());
    }
    ~WorkDir() {
        // Drops the main database and the two names a restore may leave; IF EXISTS makes a missing
        // one no error.
        if (backend_ == Backend::Server)
            for (const QString& suffix : {QString(), QString("_restauro"), QString("_antigo")})
                dropServerDatabase(database_ + suffix);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    const QString& database() const { return database_; }
    // The SQLite file inside the dados folder given to settings.
    QString liveFile() const { return dir_.filePath("dados/banco.db"); }

    // Runs one statement on the live database from outside the tool; the first column of the first
    // row, or an invalid value.
    QVariant value(const QString& sql, const QVariantList& params = {}) const {
        // Each call opens and closes its own connection, so no lock or open transaction is held
        // between statements while the tool runs. A statement with no result, such as DELETE,
        // gives an invalid value.
        if (backend_ == Backend::Local) {
            tv::test::SqliteFile db(liveFile());
            return db.value(sql, params);
        }
        tv::test::PgConnection db(database_);
        return db.value(sql, params);
    }
    // table is pasted into the SQL text, so only fixed table names belong here.
    qint64 count(const QString& table) const { return value("SELECT COUNT(*) FROM " + table).toLongLong(); }
    // What the main tables hold, to compare two states of the database.
    QString summary() const {
        // Two equal summaries stand for the same data in these tests. The sum is rounded to two
        // places so the total compares as text.
        return QString("%1 cheques worth %2, %3 clients, %4 banks, movement %5")
            .arg(count("cheque"))
            .arg(value("SELECT ROUND(CAST(SUM(valor) AS NUMERIC), 2) FROM cheque").toString())
            .arg(count("cliente"))
            .arg(count("banco"))
            .arg(value("SELECT movimento FROM sistema").toLongLong());
    }

private:
    Backend backend_;
    QTemporaryDir dir_;
    QString database_;
};

// Writes rows into the bank list one statement at a time, as another workstation would, from a
// connection of its own.
class BankWriter {
public:
    // Keeps one connection open for its whole life, unlike WorkDir::value, so the writes come from
    // a session of their own.
    BankWriter(const WorkDir& work, Backend backend) {
        if (backend == Backend::Local)
            sqlite_ = std::make_unique<tv::test::SqliteFile>(work.liveFile());
        else
            pg_ = std::make_unique<tv::test::PgConnection>(work.database());
    }
    // Adds the next bank; its code is returned once the insert is committed.
    int writeNext() {
        // Codes run 50001, 50002, ... in call order. With no explicit transaction each insert is
        // committed when rows() returns, which the backup test relies on when it reads a gap-free
        // run of codes as one snapshot.
        const int code = 50000 + ++written_;
        const QString sql = "INSERT INTO banco (codigo, banco) VALUES (?, ?)";
        const QVariantList values{code, QString("BANCO ESCRITO %1").arg(code)};
        if (sqlite_)
            sqlite_->rows(sql, values);
        else
            pg_->rows(sql, values);
        return code;
    }

private:
    int written_ = 0;
    std::unique_ptr<tv::test::SqliteFile> sqlite_;
    std::unique_ptr<tv::test::PgConnection> pg_;
};

void overwrite(const QString& file, qint64 at, const QByteArray& bytes) {
    // Writes in place at offset at without truncating; a failing check returns from this helper
    // only, and QTest still records it.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// The backup and restore commands on both engines, run as the built program.
class TestAdminBackup : public QObject {
    Q_OBJECT

private slots:
    void backupHoldsEveryRowCommittedBeforeItStarted_data();
    void backupHoldsEveryRowCommittedBeforeItStarted();
    void restoreBringsBackTheBackup_data();
    void restoreBringsBackTheBackup();
    void refusesAFileThatIsNotASoundBackup_data();
    void refusesAFileThatIsNotASoundBackup();
    void restoreStoppedMidWayLeavesTheOldDatabase_data();
    void restoreStoppedMidWayLeavesTheOldDatabase();
    void restoreGivesUpOnALockHeldTooLong();
    void backupStoppedMidWayLeavesTheLastBackup();
    void progressShowsOnATerminalOnly();
};

void TestAdminBackup::backupHoldsEveryRowCommittedBeforeItStarted_data() {
    // Supplies the backend column that the test fetches.
    tv::test::addBackends();
}

void TestAdminBackup::backupHoldsEveryRowCommittedBeforeItStarted() {
    QFETCH(Backend, backend);
    const Backend engine = backend;
    // 20000 cheques make the backup last long enough for writes to land while it runs.
    WorkDir work(engine, 20000);
    BankWriter writer(work, engine);
    QList<int> committedBefore;
    // Twenty banks committed before the backup starts; each must be in the copy.
    for (int i = 0; i < 20; ++i)
        committedBefore << writer.writeNext();
    const QString file = work.file("copia.backup");
    auto backup = tv::test::startAdmin({"backup", work.path(), file});
    // Another workstation goes on writing while the copy is made.
    int writtenDuring = 0;
    // One insert, then up to 5 ms of waiting, which also refreshes the process state the loop
    // reads.
    while (backup->state() != QProcess::NotRunning) {
        writer.writeNext();
        ++writtenDuring;
        backup->waitForFinished(5);
    }
    QVERIFY2(backup->exitStatus() == QProcess::NormalExit && backup->exitCode() == 0,
             qPrintable(backup->readAllStandardError()));
    // Shows the writes really overlapped the backup.
    QVERIFY(writtenDuring > 0);
    const QString liveBanks = QString::number(work.count("banco"));

    // The copy, restored into a working directory of its own, is read back.
    WorkDir copy(engine, 0);
    // Restored into a WorkDir made with no cheques, so every cheque counted afterwards came from
    // the backup.
    const AdminRun restore = runAdmin({"restore", copy.path(), file, "--yes"});
    QVERIFY2(restore.exitCode == 0, qPrintable(describe(restore)));
    for (int code : committedBefore)
        QVERIFY2(copy.value("SELECT banco FROM banco WHERE codigo = ?", {code}).isValid(),
                 qPrintable(QString::number(code)));
    // One snapshot: the writer's rows that it holds are the first ones written, without a gap.
    const qint64 inCopy = copy.value("SELECT COUNT(*) FROM banco WHERE codigo > 50000").toLongLong();
    // A copy holding n writer rows must hold exactly 50001 to 50000+n. For example, with 35 such
    // rows the highest code must be 50035, so a copy that took a later row but missed an earlier
    // one fails here.
    QCOMPARE(copy.value("SELECT MAX(codigo) FROM banco").toLongLong(), 50000 + inCopy);
    QVERIFY(inCopy >= committedBefore.size());
    QCOMPARE(copy.count("cheque"), qint64(20000));
    // The live count, taken after the backup ended, includes every writer row and so cannot be
    // smaller.
    QVERIFY(liveBanks.toLongLong() >= inCopy);
}

void TestAdminBackup::restoreBringsBackTheBackup_data() {
    tv::test::addBackends();
}

void TestAdminBackup::restoreBringsBackTheBackup() {
    QFETCH(Backend, backend);
    const Backend engine = backend;
    // 3000 cheques keep the run short.
    WorkDir work(engine, 3000);
    const QString file = work.file("copia.backup");
    const AdminRun backup = runAdmin({"backup", work.path(), file});
    QVERIFY2(backup.exitCode == 0, qPrintable(describe(backup)));
    QVERIFY2(backup.out.startsWith("Backed up "), qPrintable(backup.out));
    const QString before = work.summary();

    // Work after the backup, which the restore takes back.
    work.value("DELETE FROM cheque WHERE movimento <= 1000");
    work.value("UPDATE sistema SET movimento = movimento + 77");
    work.value("INSERT INTO banco (codigo, banco) VALUES (60001, 'DEPOIS DA COPIA')");
    // changed must differ from before, or the final comparison with before would prove nothing.
    const QString changed = work.summary();
    QVERIFY(changed != before);

    // A backup file is not overwritten unasked, and without a terminal the question cannot be put.
    const AdminRun again = runAdmin({"backup", work.path(), file});
    // A second backup to the same file without --force is refused with exit 1.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains("already exists"), qPrintable(again.err));
    // Without --yes and with no terminal to ask on, restore refuses instead of prompting.
    const AdminRun unasked = runAdmin({"restore", work.path(), file});
    QCOMPARE(unasked.exitCode, 1);
    QVERIFY2(unasked.err.contains("--yes"), qPrintable(unasked.err));
    // Neither refused command touched the database.
    QCOMPARE(work.summary(), changed);

    const AdminRun restore = runAdmin({"restore", work.path(), file, "--yes"});
    QVERIFY2(restore.exitCode == 0, qPrintable(describe(restore)));
    // Counts, cheque total and movimento are back to their values at the backup.
    QCOMPARE(work.summary(), before);
    QVERIFY(!work.value("SELECT banco FROM banco WHERE codigo = 60001").isValid());
    // Nothing is left behind: the server's _restauro and _antigo databases are gone; locally no
    // .restaurando file remains and integrity_check says ok.
    if (engine == Backend::Server) {
        QVERIFY(!serverDatabaseExists(work.database() + "_restauro"));
        QVERIFY(!serverDatabaseExists(work.database() + "_antigo"));
    } else {
        QVERIFY(!QFileInfo::exists(work.liveFile() + ".restaurando"));
        tv::test::SqliteFile live(work.liveFile());
        QCOMPARE(live.value("PRAGMA integrity_check").toString(), QString("ok"));
    }
    // The restored database is the program's again: the tool works on it.
    const AdminRun upgrade = runAdmin({"upgrade", work.path()});
    QVERIFY2(upgrade.exitCode == 0, qPrintable(describe(upgrade)));
}

void TestAdminBackup::refusesAFileThatIsNotASoundBackup_data() {
    // backend is a string column so the last SQLite-only row can name its engine; backendNamed
    // maps it back. told is the text the refusal must contain.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("told");
    for (Backend b : tv::test::kBackends) {
        const QString name = tv::test::backendName(b);
        // For each engine, two damaged real backups and two whole files of the wrong kind.
        QTest::newRow(qPrintable(name + " cut short")) << name << "cut short"
                                                       << "is damaged";
        QTest::newRow(qPrintable(name + " overwritten")) << name << "overwritten"
                                                         << "is damaged";
        QTest::newRow(qPrintable(name + " text file")) << name << "text file"
                                                       << "is not a backup";
        QTest::newRow(qPrintable(name + " other engine")) << name << "other engine"
                                                          << "is not a backup";
    }
    // A copy of the live SQLite file is a database but not a backup, so this case exists for
    // SQLite only.
    QTest::newRow("sqlite: the database file itself") << "sqlite"
                                                      << "database file"
                                                      << "is not a backup";
}

void TestAdminBackup::refusesAFileThatIsNotASoundBackup() {
    QFETCH(QString, backend);
    QFETCH(QString, damage);
    QFETCH(QString, told);
    const Backend engine = tv::test::backendNamed(backend);
    WorkDir work(engine, 3000);
    const QString file = work.file("copia.backup");
    // A genuine backup, made by a 10-cheque WorkDir on the other engine.
    if (damage == "other engine") {
        WorkDir other(engine == Backend::Local ? Backend::Server : Backend::Local, 10);
        const AdminRun made = runAdmin({"backup", other.path(), file});
        QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));
    } else if (damage == "database file") {
        QVERIFY(QFile::copy(work.liveFile(), file));
    } else {
        const AdminRun made = runAdmin({"backup", work.path(), file});
        QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));
        // A real backup damaged in place. cut short keeps the first half. overwritten replaces
        // 16384 bytes centred on the middle; e.g. a 1,000,000-byte file loses bytes 491808 to
        // 508191. text file deletes the backup and writes a small CSV below.
        const qint64 size = QFileInfo(file).size();
        if (damage == "cut short")
            QVERIFY(QFile::resize(file, size / 2));
        else if (damage == "overwritten")
            overwrite(file, size / 2 - 8192, QByteArray(16384, '\xA5'));
        else
            QVERIFY(QFile::remove(file));
        if (damage == "text file") {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("codigo,banco\n1,BANCO\n");
        }
    }
    // Added after the file is made, so a restore that went through would change the bank count in
    // the summary.
    work.value("INSERT INTO banco (codigo, banco) VALUES (60002, 'DEPOIS DA COPIA')");
    const QString before = work.summary();
    const AdminRun restore = runAdmin({"restore", work.path(), file, "--yes"});
    // Refused with exit 1, the expected reason in stderr, and the data untouched.
    QCOMPARE(restore.exitCode, 1);
    QVERIFY2(restore.err.contains(told), qPrintable(restore.err));
    QCOMPARE(work.summary(), before);
}

void TestAdminBackup::restoreStoppedMidWayLeavesTheOldDatabase_data() {
    tv::test::addBackends();
}

void TestAdminBackup::restoreStoppedMidWayLeavesTheOldDatabase() {
    QFETCH(Backend, backend);
    const Backend engine = backend;
    // 60000 cheques give the restore enough work to be caught in the middle.
    WorkDir work(engine, 60000);
    const QString file = work.file("copia.backup");
    const AdminRun backup = runAdmin({"backup", work.path(), file});
    QVERIFY2(backup.exitCode == 0, qPrintable(describe(backup)));
    // The changes after the backup make before differ from the backup, so a half-done restore
    // would show in the summary.
    work.value("DELETE FROM cheque WHERE movimento <= 30000");
    work.value("INSERT INTO banco (codigo, banco) VALUES (60003, 'DEPOIS DA COPIA')");
    const QString before = work.summary();

    auto restore = tv::test::startAdmin({"restore", work.path(), file, "--yes"});
    // Stopped once it writes where the database is: SQLite's log beside the live file fills with the
    // copy's pages; the server's new database gets the cheques.
    QElapsedTimer waited;
    waited.start();
    bool writing = false, ended = false;
    // Polls for up to two minutes for signs that the restore has begun writing; ended stops the
    // loop if it finishes first.
    while (!writing && !ended && waited.elapsed() < 120000) {
        if (engine == Backend::Local) {
            writing = QFileInfo(work.liveFile() + "-wal").size() > 0;
        } else if (serverDatabaseExists(work.database() + "_restauro")) {
            tv::test::PgConnection staging(work.database() + "_restauro");
            writing = staging.value("SELECT 1 FROM pg_tables WHERE tablename = 'cheque'").isValid();
        }
        if (!writing)
            ended = restore->waitForFinished(2); // the process's state is only read when asked
    }
    // A restore that finished first leaves nothing to test, so that counts as a failure instead of
    // a pass.
    QVERIFY2(!ended && !restore->waitForFinished(0), "the restore ended before it could be stopped");
    // On Unix kill() sends SIGKILL, giving the tool no chance to tidy up.
    restore->kill();
    restore->waitForFinished();
    QThread::msleep(200); // the client programs it started end with it

    // The old data is whole: same summary, the bank added after the backup still there and,
    // locally, an intact file.
    QCOMPARE(work.summary(), before);
    QVERIFY(work.value("SELECT banco FROM banco WHERE codigo = 60003").isValid());
    if (engine == Backend::Local) {
        tv::test::SqliteFile live(work.liveFile());
        QCOMPARE(live.value("PRAGMA integrity_check").toString(), QString("ok"));
    }
    // What the stopped restore left beside it is no obstacle to the next one.
    const AdminRun again = runAdmin({"restore", work.path(), file, "--yes"});
    QVERIFY2(again.exitCode == 0, qPrintable(describe(again)));
    // Only a complete restore brings the count back to the backup's 60000.
    QCOMPARE(work.count("cheque"), qint64(60000));
}

// A backup stopped before it is done (the copy goes unflushed, without a journal, to a file beside
// its target) leaves the last good backup under the target's name, and the next one succeeds.
void TestAdminBackup::backupStoppedMidWayLeavesTheLastBackup() {
    // SQLite only, with 60000 cheques so the backup runs long enough to be killed.
    WorkDir work(Backend::Local, 60000);
    const QString file = work.file("copia.backup");
    const AdminRun first = runAdmin({"backup", work.path(), file});
    QVERIFY2(first.exitCode == 0, qPrintable(describe(first)));
    // Leaves 30000 cheques live, so the next backup can be told apart from the first.
    work.value("DELETE FROM cheque WHERE movimento <= 30000");

    // --force lets it replace the existing backup.
    auto backup = tv::test::startAdmin({"backup", work.path(), file, "--force"});
    QElapsedTimer waited;
    waited.start();
    bool ended = false;
    // A missing .parcial file has size 0, so the loop waits until the new copy has bytes written.
    while (QFileInfo(file + ".parcial").size() == 0 && !ended && waited.elapsed() < 120000)
        ended = backup->waitForFinished(2);
    QVERIFY2(!ended && !backup->waitForFinished(0), "the backup ended before it could be stopped");
    backup->kill();
    backup->waitForFinished();

    {
        // Its own scope closes this connection before the next backup replaces the file.
        tv::test::SqliteFile last(file);
        QCOMPARE(last.value("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(last.value("SELECT count(*) FROM cheque").toLongLong(), qint64(60000));
    }
    // A new forced backup is not hindered by what the killed one left, and it removes the .parcial
    // file.
    const AdminRun again = runAdmin({"backup", work.path(), file, "--force"});
    QVERIFY2(again.exitCode == 0, qPrintable(describe(again)));
    QVERIFY(!QFileInfo::exists(file + ".parcial"));
    tv::test::SqliteFile now(file);
    QCOMPARE(now.value("SELECT count(*) FROM cheque").toLongLong(), qint64(30000));
}

// Another connection that keeps the live file's write lock does not hold the restore forever: it
// waits as long as it was told, says why it stopped, and the database is as it was.
void TestAdminBackup::restoreGivesUpOnALockHeldTooLong() {
    // A small database keeps the backup quick; only the lock matters here.
    WorkDir work(Backend::Local, 500);
    const QString file = work.file("copia.backup");
    const AdminRun backup = runAdmin({"backup", work.path(), file});
    QVERIFY2(backup.exitCode == 0, qPrintable(describe(backup)));
    work.value("INSERT INTO banco (codigo, banco) VALUES (60004, 'DEPOIS DA COPIA')");
    const QString before = work.summary();
    {
        tv::test::SqliteFile writer(work.liveFile());
        // An open transaction with one insert holds the live file's write lock until the rollback
        // below.
        QVERIFY(writer.db().transaction());
        writer.rows("INSERT INTO banco (codigo, banco) VALUES (60005, 'ESCREVENDO')");
        QElapsedTimer took;
        took.start();
        // --wait 1 gives the restore one second for the lock.
        const AdminRun restore = runAdmin({"restore", work.path(), file, "--yes", "--wait", "1"});
        QVERIFY2(restore.finished && restore.exitCode == 1, qPrintable(describe(restore)));
        QVERIFY2(restore.err.contains(work.liveFile() + " is locked by another connection") &&
                     restore.err.contains("waited 1 s") && restore.err.contains("left as it was"),
                 qPrintable(restore.err));
        // Well under 30 s shows the wait was bounded by --wait, not by runAdmin's ten-minute
        // limit.
        QVERIFY2(took.elapsed() < 30000, qPrintable(QString::number(took.elapsed())));
        // Rolling back drops the 60005 row, so the summary must match the one taken before the
        // lock.
        QVERIFY(writer.db().rollback());
    }
    QCOMPARE(work.summary(), before);
    tv::test::SqliteFile live(work.liveFile());
    QCOMPARE(live.value("PRAGMA integrity_check").toString(), QString("ok"));
}

void TestAdminBackup::progressShowsOnATerminalOnly() {
    WorkDir work(Backend::Local, 3000);
    // Without a terminal the output is the one line that scripts read.
    const AdminRun plain = runAdmin({"backup", work.path(), work.file("a.backup")});
    QVERIFY2(plain.exitCode == 0, qPrintable(describe(plain)));
    // Exactly one newline and no percent sign mean no progress bar was drawn.
    QCOMPARE(plain.out.count('\n'), 1);
    QVERIFY(!plain.out.contains('%'));

    int master = -1, slave = -1;
    // A pseudo-terminal: the child writes to the slave side and the test reads from the master.
    QCOMPARE(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // b.backup, since a.backup already exists and would be refused without --force.
    auto onTerminal = tv::test::startAdmin({"backup", work.path(), work.file("b.backup")}, slave);
    ::close(slave);
    // The output waits in the pseudo-terminal's buffer until it is read after the process ends.
    QVERIFY(onTerminal->waitForFinished(120000));
    QCOMPARE(onTerminal->exitCode(), 0);
    QByteArray shown;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Non-blocking reads drain whatever is buffered; read returns 0 or -1 once nothing is left,
    // ending the loop.
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, n);
    ::close(master);
    // The progress bar and its final 100% appear only on a terminal, followed by the same closing
    // line as without one.
    QVERIFY2(shown.contains("Backing up [") && shown.contains("100%"), shown.constData());
    QVERIFY2(shown.contains("Backed up "), shown.constData());
}

// Called from the test program's main with its arguments, the suite name already removed.
int runAdminBackupTests(int argc, char** argv) {
    TestAdminBackup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_adminbackup.moc"
