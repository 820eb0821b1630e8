#pragma once

#include <QString>

namespace tv {

enum class SessionType { Local, Remote };

// Where the databases of a session live: a directory of this machine (SQLite files) or a
// PostgreSQL server. Opening a remote session checks its settings; the connection itself is made
// by each database of the session.
class Session {
public:
    explicit Session(QString name);

    const QString& name() const { return name_; }

    SessionType type = SessionType::Local;
    QString privateDir;    // scratch directory of this workstation
    QString remoteAddress; // server IP address (preferred when not empty)
    QString remoteHost;    // server host name
    int remotePort = 5432;
    QString remoteUser;
    QString remotePassword;

    void open();
    void close();
    bool isOpen() const { return open_; }

    // The host to connect to in remote mode: the address, or the host name when it is empty.
    QString serverHost() const;

private:
    QString name_;
    bool open_ = false;
};

} // namespace tv
