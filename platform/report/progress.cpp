/*
 * Wraps a template's onPage so each finished page updates a WorkProgress window, whose answer can
 * cancel rendering.
 */
#include "platform/report/progress.h"

namespace tv::report {

ReportProgress::ReportProgress(QWidget* parent, int showAfterMs)
    : progress_(QStringLiteral("Preparando o relatório..."), parent, showAfterMs) {}

Template ReportProgress::follow(const Template& report) {
    Template followed = report;
    // An earlier onPage answering false stops before the progress is asked.
    followed.onPage = [this, before = report.onPage](int pagesDone) {
        if (before && !before(pagesDone))
            return false;
        return progress_.advance(QStringLiteral("%1 páginas prontas").arg(pagesDone));
    };
    return followed;
}

} // namespace tv::report
