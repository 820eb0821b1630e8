#pragma once

// For window tests that link the program's windows: the data module and the main window on a
// fresh demo working directory, which is the current directory while the object lives.
#include "app/udm.h"
#include "cheques/uprinc.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace tv::test {

class DemoProgram {
public:
    explicit DemoProgram(bool passwords = false) {
        workDir_ = dir_.filePath("trabalho");
        makeDemo(workDir_, passwords);
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(workDir_);
        frmprinc = new Tfrmprinc;
        dm = new Tdm;
        dm->DataModuleCreate();
    }
    ~DemoProgram() {
        delete frmprinc;
        delete dm;
        QDir::setCurrent(previousDir_);
    }
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    const QString& workDir() const { return workDir_; }
    QString tempPath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString workDir_, previousDir_;
};

} // namespace tv::test
