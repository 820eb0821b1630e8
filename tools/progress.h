#pragma once

#include <QString>
#include <functional>

namespace tv::admin {

// Told how far a long piece of work has come: `done` of `total` steps (rows, pages, items).
using ProgressReport = std::function<void(qint64 done, qint64 total)>;

// A progress bar on the terminal: one line redrawn in place on stdout, "Backing up [#####   ]  45%".
// Nothing at all is written when stdout is not a terminal (a script's log, a pipe), so the output
// that scripts read stays what it was. The line is redrawn at most a few times a second.
class TerminalProgress {
public:
    explicit TerminalProgress(QString label);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The report to hand to the work.
    ProgressReport report();
    void update(qint64 done, qint64 total);
    // Draws the full bar and ends its line; the next output starts on a line of its own.
    void finish();

    // Whether a bar would be drawn: stdout is a terminal.
    static bool onTerminal();

private:
    void draw(qint64 done, qint64 total);

    QString label_;
    bool active_;
    bool drawn_ = false;
    int lastPercent_ = -1;
    qint64 lastDrawMs_ = 0;
};

} // namespace tv::admin
