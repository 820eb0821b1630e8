#include "tools/workstationsettings.h"

#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "tools/adminerror.h"
#include "tools/schemacreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tv::admin {

namespace {

const QString databaseName = QStringLiteral("dblocal");

QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The data directory as the settings keep it: relative to the working directory when it lies
// inside it, so that a copied or moved working directory goes on with its own main database, and
// absolute when it lies elsewhere. The program and this tool read a relative one against the
// working directory.
QString storedDataDir(const QString& workDir, const QString& dataDir) {
    if (dataDir.isEmpty())
        return dataDir;
    const QDir work(QDir::cleanPath(QDir::current().absoluteFilePath(workDir)));
    const QString absolute = QDir::cleanPath(work.absoluteFilePath(dataDir));
    const QString relative = work.relativeFilePath(absolute);
    const bool outside = relative == ".." || relative.startsWith("../") || QDir::isAbsolutePath(relative);
    return outside ? absolute : relative;
}

void removeSqliteFiles(const QString& file) {
    for (const QString& suffix : {QString(), QString("-wal"), QString("-shm")})
        if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
            throw AdminError("cannot remove " + file + suffix);
}

} // namespace

QString SettingsDatabase::filePath() const {
    return QDir(workDir_).absoluteFilePath(databaseName + ".db");
}

bool SettingsDatabase::exists() const {
    return QFileInfo::exists(filePath());
}

void SettingsDatabase::write(const WorkstationSettings& s, bool replace) const {
    if (!QFileInfo(workDir_).isDir() && !QDir().mkpath(workDir_))
        throw AdminError("cannot create the directory " + workDir_);
    if (exists()) {
        if (!replace)
            throw AdminError(filePath() + " already exists (use --force to replace it)");
        removeSqliteFiles(filePath());
    }
    Session session("admin-settings");
    session.privateDir = QDir::tempPath();
    session.open();
    Database db(session, databaseName);
    db.directory = workDir_;
    db.openCreatingFile();
    createTables(db, schema::settingsTables());
    Transaction t(db);
    // The server password is kept in the clear: the program reads it to connect, and this file
    // stays on the workstation.
    db.exec("INSERT INTO path (empresa, descricao, dados, local, preview, ipserver, hostserver, banco, "
            "portabanco, \"user\", pw, php_pasta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {1, "TARVOLIN", textOrNull(storedDataDir(workDir_, s.dataDir)),
             db.toStorage(s.local, FieldType::Boolean), db.toStorage(s.preview, FieldType::Boolean),
             textOrNull(s.serverAddress), textOrNull(s.serverHost), textOrNull(s.database),
             textOrNull(s.port), textOrNull(s.user), textOrNull(s.password), textOrNull(s.documentFolder)});
    db.exec("INSERT INTO configs (programa, senha) VALUES (?, ?)",
            {programName, db.toStorage(s.askPasswords, FieldType::Boolean)});
    t.commit();
}

WorkstationSettings SettingsDatabase::read() const {
    if (!exists())
        throw AdminError(filePath() + " does not exist (create it with the settings command)");
    Session session("admin-settings");
    session.privateDir = QDir::tempPath();
    session.open();
    Database db(session, databaseName);
    db.directory = workDir_;
    db.open();
    const auto rows =
        db.select("SELECT dados, local, preview, ipserver, hostserver, banco, portabanco, \"user\", pw, "
                  "php_pasta FROM path ORDER BY rid LIMIT 1");
    if (rows.isEmpty())
        throw AdminError(filePath() + " holds no connection settings (its table path is empty)");
    const QVariantList& r = rows.first();
    WorkstationSettings s;
    s.dataDir = r.at(0).toString();
    s.local = db.fromStorage(r.at(1), FieldType::Boolean).toBool();
    s.preview = db.fromStorage(r.at(2), FieldType::Boolean).toBool();
    s.serverAddress = r.at(3).toString();
    s.serverHost = r.at(4).toString();
    s.database = r.at(5).toString();
    s.port = r.at(6).toString();
    s.user = r.at(7).toString();
    s.password = r.at(8).toString();
    s.documentFolder = r.at(9).toString();
    // As the program reads it: no row for this program means passwords are asked.
    const QVariant ask =
        db.selectValue("SELECT senha FROM configs WHERE programa = ? ORDER BY rid LIMIT 1", {programName});
    s.askPasswords = ask.isValid() ? db.fromStorage(ask, FieldType::Boolean).toBool() : true;
    return s;
}

} // namespace tv::admin
