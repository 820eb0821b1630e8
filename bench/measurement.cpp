/*
 * Sums up benchmark runs and times them. median and percentile95 sort their own copy of the
 * millisecond samples. measure and compare call each side once without recording, then take turns
 * recording the sides on every round. Both print the first samples to stderr through runList.
 */
#include "bench/measurement.h"

#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace tv::bench {

namespace {

// The first few runs' milliseconds, for a look at the spread.
QString runList(const std::vector<double>& ms) {
    QStringList parts;
    for (size_t i = 0; i < ms.size() && i < 10; ++i)
        parts << QString::number(ms[i], 'f', 2);
    // At most ten samples are shown, each to two decimals, and " ..." is added when there are
    // more: twelve runs print ten figures, then " ... ms".
    return parts.join(' ') + (ms.size() > 10 ? " ..." : "") + " ms";
}

} // namespace

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    // An odd count takes the middle value, and an even count averages the two middle ones. For
    // example, {4, 1, 3, 2} sorts to 1 2 3 4, mid is 2, and the result is (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double percentile95(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // This is the nearest rank. Twenty samples give ceil(19) = 19, so the result is the 19th
    // smallest. A single sample gives rank 1, which is that sample.
    const size_t rank = size_t(std::ceil(0.95 * double(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

Figure measure(const QString& what, int runs, const TimedRun& program, const TimedRun& sameSql,
               const TimedRun& limit) {
    QTextStream(stderr) << "  " << what << "\n";
    Figure figure{what, {}, {}, {}, {}};
    const std::pair<const TimedRun*, std::vector<double>*> sides[] = {
        {&program, &figure.program}, {&sameSql, &figure.sameSql}, {&limit, &figure.limit}};
    // An empty std::function tests false, so a side that is not measured is neither warmed nor
    // recorded, and its vector stays empty.
    for (const auto& [run, times] : sides)
        if (*run)
            (*run)();
    for (int i = 0; i < runs; ++i)
        for (const auto& [run, times] : sides)
            if (*run)
                times->push_back((*run)());
    QTextStream(stderr) << "    program " << runList(figure.program) << "\n    same SQL "
                        << runList(figure.sameSql) << "\n    limit " << runList(figure.limit) << "\n";
    return figure;
}

double Comparison::oursMedian() const {
    return median(ours);
}
double Comparison::baselineMedian() const {
    return median(baseline);
}

Comparison compare(const QString& measure, double maxRatio, int runs, const TimedRun& ours,
                   const TimedRun& baseline) {
    QTextStream(stderr) << "  " << measure << "\n";
    Comparison result{measure, maxRatio, {}, {}};
    // Both callables are invoked without a check, so unlike in measure neither side may be empty
    // here.
    ours();
    baseline();
    for (int i = 0; i < runs; ++i) {
        result.ours.push_back(ours());
        result.baseline.push_back(baseline());
    }
    QTextStream(stderr) << "    ours " << runList(result.ours) << "\n    SQLite " << runList(result.baseline)
                        << "\n";
    return result;
}

} // namespace tv::bench
