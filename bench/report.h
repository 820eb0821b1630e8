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
QString formatMilliseconds(double ms);
QString markdownTable(const QList<ReportRow>& rows);

} // namespace tv::bench
