#pragma once

// For window tests that link the program's windows: the data module and the main window on a
// fresh demo working directory, which is the current directory while the object lives. The main
// database is a SQLite file in the directory, or a new database on the test PostgreSQL server.
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/uprinc.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

namespace tv::test {

enum class Backend { Local, Server };

class DemoProgram {
public:
    explicit DemoProgram(bool passwords = false, Backend backend = Backend::Local) {
        workDir_ = dir_.filePath("trabalho");
        if (backend == Backend::Server) {
            database_ = "tv_demo_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            makeServerDemo(workDir_, database_, passwords);
        } else {
            makeDemo(workDir_, passwords);
        }
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(workDir_);
        frmprinc = new Tfrmprinc(login_);
        dm = new Tdm;
        dm->DataModuleCreate();
    }
    ~DemoProgram() {
        delete frmprinc;
        delete dm;
        QDir::setCurrent(previousDir_);
        if (!database_.isEmpty()) {
            try {
                pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
            } catch (const std::exception&) {
                // The server may be gone at the end of a failed run; nothing to clean then.
            }
        }
    }
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    const QString& workDir() const { return workDir_; }
    QString tempPath(const QString& name) const { return dir_.filePath(name); }
    // The server database, empty in local mode.
    const QString& database() const { return database_; }
    // The program's login state, which the main window reads and sets.
    Login& login() { return login_; }

private:
    Login login_;
    QTemporaryDir dir_;
    QString workDir_, previousDir_, database_;
};

} // namespace tv::test
