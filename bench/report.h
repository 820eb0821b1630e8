#pragma once

#include "bench/measurement.h"

#include <QList>
#include <QString>

namespace tv::bench {

// One line of the printed table.
struct ReportRow {
    QString size;
    QString measure;
    QString ours;
    QString baseline;
    QString ratio;
    QString target;
    bool met = false;
};

ReportRow reportRow(const QString& size, const Comparison& comparison);

// A figure of what the user waits for, on one engine and data set.
struct FigureRow {
    QString engine;
    QString size;
    Figure figure;
};
// Program, same SQL and limit side by side, with the ratios to the limit.
QString figureTable(const QList<FigureRow>& rows);

struct LoadResult;
QString loadTable(const QString& engine, const QString& size, const LoadResult& load);
QString formatMilliseconds(double ms);
QString markdownTable(const QList<ReportRow>& rows);

} // namespace tv::bench
