#pragma once

#include "platform/database.h"
#include "platform/session.h"
#include "tools/workstationsettings.h"

#include <memory>

namespace tv::admin {

// The shared main database, reached as the program reaches it from a working directory's
// settings: the SQLite file "banco.db" in the data directory, or a database on the server.
class MainDatabase {
public:
    // A relative data directory is taken relative to the working directory, as the program does.
    MainDatabase(const WorkstationSettings& settings, const QString& workDir);
    ~MainDatabase();
    MainDatabase(const MainDatabase&) = delete;
    MainDatabase& operator=(const MainDatabase&) = delete;

    // "/dir/banco.db" or "database NAME on HOST:PORT", for messages.
    QString description() const;
    bool exists();
    // Creates the database with every table and index at the newest schema version, and the
    // company record. An existing database is refused unless `replace`, which drops it first.
    // Leaves the database open.
    void create(bool replace);
    // Drops the database when it holds nothing that anybody entered (no cheque, client or user),
    // as create left it; throws AdminError, keeping it, otherwise.
    void discardUnused();
    // Opens the existing database. Throws DbError when it cannot.
    Database& open();
    const WorkstationSettings& settings() const { return settings_; }
    // Local mode: the SQLite file.
    QString localFile() const { return db_->filePath(); }
    // Local mode: creates the data directory when it is missing.
    void makeDataDirectory();
    // Server mode: the host connected to, and a connection to the server's maintenance database.
    QString serverHost() const { return session_.serverHost(); }
    std::unique_ptr<Database> openMaintenance();

private:
    QString dataDirectory() const;
    void dropLocalFile();
    void createOnServer(bool replace);
    void insertCompanyRecord();

    WorkstationSettings settings_;
    QString workDir_;
    Session session_;
    std::unique_ptr<Database> db_;
};

// Server database names go into CREATE DATABASE, where they cannot be bound, so only plain
// lower-case identifiers are accepted. Throws AdminError otherwise.
void requirePlainDatabaseName(const QString& name);

// Creates an empty database on the server (`maintenance` open on its maintenance database), in byte
// order for texts, as SQLite compares them, with Unicode case rules for upper() and lower().
void createServerDatabase(Database& maintenance, const QString& name);

} // namespace tv::admin
