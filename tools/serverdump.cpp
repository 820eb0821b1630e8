#include "tools/serverdump.h"

#include "platform/dberror.h"
#include "tools/adminerror.h"
#include "tools/maindatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace tv::admin {

namespace {

// The tables without which a database is not this program's.
const QStringList ownTables{"sistema", "cheque", "cliente", "banco", "cidades"};
constexpr int swapTries = 20;

void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw AdminError(QString("cannot rename %1 to %2").arg(from, to));
}

// pg_dump's and pg_restore's messages above the verbose ones start with their level.
bool isComplaint(const QString& text) {
    for (const char* level : {"error: ", "warning: ", "detail: ", "hint: ", "fatal: "})
        if (text.startsWith(QLatin1String(level)))
            return true;
    return false;
}

bool startsAsDump(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "PGDMP";
}

} // namespace

ServerDump::ServerDump(Login login, Database& maintenance)
    : login_(std::move(login)), maintenance_(maintenance) {
    requirePlainDatabaseName(login_.database);
}

QString ServerDump::stagingName() const {
    return login_.database.left(54) + "_restauro";
}

// Debian installs each major version's client programs in a folder of its own; a dump of a newer
// server by an older pg_dump is refused, so the server's own version is used when it is there.
QString ServerDump::program(const QString& name) {
    if (binDir_.isEmpty()) {
        const int version = maintenance_.selectValue("SELECT current_setting('server_version_num')").toInt();
        const QString own = QString("/usr/lib/postgresql/%1/bin").arg(version / 10000);
        binDir_ = QFileInfo(own + "/pg_dump").isExecutable() ? own : QString("-");
    }
    if (binDir_ != "-")
        return binDir_ + "/" + name;
    const QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        throw AdminError(QString("%1 is not installed (Debian's package postgresql-client)").arg(name));
    return found;
}

QStringList ServerDump::connectionArgs(const QString& database) const {
    return {"--host",        login_.host, "--port", QString::number(login_.port), "--username", login_.user,
            "--no-password", "--dbname",  database};
}

QString ServerDump::run(const QString& name, const QStringList& args, const QStringList& steps,
                        qint64 totalSteps, const ProgressReport& progress) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only in the child's environment: the password never shows in the process list.
    env.remove("PGPASSFILE");
    env.insert("PGPASSWORD", login_.password);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    // The client program ends with this tool: a restore stopped by force leaves no writer behind.
    p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(program(name), args);
    if (!p.waitForStarted())
        throw AdminError(QString("cannot start %1: %2").arg(program(name), p.errorString()));
    QString errors, pending;
    qint64 done = 0;
    const auto readLines = [&] {
        pending += QString::fromLocal8Bit(p.readAllStandardError());
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            const QString text = line.mid(line.indexOf(": ") + 2);
            bool step = false;
            for (const QString& s : steps)
                step = step || text.startsWith(s);
            if (step && progress && totalSteps > 0)
                progress(std::min(++done, totalSteps - 1), totalSteps);
            // The verbose lines tell what is being done; the others are the program's complaints.
            else if (!line.startsWith(name + ": ") || isComplaint(text))
                errors += line + "\n";
        }
    };
    QObject::connect(&p, &QProcess::readyReadStandardError, readLines);
    p.waitForFinished(-1);
    readLines();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw AdminError(QString("%1 failed: %2").arg(name, (errors + pending).trimmed()));
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void ServerDump::backup(Database& live, const QString& target, const ProgressReport& progress) {
    const qint64 tables =
        live.selectValue("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'")
            .toLongLong();
    const QString partial = target + ".parcial";
    QFile::remove(partial);
    try {
        run("pg_dump",
            QStringList{"--format=custom", "--verbose", "--file", partial} + connectionArgs(login_.database),
            {"dumping contents of table"}, tables + 1, progress);
    } catch (const AdminError&) {
        QFile::remove(partial); // half a dump is no backup
        throw;
    }
    try {
        check(partial);
    } catch (const AdminError& e) {
        QFile::remove(partial);
        throw AdminError(QString("the dump of %1 fails its check (%2); %3 is not written")
                             .arg(login_.database, e.text(), target));
    }
    renameOver(partial, target);
    if (progress)
        progress(1, 1);
}

QStringList ServerDump::contents(const QString& file) {
    QStringList entries;
    for (const QString& line : run("pg_restore", {"--list", file}).split('\n', Qt::SkipEmptyParts))
        if (!line.startsWith(';'))
            entries << line;
    return entries;
}

void ServerDump::check(const QString& file) {
    if (!QFileInfo(file).isFile())
        throw AdminError(file + " does not exist or is not a file");
    const QString notOurs = file + " is not a backup of a Tarvolin database";
    if (!startsAsDump(file))
        throw AdminError(notOurs);
    QStringList entries;
    try {
        entries = contents(file);
    } catch (const AdminError& e) {
        throw AdminError(QString("%1 is damaged: %2").arg(file, e.text()));
    }
    for (const QString& table : ownTables) {
        const QString entry = QString(" TABLE DATA public %1 ").arg(table);
        if (!std::any_of(entries.cbegin(), entries.cend(),
                         [&](const QString& e) { return e.contains(entry); }))
            throw AdminError(notOurs + QString(" (it has no table %1)").arg(table));
    }
    // Reading the whole file decompresses every table's data: a damaged block fails here.
    try {
        run("pg_restore", {"--file", "/dev/null", file});
    } catch (const AdminError& e) {
        throw AdminError(QString("%1 is damaged: %2").arg(file, e.text()));
    }
}

void ServerDump::restore(const QString& file, const ProgressReport& progress) {
    check(file);
    const qint64 entries = contents(file).size();
    const QString staging = stagingName();
    maintenance_.exec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(staging));
    createServerDatabase(maintenance_, staging);
    run("pg_restore",
        QStringList{"--verbose", "--exit-on-error", "--no-owner", "--no-privileges"} +
            connectionArgs(staging) + QStringList{file},
        {"creating ", "processing data for table "}, entries + 1, progress);
    swapIntoPlace();
    if (progress)
        progress(1, 1);
}

// One transaction renames the live database away and the restored one into its place: the server
// shows either the old one or the new one under the name. A database cannot be renamed while
// sessions use it, so the workstations' connections are ended first (they connect again, to the
// restored one); one that connects in between makes the swap try again.
void ServerDump::swapIntoPlace() {
    const bool liveExists =
        maintenance_.selectValue("SELECT 1 FROM pg_database WHERE datname = ?", {login_.database}).isValid();
    if (!liveExists) {
        maintenance_.exec(QString("ALTER DATABASE %1 RENAME TO %2").arg(stagingName(), login_.database));
        return;
    }
    const QString old = login_.database.left(56) + "_antigo";
    maintenance_.exec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(old));
    for (int attempt = 1;; ++attempt) {
        maintenance_.exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname IN (?, ?) AND pid <> "
            "pg_backend_pid()",
            {login_.database, stagingName()});
        try {
            maintenance_.startTransaction();
            maintenance_.exec(QString("ALTER DATABASE %1 RENAME TO %2").arg(login_.database, old));
            maintenance_.exec(QString("ALTER DATABASE %1 RENAME TO %2").arg(stagingName(), login_.database));
            maintenance_.commit();
            break;
        } catch (const DbError&) {
            if (maintenance_.inTransaction())
                maintenance_.rollback();
            if (attempt == swapTries)
                throw;
            QThread::msleep(100);
        }
    }
    maintenance_.exec(QString("DROP DATABASE %1 WITH (FORCE)").arg(old));
}

} // namespace tv::admin
