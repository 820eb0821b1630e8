#include "tools/progress.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace tv::admin {

namespace {
constexpr int barWidth = 30;
constexpr qint64 redrawEveryMs = 200;

int percentOf(qint64 done, qint64 total) {
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}
} // namespace

TerminalProgress::TerminalProgress(QString label) : label_(std::move(label)), active_(onTerminal()) {}

TerminalProgress::~TerminalProgress() {
    // Work that stopped half-way leaves its bar as it was and moves the error below it.
    if (drawn_)
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool TerminalProgress::onTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

ProgressReport TerminalProgress::report() {
    return [this](qint64 done, qint64 total) {
        update(done, total);
    };
}

void TerminalProgress::update(qint64 done, qint64 total) {
    if (!active_ || total <= 0)
        return;
    const int percent = percentOf(done, total);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (percent == lastPercent_ || (drawn_ && now - lastDrawMs_ < redrawEveryMs && percent < 100))
        return;
    lastPercent_ = percent;
    lastDrawMs_ = now;
    draw(done, total);
}

void TerminalProgress::finish() {
    if (!active_)
        return;
    if (lastPercent_ != 100)
        draw(1, 1);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    drawn_ = false;
    active_ = false;
}

void TerminalProgress::draw(qint64 done, qint64 total) {
    const int percent = percentOf(done, total);
    const int filled = percent * barWidth / 100;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(barWidth - filled, ' ');
    std::fprintf(stdout, "\r%s [%s] %3d%%", label_.toLocal8Bit().constData(), bar.constData(), percent);
    std::fflush(stdout);
    drawn_ = true;
}

} // namespace tv::admin
