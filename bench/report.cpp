#include "bench/report.h"

#include <QStringList>

namespace tv::bench {

QString formatMilliseconds(double ms) {
    if (ms >= 100)
        return QString::number(ms, 'f', 0) + " ms";
    if (ms >= 1)
        return QString::number(ms, 'f', 2) + " ms";
    return QString::number(ms * 1000, 'f', 1) + " µs";
}

ReportRow reportRow(const QString& size, const Comparison& c) {
    return {size,
            c.measure,
            formatMilliseconds(c.oursMedian()),
            formatMilliseconds(c.baselineMedian()),
            QString::number(c.ratio(), 'f', 2),
            "≤ " + QString::number(c.maxRatio, 'f', 1),
            c.met()};
}

QString markdownTable(const QList<ReportRow>& rows) {
    QStringList lines{
        "| Data | Measure | Tarvolin (median) | SQLite C API (median) | Ratio | Target | Result |",
        "|---|---|---:|---:|---:|---:|---|"};
    for (const ReportRow& r : rows)
        lines << QString("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |")
                     .arg(r.size, r.measure, r.ours, r.baseline, r.ratio, r.target, r.met ? "ok" : "OVER");
    return lines.join('\n') + '\n';
}

} // namespace tv::bench
