#include "tools/maindatabase.h"

#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tools/adminerror.h"
#include "tools/schemacreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace tv::admin {

namespace {
const QString mainDatabaseName = QStringLiteral("banco");
const QString maintenanceDatabase = QStringLiteral("postgres");
} // namespace

void requirePlainDatabaseName(const QString& name) {
    static const QRegularExpression identifier("^[a-z_][a-z0-9_]{0,62}$");
    if (!identifier.match(name).hasMatch())
        throw AdminError(QString("database name \"%1\" is not allowed: use lower-case letters, digits and _, "
                                 "starting with a letter or _ (at most 63 characters)")
                             .arg(name));
}

MainDatabase::MainDatabase(const WorkstationSettings& settings, const QString& workDir)
    : settings_(settings), workDir_(workDir), session_("admin-main") {
    session_.privateDir = QDir::tempPath();
    if (settings_.local) {
        session_.type = SessionType::Local;
    } else {
        session_.type = SessionType::Remote;
        session_.remoteAddress = settings_.serverAddress;
        session_.remoteHost = settings_.serverHost;
        bool ok = false;
        session_.remotePort = settings_.port.trimmed().toInt(&ok);
        if (!ok)
            throw AdminError(
                QString("the server port \"%1\" of the settings is not a number").arg(settings_.port));
        session_.remoteUser = settings_.user;
        session_.remotePassword = settings_.password;
    }
    session_.open();
    db_ = std::make_unique<Database>(session_, mainDatabaseName);
    db_->directory = dataDirectory();
    db_->remoteDatabase = settings_.database;
}

MainDatabase::~MainDatabase() = default;

QString MainDatabase::dataDirectory() const {
    return settings_.dataDir.isEmpty() ? QString() : QDir(workDir_).absoluteFilePath(settings_.dataDir);
}

QString MainDatabase::description() const {
    if (settings_.local)
        return db_->filePath();
    return QString("database %1 on %2:%3")
        .arg(settings_.database, session_.serverHost())
        .arg(session_.remotePort);
}

bool MainDatabase::exists() {
    if (settings_.local)
        return QFileInfo::exists(db_->filePath());
    Database maintenance(session_, maintenanceDatabase);
    maintenance.remoteDatabase = maintenanceDatabase;
    maintenance.open();
    return maintenance.selectValue("SELECT 1 FROM pg_database WHERE datname = ?", {settings_.database})
        .isValid();
}

Database& MainDatabase::open() {
    db_->open();
    return *db_;
}

void MainDatabase::create(bool replace) {
    if (settings_.local) {
        if (dataDirectory().isEmpty())
            throw AdminError("the settings name no data directory (path.dados is empty)");
        if (exists()) {
            if (!replace)
                throw AdminError(description() + " already exists (use --force to replace it)");
            dropLocalFile();
        }
        makeDataDirectory();
        db_->openCreatingFile();
    } else {
        createOnServer(replace);
        db_->open();
    }
    createTables(*db_, schema::mainTables());
    schema::makeWordIndexes(*db_);
    schema::recordNewestSchemaVersion(*db_);
    insertCompanyRecord();
}

void MainDatabase::discardUnused() {
    Database& db = open();
    for (const QString& table : {QString("cheque"), QString("cliente"), QString("funcion")})
        if (db.selectValue(QString("SELECT 1 FROM %1 LIMIT 1").arg(table)).isValid())
            throw AdminError(description() + " holds data (table " + table + "): it is kept");
    if (settings_.local) {
        dropLocalFile();
        return;
    }
    requirePlainDatabaseName(settings_.database);
    db.close();
    std::unique_ptr<Database> maintenance = openMaintenance();
    maintenance->exec(QString("DROP DATABASE %1").arg(settings_.database));
}

void MainDatabase::makeDataDirectory() {
    if (!QDir().mkpath(dataDirectory()))
        throw AdminError("cannot create the data directory " + dataDirectory());
}

void MainDatabase::dropLocalFile() {
    db_->close();
    for (const QString& suffix : {QString(), QString("-wal"), QString("-shm")}) {
        const QString file = db_->filePath() + suffix;
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw AdminError("cannot remove " + file);
    }
}

void MainDatabase::createOnServer(bool replace) {
    requirePlainDatabaseName(settings_.database);
    Database maintenance(session_, maintenanceDatabase);
    maintenance.remoteDatabase = maintenanceDatabase;
    maintenance.open();
    if (maintenance.selectValue("SELECT 1 FROM pg_database WHERE datname = ?", {settings_.database})
            .isValid()) {
        if (!replace)
            throw AdminError(description() + " already exists (use --force to replace it)");
        maintenance.exec(QString("DROP DATABASE %1 WITH (FORCE)").arg(settings_.database));
    }
    createServerDatabase(maintenance, settings_.database);
}

void createServerDatabase(Database& maintenance, const QString& name) {
    requirePlainDatabaseName(name);
    maintenance.exec(QString("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' "
                             "LC_CTYPE 'C.UTF-8'")
                         .arg(name));
}

std::unique_ptr<Database> MainDatabase::openMaintenance() {
    auto maintenance = std::make_unique<Database>(session_, maintenanceDatabase);
    maintenance->remoteDatabase = maintenanceDatabase;
    maintenance->open();
    return maintenance;
}

// The company record is a single row that the movement counter lives in.
void MainDatabase::insertCompanyRecord() {
    db_->exec("INSERT INTO sistema (codigo, movimento) VALUES (?, ?)", {1, 0});
}

} // namespace tv::admin
