#include "bench/program.h"

#include "access/ualerta.h"
#include "app/udm.h"
#include "bench/measurement.h"
#include "cheques/uprinc.h"
#include "ui_uprinc.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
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

namespace {

// A box the program opens over its windows waits for a key that nobody off screen presses: the
// watch closes each one as it opens and keeps its text, so that the bench stops with it instead of
// waiting for ever.
class BoxWatch {
public:
    BoxWatch();
    ~BoxWatch();
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    // Throws naming `when` and the texts of the boxes closed since the last call, if any.
    void requireNone(const QString& when);

private:
    void closeOpenBox();

    std::unique_ptr<QTimer> timer_;
    QStringList seen_;
};

// How often the watch looks for a box: a box opens its own event loop, where the timer fires.
constexpr int kBoxLookMs = 100;

QString boxText(QWidget* box) {
    if (auto* alert = qobject_cast<Tfrmalerta*>(box))
        return alert->lbalerta->text();
    if (auto* message = qobject_cast<QMessageBox*>(box))
        return message->text();
    return box->windowTitle();
}

BoxWatch::BoxWatch() : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { closeOpenBox(); });
    timer_->start(kBoxLookMs);
}

BoxWatch::~BoxWatch() = default;

void BoxWatch::closeOpenBox() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box)
        return;
    seen_ << boxText(box);
    if (auto* dialog = qobject_cast<QDialog*>(box))
        dialog->reject();
    else
        box->close();
}

void BoxWatch::requireNone(const QString& when) {
    if (seen_.isEmpty())
        return;
    const QString texts = seen_.join("\n");
    seen_.clear();
    throw std::runtime_error(
        QString("the program stopped at a box %1 (closed by the bench): %2").arg(when, texts).toStdString());
}

} // namespace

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
    BoxWatch boxes;
    dm = new Tdm;
    if (beforeOpen)
        beforeOpen(dm->dbdados);
    dm->DataModuleCreate();
    frmprinc->show();
    frmprinc->FormActivate(); // the first activation logs in and fills the list
    settle();
    boxes.requireNone("at its start");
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
