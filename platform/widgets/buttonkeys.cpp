#include "platform/widgets/buttonkeys.h"

#include "platform/widgets/keyrouter.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace tv {

namespace {

// Takes the ESC that reaches the window itself: no control before it wanted the key.
class StrayEscape : public QObject {
public:
    StrayEscape(QWidget* window, std::function<void()> action) : QObject(window), action_(std::move(action)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        event->accept();
        if (action_) {
            const std::function<void()> action = action_; // it may close and delete the window
            action();
        }
        return true;
    }

private:
    std::function<void()> action_;
};

bool isPushOrToolButton(const QAbstractButton* button) {
    return !qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button);
}

} // namespace

void armButtonKeys(QWidget* window, std::function<void()> escape, std::function<void()> strayEscape) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->window() != window || !isPushOrToolButton(button))
            continue;
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
        if (button->focusPolicy() == Qt::NoFocus || KeyRouter::hasKeyDown(button))
            continue;
        KeyRouter::onKeyDown(button, [button, escape](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                key = 0;
                button->click();
            } else if (key == Qt::Key_Escape && escape) {
                key = 0;
                escape();
            }
        });
    }
    new StrayEscape(window, std::move(strayEscape));
}

} // namespace tv
