#pragma once

#include "platform/report/report.h"

#include <QString>

// Printing a report straight to the machine's default printer, as a shop does when it does not
// want to see the pages first.
namespace tv::report {

// Why this machine cannot take a print job: no printer installed, or none chosen as the
// default. Empty when the default printer is there.
QString missingPrinter();

// Prints one copy on the default printer without asking anything. Throws ReportError when there
// is no default printer or it refuses the job.
void printOnDefaultPrinter(const Template& report, const QString& jobName);

} // namespace tv::report
