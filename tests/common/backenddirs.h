#pragma once

// For window tests that run each case on both backends: the demo working directory made once on
// SQLite and once on the test PostgreSQL server, and the data module opened on either per case.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "tests/common/backends.h"
#include "tests/common/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

namespace tv::test {

class BackendDirs {
public:
    // Makes both directories (from initTestCase). A missing server does not stop the program: each
    // PostgreSQL case then fails with the reason.
    void make(const QString& pgPrefix) {
        previousDir_ = QDir::currentPath();
        sqliteDir_ = temp_.filePath("sqlite");
        makeDemo(sqliteDir_, false);
        pgDir_ = temp_.filePath("postgres");
        try {
            pgName_ = pgPrefix + "_" + QString::number(QCoreApplication::applicationPid());
            pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
            makeServerDemo(pgDir_, pgName_, false);
        } catch (const std::exception& e) {
            pgError_ = QString::fromUtf8(e.what());
        }
    }
    ~BackendDirs() {
        if (pgName_.isEmpty())
            return;
        try {
            pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
        } catch (const std::exception&) {
            // The server may be gone already; nothing is left to drop then.
        }
    }

    // The data module on the backend's directory, which is the current directory until close();
    // false with the reason when it cannot be opened.
    bool open(Backend backend, QString* why) {
        if (backend == Backend::Server && !pgError_.isEmpty()) {
            *why = pgError_;
            return false;
        }
        QDir::setCurrent(backend == Backend::Server ? pgDir_ : sqliteDir_);
        dm = new Tdm;
        try {
            dm->DataModuleCreate();
        } catch (...) {
            *why = textodoerro();
            return false;
        }
        return true;
    }
    void close() {
        delete dm;
        dm = nullptr;
        QDir::setCurrent(previousDir_);
    }

private:
    QTemporaryDir temp_;
    QString previousDir_, sqliteDir_, pgDir_, pgName_, pgError_;
};

} // namespace tv::test
