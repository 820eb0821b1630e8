#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tv::bench {

// Measures the part of a run that matters; the rest of the run (setting up, checking) is not timed.
class Stopwatch {
public:
    void start() { begin_ = Clock::now(); }
    // Milliseconds since start().
    double stop() const { return std::chrono::duration<double, std::milli>(Clock::now() - begin_).count(); }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point begin_;
};

// One run of one side of a comparison; it times its own work and returns the milliseconds.
using TimedRun = std::function<double()>;

// The figures of one piece of work done through the platform and through SQLite's C interface.
struct Comparison {
    QString measure;
    double maxRatio = 0;          // the target: our median may be at most this many times the baseline's
    std::vector<double> ours;     // milliseconds of each run
    std::vector<double> baseline; // milliseconds of each run

    double oursMedian() const;
    double baselineMedian() const;
    double ratio() const { return oursMedian() / baselineMedian(); }
    bool met() const { return ratio() <= maxRatio; }
};

double median(std::vector<double> values);
// The value below which 95 % of the values lie.
double percentile95(std::vector<double> values);

// What the user waits for, timed three ways in the same run: the program doing it, the same
// statements run by the engine's own C interface, and the best-index limit (the same visible result
// from a copy of the database with the indexes an expert would add, through the C interface).
struct Figure {
    QString what;
    std::vector<double> program, sameSql, limit; // milliseconds of each run
    QString note;                                // what the sides' results were checked to share
};

// Runs the three sides once unrecorded, then `runs` times each in turn, so that a change of the
// machine's load falls on all of them alike. A side may be empty (not measured).
Figure measure(const QString& what, int runs, const TimedRun& program, const TimedRun& sameSql,
               const TimedRun& limit);

// Runs both sides once unrecorded (warming the caches of both), then `runs` times each, alternating
// so that a change of the machine's load falls on both alike.
Comparison compare(const QString& measure, double maxRatio, int runs, const TimedRun& ours,
                   const TimedRun& baseline);

// A failed check of the results: the two sides did not do the same work.
class CheckFailed : public std::runtime_error {
public:
    explicit CheckFailed(const QString& what) : std::runtime_error(what.toStdString()) {}
};

template <typename T> void requireEqual(const T& ours, const T& baseline, const QString& what) {
    if (!(ours == baseline))
        throw CheckFailed(QString("%1: ours and the baseline differ").arg(what));
}

inline void require(bool condition, const QString& what) {
    if (!condition)
        throw CheckFailed(what);
}

} // namespace tv::bench
