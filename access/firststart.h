#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include "access/admintool.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

// The files that make a directory a working directory: the settings database, the private
// directory "temp" or the report logo. A directory that holds any of them is used as it is; the
// home directory only when it holds the settings database.
bool holdsWorkingFiles(const QString& dir);

// The working directory of a user who starts the program from the menu or from a directory
// without working files: "tarvolin" under the user's data directory (XDG_DATA_HOME).
QString userWorkDir();

// Makes the current directory the one the program works in: the current one when it holds working
// files, else the user's own, which is made the first time through the first-start dialogue.
// False when the user declined to make it; the program then ends.
bool chooseWorkDir();

// What the first start asks about the main database.
struct FirstStartConnection {
    bool local = true;
    QString host, port, database, user, password;
};

// Where the main database is: on this computer or on a PostgreSQL server, with the server's
// address, port, database and the user and password to it.
class FirstStartConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstStartConnectionDialog(QWidget* parent = nullptr);
    FirstStartConnection answers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void modeChanged();
    void confirm();

    QRadioButton* local_;
    QRadioButton* server_;
    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The first supervisor's login and password, the password typed twice.
class FirstStartSupervisorDialog : public QDialog {
    Q_OBJECT
public:
    explicit FirstStartSupervisorDialog(QWidget* parent = nullptr);
    QString login() const;
    QString password() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();

    QLineEdit* login_;
    QLineEdit* password_;
    QLineEdit* again_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The first start in a new working directory: says it does not exist and offers to make it, asks
// where the main database goes, makes it with the lists, and asks for the first supervisor. The
// directory is made beside its place and moved there when everything is ready, so a start that
// stops half-way leaves nothing that the next start would take for a working directory.
class FirstStart {
public:
    explicit FirstStart(QString workDir) : workDir_(std::move(workDir)) {}
    // True when the working directory is ready.
    bool run();

private:
    bool makeDatabase(const QString& staging, const FirstStartConnection& c);
    bool addSupervisor(const QString& staging);

    QString workDir_;
    AdminTool tool_;
};

} // namespace tv
