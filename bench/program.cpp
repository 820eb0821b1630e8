#include "bench/program.h"

#include "app/udm.h"
#include "bench/measurement.h"
#include "cheques/uprinc.h"
#include "ui_uprinc.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <stdexcept>

namespace tv::bench {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void pressKey(QWidget* widget, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

Program::Program(const admin::WorkstationSettings& settings) {
    if (!workDir_.isValid())
        throw std::runtime_error("cannot make a working directory");
    admin::WorkstationSettings s = settings;
    s.askPasswords = false;
    admin::SettingsDatabase(workDir_.path()).write(s, false);
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_.path()); // the data module takes the current directory
    frmprinc = new Tfrmprinc(login_);
}

Program::~Program() {
    stop();
}

void Program::start(const std::function<void(Database&)>& beforeOpen) {
    dm = new Tdm;
    if (beforeOpen)
        beforeOpen(dm->dbdados);
    dm->DataModuleCreate();
    frmprinc->show();
    frmprinc->FormActivate(); // the first activation logs in and fills the list
    settle();
    require(login_.entrou && login_.quem != 0, "the main window did not log in");
    require(dm->tblcheque->isOpen() && dm->tblcheque->indexName() == "vencimento",
            "the main window does not list the cheques in due-date order");
}

QTableView& Program::grid() const {
    return *frmprinc->ui()->DBGridficha;
}

void Program::stop() {
    delete frmprinc;
    delete dm;
    dm = nullptr;
    settle();
    if (!previousDir_.isEmpty())
        QDir::setCurrent(previousDir_);
}

} // namespace tv::bench
