#pragma once

#include <QTimer>
#include <functional>

namespace tv {

// Runs an action once the user stops typing: every key starts the wait again, so a word typed
// quickly runs it once, when the keys pause. A command key runs a pending action at once
// (`runNow`), so that nothing the user does next meets a list the last keys have not reached yet.
class TypingPause {
public:
    static constexpr int kPauseMs = 250;

    explicit TypingPause(std::function<void()> action, int pauseMs = kPauseMs);

    void keyTyped();      // starts the wait again
    bool pending() const; // typed keys wait for their action
    void runNow();        // the pending action, at once; nothing when none is pending
    void cancel();        // forgets the pending action

private:
    QTimer timer_;
    std::function<void()> action_;
};

} // namespace tv
