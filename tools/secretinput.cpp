/*
 * Reads a secret from a named environment variable or, when that variable is absent, by prompting
 * on the controlling terminal with echo turned off. EchoOff turns echo off for one scope and
 * restores the saved settings when that scope ends, even if it is left by an exception.
 */
#include "tools/secretinput.h"

#include "tools/adminerror.h"

#include <QProcessEnvironment>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace tv::admin {

namespace {

// Restores the terminal's echo however the reading ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        // If the settings cannot be read or changed, active_ stays false, nothing is restored, and
        // the line is read with echo as it was.
        if (tcgetattr(fd_, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH also discards input typed before the change.
            active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_)
            tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace

QString readSecret(const QString& environmentVariable, const QString& prompt) {
    const auto env = QProcessEnvironment::systemEnvironment();
    // A variable that is set but empty still wins. The terminal is asked only when the variable is
    // absent.
    if (env.contains(environmentVariable))
        return env.value(environmentVariable);

    // /dev/tty is the controlling terminal, so the prompt still works when standard input and
    // output are redirected.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        throw AdminError(
            QString("%1 is not set and there is no terminal to ask for it").arg(environmentVariable));
    std::fputs(prompt.toLocal8Bit().constData(), tty);
    std::fflush(tty);
    QByteArray line;
    {
        EchoOff quiet(fileno(tty));
        // Reading stops at a newline or end of input, and the newline is not kept.
        for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty))
            line.append(char(c));
    }
    // The newline the user typed was not echoed, so one is written to end the prompt's line.
    std::fputc('\n', tty);
    std::fclose(tty);
    // A line ended by a carriage return and newline keeps no carriage return.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

} // namespace tv::admin
