#include "tests/common/testsupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <stdexcept>

namespace tv::test {

PgServer pgServer() {
    const auto env = QProcessEnvironment::systemEnvironment();
    PgServer s;
    s.host = env.value("TARVOLIN_PGHOST");
    if (s.host.isEmpty())
        throw std::runtime_error("TARVOLIN_PGHOST is not set: these tests need the PostgreSQL server that "
                                 "scripts/test.sh starts");
    s.port = env.value("TARVOLIN_PGPORT", "5432").toInt();
    s.user = env.value("TARVOLIN_PGUSER");
    s.password = env.value("TARVOLIN_PGPASSWORD");
    return s;
}

void pgAdminExec(const QString& sql) {
    const PgServer s = pgServer();
    const QString conn = "pgadmin-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", conn);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName("postgres");
        if (!db.open())
            throw std::runtime_error("cannot reach the test PostgreSQL server: " +
                                     db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(conn);
}

ScratchPgDatabase::ScratchPgDatabase(const QString& prefix) {
    name_ = prefix + "_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    pgAdminExec(
        QString("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'")
            .arg(name_));
}

ScratchPgDatabase::~ScratchPgDatabase() {
    try {
        pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception&) {
        // The server may already be gone at the end of a failed run; nothing to clean then.
    }
}

int runAdminTool(const QStringList& args, const QString& dbPassword) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    if (!dbPassword.isEmpty())
        env.insert("TARVOLIN_DB_PASSWORD", dbPassword);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(builtProgram("tarvolin-admin"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        qWarning().noquote() << "tarvolin-admin did not finish:" << args.join(' ');
        return -1;
    }
    if (p.exitCode() != 0)
        qWarning().noquote() << p.readAllStandardError();
    return p.exitCode();
}

void makeDemo(const QString& dir, bool passwords) {
    if (runAdminTool({"demo", dir, passwords ? "--passwords" : "--no-passwords"}) != 0)
        throw std::runtime_error("tarvolin-admin demo failed for " + dir.toStdString());
}

void makeServerDemo(const QString& dir, const QString& database, bool passwords) {
    const PgServer pg = pgServer();
    if (runAdminTool({"demo", dir, passwords ? "--passwords" : "--no-passwords", "--server", pg.host,
                      "--port", QString::number(pg.port), "--user", pg.user, "--database", database},
                     pg.password) != 0)
        throw std::runtime_error("tarvolin-admin demo --server failed for " + database.toStdString());
}

void makeServerWorkDir(const QString& dir, const QString& database, bool passwords,
                       const QStringList& generate) {
    const PgServer pg = pgServer();
    QStringList settings{"settings", dir,     "--server",   pg.host, "--port", QString::number(pg.port),
                         "--user",   pg.user, "--database", database};
    if (!passwords)
        settings << "--no-passwords";
    if (runAdminTool(settings, pg.password) != 0 || runAdminTool({"create", dir}) != 0 ||
        (!generate.isEmpty() && runAdminTool(QStringList{"generate", dir} + generate) != 0))
        throw std::runtime_error("the server database " + database.toStdString() + " could not be made");
}

void execOnSqliteFile(const QString& file, const QString& sql, const QVariantList& params) {
    const QString conn = "execonfile-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
        db.setDatabaseName(file);
        if (!db.open())
            throw std::runtime_error("cannot open " + file.toStdString());
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            throw std::runtime_error(sql.toStdString() + ": " + q.lastError().text().toStdString());
    }
    QSqlDatabase::removeDatabase(conn);
}

void setPath(const QString& workDir, const QVariantMap& values) {
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << QString("\"%1\" = ?").arg(it.key());
        params << it.value();
    }
    execOnSqliteFile(workDir + "/dblocal.db", "UPDATE path SET " + sets.join(", "), params);
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(source, target))
            throw std::runtime_error("cannot copy " + source.toStdString());
    }
}

QString listsDir() {
    const QString src = QProcessEnvironment::systemEnvironment().value("TARVOLIN_SOURCE_DIR");
    return QDir(src).absoluteFilePath("data");
}

QString builtProgram(const QString& name) {
    const QDir bin(QProcessEnvironment::systemEnvironment().value("TARVOLIN_BINARY_DIR"));
    QStringList places{"tools", "program", "bench", "."};
    for (const QString& sub :
         QDir(bin.absoluteFilePath("tests")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        places << "tests/" + sub;
    for (const QString& sub : places) {
        const QString p = bin.absoluteFilePath(sub + "/" + name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    throw std::runtime_error("built program not found: " + name.toStdString());
}

} // namespace tv::test
