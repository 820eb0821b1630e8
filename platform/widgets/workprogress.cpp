#include "platform/widgets/workprogress.h"

#include <QApplication>
#include <QProgressDialog>

namespace tv {

namespace {

// How often the windows are let answer while the work goes on: often enough for the cancel button
// to feel immediate, seldom enough to cost the work nothing.
constexpr int kEventsEveryMs = 50;

} // namespace

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

WorkProgress::WorkProgress(QString what, QWidget* parent, int showAfterMs)
    : what_(std::move(what)), parent_(parent), showAfterMs_(showAfterMs) {
    started_.start();
}

WorkProgress::~WorkProgress() {
    delete dialog_;
}

bool WorkProgress::advance(const QString& step) {
    if (cancelled_)
        return false;
    if (!dialog_) {
        if (started_.elapsed() < showAfterMs_)
            return true;
        show();
    }
    dialog_->setLabelText(step.isEmpty() ? what_ : what_ + QStringLiteral("\n") + step);
    if (lastEvents_.elapsed() >= kEventsEveryMs) {
        QApplication::processEvents();
        lastEvents_.restart();
    }
    cancelled_ = dialog_->wasCanceled();
    return !cancelled_;
}

void WorkProgress::show() {
    dialog_ = new QProgressDialog(what_, QStringLiteral("Cancelar"), 0, 0, parent_);
    dialog_->setObjectName(QStringLiteral("progresso"));
    dialog_->setWindowTitle(QStringLiteral("Tarvolin"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->show();
    // The cancel button can be pressed now: the cursor says the work goes on but takes a click.
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    QApplication::processEvents();
    lastEvents_.start();
}

} // namespace tv
