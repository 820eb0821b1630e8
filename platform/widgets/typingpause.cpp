#include "platform/widgets/typingpause.h"

namespace tv {

TypingPause::TypingPause(std::function<void()> action, int pauseMs) : action_(std::move(action)) {
    timer_.setSingleShot(true);
    timer_.setInterval(pauseMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { action_(); });
}

void TypingPause::keyTyped() {
    timer_.start();
}

bool TypingPause::pending() const {
    return timer_.isActive();
}

void TypingPause::runNow() {
    if (!timer_.isActive())
        return;
    timer_.stop();
    action_();
}

void TypingPause::cancel() {
    timer_.stop();
}

} // namespace tv
