#pragma once

#include <QString>

namespace tv::admin {

// What the workstation's settings database holds: where the main database is and whether the
// program asks for passwords.
struct WorkstationSettings {
    bool local = true;
    QString dataDir;       // local mode: the directory of the main database; relative to the
                           // working directory when read back from a directory inside it
    QString serverAddress; // server mode: IP address (used when not empty)
    QString serverHost;    // server mode: host name; also the document server
    QString port;          // server mode: decimal digits
    QString user;
    QString password;
    QString database;       // server mode: database name on the server
    QString documentFolder; // first folder of the document paths on the document server
    bool preview = false;   // reports shown on screen before printing
    bool askPasswords = true;
};

// The settings database "dblocal.db" in a working directory.
class SettingsDatabase {
public:
    explicit SettingsDatabase(QString workDir) : workDir_(std::move(workDir)) {}

    QString filePath() const;
    bool exists() const;
    // Creates the file with its tables, one `path` row and this program's `configs` row; a data
    // directory inside the working directory is written relative to it. Throws AdminError when the
    // file exists and `replace` is false.
    void write(const WorkstationSettings& settings, bool replace) const;
    // Reads the first `path` row and this program's `configs` row. Throws AdminError when the file
    // or the row is missing.
    WorkstationSettings read() const;

private:
    QString workDir_;
};

// The name under which the settings keep this program's password switch.
inline const QString programName = QStringLiteral("CHEQUES");

} // namespace tv::admin
