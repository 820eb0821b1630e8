#pragma once

// For window tests: the data module on a fresh demo working directory, which is the current
// directory while the object lives. The main database is a SQLite file in the directory, or a new
// database on the test PostgreSQL server.
#include "app/udm.h"
#include "tests/common/backends.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

namespace tv::test {

class DemoData {
public:
    explicit DemoData(bool passwords = false, Backend backend = Backend::Local) {
        workDir_ = dir_.filePath("trabalho");
        if (backend == Backend::Server) {
            database_ = "tv_demo_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            makeServerDemo(workDir_, database_, passwords);
        } else {
            makeDemo(workDir_, passwords);
        }
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(workDir_);
        dm = new Tdm;
        dm->DataModuleCreate();
    }
    ~DemoData() {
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
    DemoData(const DemoData&) = delete;
    DemoData& operator=(const DemoData&) = delete;

    const QString& workDir() const { return workDir_; }
    QString tempPath(const QString& name) const { return dir_.filePath(name); }
    // The server database, empty in local mode.
    const QString& database() const { return database_; }

private:
    QTemporaryDir dir_;
    QString workDir_, previousDir_, database_;
};

} // namespace tv::test
