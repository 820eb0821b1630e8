#pragma once

#include "platform/report/report.h"
#include "platform/widgets/workprogress.h"

class QWidget;

namespace tv::report {

// A report being laid out, with the busy cursor from the start and, once that takes longer than
// `showAfterMs`, a window counting its pages from which the user can give the report up (rendering
// then throws Cancelled). Lives while the report is painted.
class ReportProgress {
public:
    explicit ReportProgress(QWidget* parent, int showAfterMs = WorkProgress::kShowAfterMs);

    // The report with each page told to this progress; a page progress it had still hears them.
    // The copy must not outlive this object.
    Template follow(const Template& report);

private:
    WorkProgress progress_;
};

} // namespace tv::report
