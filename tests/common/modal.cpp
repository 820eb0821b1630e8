#include "tests/common/modal.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace tv::test {

namespace {

// How long a new modal window may take to get the keyboard before it is acted on anyway.
constexpr int kActivationGraceMs = 1000;
constexpr int kPollMs = 10;

QList<QPointer<QWidget>> visibleModals() {
    QList<QPointer<QWidget>> modals;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isModal() && widget->isVisible()) {
            modals.append(widget);
        }
    }
    return modals;
}

void closeByForce(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->reject();
    } else {
        window->close();
    }
}

// Polls for the next modal window, runs the action on it once, then watches that it closes.
// Lives until its work is done or the test releases the handle; owned by the application.
class ModalWatcher : public QObject {
public:
    ModalWatcher(std::function<void(QWidget*)> action, int timeoutMs, const std::shared_ptr<ModalSeen>& seen)
        : QObject(qApp), action_(std::move(action)), timeoutMs_(timeoutMs), seen_(seen),
          alreadyOpen_(visibleModals()) {
        connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
        timer_.start(kPollMs);
        clock_.start();
    }

private:
    void poll() {
        if (running_) {
            return;
        }
        const std::shared_ptr<ModalSeen> seen = seen_.lock();
        if (!seen) {
            finish();
        } else if (!acted_) {
            lookForModal(*seen);
        } else if (!modal_ || !modal_->isVisible()) {
            finish();
        } else if (clock_.hasExpired(timeoutMs_)) {
            seen->leftOpen = true;
            closeByForce(modal_);
            finish();
        }
    }

    void lookForModal(ModalSeen& seen) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || alreadyOpen_.contains(modal)) {
            if (clock_.hasExpired(timeoutMs_)) {
                finish();
            }
            return;
        }
        if (modal != candidate_) {
            candidate_ = modal;
            shownAt_.start();
        }
        if (!modal->isActiveWindow() && !shownAt_.hasExpired(kActivationGraceMs)) {
            return;
        }
        seen.seen = true;
        seen.title = modal->windowTitle();
        if (const auto* label = modal->findChild<QLabel*>(QStringLiteral("lbalerta"))) {
            seen.text = label->text();
        }
        modal_ = modal;
        acted_ = true;
        running_ = true;
        const QPointer<ModalWatcher> self(this);
        action_(modal);
        if (self) {
            running_ = false;
            clock_.restart();
        }
    }

    void finish() {
        timer_.stop();
        deleteLater();
    }

    std::function<void(QWidget*)> action_;
    int timeoutMs_;
    std::weak_ptr<ModalSeen> seen_;
    QList<QPointer<QWidget>> alreadyOpen_;
    QPointer<QWidget> candidate_;
    QPointer<QWidget> modal_;
    bool acted_ = false;
    bool running_ = false;
    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer shownAt_;
};

QWidget* keyTarget(QWidget* window) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == window || window->isAncestorOf(focused))) {
        return focused;
    }
    focused = window->focusWidget();
    return focused && focused->isVisible() ? focused : window;
}

} // namespace

ModalWatch whenModal(std::function<void(QWidget* modal)> action, int timeoutMs) {
    auto seen = std::make_shared<ModalSeen>();
    new ModalWatcher(std::move(action), timeoutMs, seen);
    return seen;
}

ModalWatch answerNextModal(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    return whenModal([key, modifiers](QWidget* modal) { pressKey(modal, key, modifiers); });
}

ModalWatch answerNextModal(const QString& typed) {
    return whenModal([typed](QWidget* modal) { typeText(modal, typed); });
}

void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(keyTarget(window), key, modifiers);
}

void typeText(QWidget* window, const QString& text) {
    // One character at a time, each to the control focused at that moment.
    const QPointer<QWidget> guard(window);
    for (const QChar ch : text) {
        if (!guard || !guard->isVisible()) {
            return;
        }
        typeInto(keyTarget(window), QString(ch));
    }
}

void typeInto(QWidget* widget, const QString& text) {
    const QPointer<QWidget> guard(widget);
    for (const QChar ch : text) {
        if (!guard) {
            return;
        }
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            // QTest knows only ASCII keys; beyond, the key is named by the upper-case letter, as
            // Qt names Latin-1 keys, and the event carries the character itself.
            const auto key = Qt::Key(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, widget, key, QString(ch), Qt::NoModifier);
            if (guard) {
                QTest::sendKeyEvent(QTest::Release, widget, key, QString(ch), Qt::NoModifier);
            }
        }
    }
}

QWidget* openModal() {
    QCoreApplication::processEvents();
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() ? modal : nullptr;
}

void answerModals(QList<SeenModal>* seen, int count, int key, const QString& typing, const QString& second) {
    seen->resize(count);
    if (count == 0)
        return;
    auto* timer = new QTimer(qApp);
    auto handled = std::make_shared<int>(0);
    auto last = std::make_shared<QPointer<QWidget>>();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last->data() || *handled >= count)
            return;
        if (QApplication::activeWindow() != modal) { // keys go where a user's would: wait for it
            modal->activateWindow();
            return;
        }
        *last = modal;
        SeenModal& s = (*seen)[(*handled)++];
        if (*handled >= count) {
            timer->stop();
            timer->deleteLater();
        }
        s.title = modal->windowTitle();
        if (auto* label = modal->findChild<QLabel*>("lbalerta"))
            s.text = label->text();
        else if (auto* box = qobject_cast<QMessageBox*>(modal))
            s.text = box->text();
        // Keys go to the focused control of the modal window, or to the window itself.
        const auto target = [modal] {
            QWidget* f = modal->focusWidget();
            return f ? f : modal;
        };
        if (!typing.isEmpty()) {
            QTest::keyClicks(target(), typing);
            QTest::keyClick(target(), Qt::Key_Return);
        }
        if (!second.isEmpty())
            QTest::keyClicks(target(), second);
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->accept();
        else
            QTest::keyClick(target(), Qt::Key(key));
    });
    timer->start();
}

} // namespace tv::test
