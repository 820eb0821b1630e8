#pragma once

#include "bench/report.h"

#include <QString>

namespace tv::bench {

// Peak memory of a process holding the main window's cheque list open: this program run again as a
// child on a data set with no cheques and on the full one, so each figure is a whole process's.
ReportRow measureListMemory(const QString& size, const QString& emptyDataDir, const QString& fullDataDir);

// The child's side: opens the list of the data set, reads its first screen, prints the row count
// and the peak resident memory (VmHWM) in kB. Returns the exit status.
int runMemoryChild(const QString& dataDir);

} // namespace tv::bench
