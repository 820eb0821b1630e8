#include "bench/report.h"

#include "bench/loadbench.h"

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

QString figureTable(const QList<FigureRow>& rows) {
    QStringList lines{"| Engine | Data | What the user waits for | Program | Same SQL | Best-index limit | "
                      "Program / limit | Same SQL / limit |",
                      "|---|---|---|---:|---:|---:|---:|---:|"};
    const auto ms = [](const std::vector<double>& runs) {
        return runs.empty() ? QString("–") : formatMilliseconds(median(runs));
    };
    const auto ratio = [](const std::vector<double>& runs, const std::vector<double>& limit) {
        return runs.empty() || limit.empty() ? QString("–")
                                             : QString::number(median(runs) / median(limit), 'f', 1);
    };
    for (const FigureRow& r : rows) {
        const Figure& f = r.figure;
        lines << QString("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |")
                     .arg(r.engine, r.size, f.what, ms(f.program), ms(f.sameSql), ms(f.limit),
                          ratio(f.program, f.limit), ratio(f.sameSql, f.limit));
    }
    return lines.join('\n') + '\n';
}

QString loadTable(const QString& engine, const QString& size, const LoadResult& load) {
    QStringList lines{
        QString("Load: %1 workstations (processes) on one %2 database of %3 cheques for %4 s; %5 "
                "cheques saved, %6 in the database, %7 distinct movement numbers.\n")
            .arg(load.workstations)
            .arg(engine, size)
            .arg(load.seconds)
            .arg(load.saved)
            .arg(load.stored)
            .arg(load.distinct),
        "| Command | Times run | Median | 95th percentile |", "|---|---:|---:|---:|"};
    for (const LoadCommand& c : load.commands)
        lines << QString("| %1 | %2 | %3 | %4 |")
                     .arg(c.command)
                     .arg(c.count)
                     .arg(formatMilliseconds(c.median), formatMilliseconds(c.percentile95));
    return lines.join('\n') + '\n';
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
