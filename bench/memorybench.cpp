/*
 * Measures how much peak memory the open cheque list adds. The program starts this same executable
 * twice as a child, once on the empty data set and once on the full one. Each child opens the
 * list, reads the texts of its first screen, and prints its row count and VmHWM on stdout. The
 * parent parses both reports, checks the row counts, and judges the difference in kilobytes
 * against a fixed number of megabytes.
 */
#include "bench/memorybench.h"

#include "bench/benchconnections.h"
#include "bench/chequelist.h"
#include "bench/measurement.h"
#include "platform/table.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace tv::bench {

namespace {

// This is the pass limit for the full run's peak minus the empty run's peak, in megabytes.
constexpr double maxExtraMegabytes = 100;
constexpr int screenRows = 40;

qint64 peakResidentKilobytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read /proc/self/status");
    // MultilineOption lets ^ match at the start of each line of the status file, so the VmHWM line
    // is found wherever it sits. A missing file or a missing line throws.
    static const QRegularExpression line(R"(^VmHWM:\s+(\d+)\s+kB)", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    if (!m.hasMatch())
        throw std::runtime_error("no VmHWM in /proc/self/status");
    return m.captured(1).toLongLong();
}

struct ChildReport {
    qint64 rows = 0;
    qint64 peakKilobytes = 0;
};

ChildReport runChild(const QString& dataDir) {
    QProcess child;
    // The child's stderr is forwarded to this process so that its messages show. Only stdout is
    // kept, for the report.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--memory-child", dataDir});
    // The wait lasts 600000 ms, which is ten minutes. A timeout, a crash, or a nonzero exit code
    // all throw.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the memory child failed on " + dataDir.toStdString());
    static const QRegularExpression report(R"(rows=(\d+) vmhwm_kb=(\d+))");
    const QRegularExpressionMatch m = report.match(QString::fromUtf8(child.readAllStandardOutput()));
    if (!m.hasMatch())
        throw std::runtime_error("the memory child gave no report");
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong()};
}

QString megabytes(qint64 kilobytes) {
    // Kilobytes are shown as megabytes to one decimal: 1536 kB gives "1.5 MB".
    return QString::number(kilobytes / 1024.0, 'f', 1) + " MB";
}

} // namespace

int runMemoryChild(const QString& dataDir) {
    BenchConnections connections(dataDir);
    Table cheques(connections.db(), "cheque");
    setUpChequeList(cheques);
    cheques.open();
    // Every field of the first min(40, recordCount) rows is turned into text, so the peak includes
    // what showing one screen costs.
    for (int row = 0; row < std::min(screenRows, cheques.recordCount()); ++row)
        for (int f = 0; f < cheques.fieldCount(); ++f)
            cheques.textAt(row, f);
    // The line's format must match the pattern that runChild parses.
    QTextStream(stdout) << "rows=" << cheques.recordCount() << " vmhwm_kb=" << peakResidentKilobytes()
                        << "\n";
    return 0;
}

ReportRow measureListMemory(const QString& size, const QString& emptyDataDir, const QString& fullDataDir) {
    QTextStream(stderr) << "  peak memory of the open cheque list\n";
    const ChildReport empty = runChild(emptyDataDir);
    const ChildReport full = runChild(fullDataDir);
    require(empty.rows == 0, "the empty data set has cheques");
    require(full.rows > 0, "the full data set has no cheques");
    // Each child reports a whole process's peak, so subtracting the empty run's peak leaves what
    // the cheques add. The result may be negative; only a value of zero or more gets the "+" sign.
    const qint64 extra = full.peakKilobytes - empty.peakKilobytes;
    // The row passes when the extra is at most 100 MB: 51200 kB gives 50.0, which passes.
    return {
        size,
        QString("peak memory (VmHWM) holding the list of %1 cheques open, vs an empty list").arg(full.rows),
        megabytes(full.peakKilobytes),
        megabytes(empty.peakKilobytes) + " (empty)",
        (extra >= 0 ? "+" : "") + megabytes(extra),
        "≤ +" + QString::number(maxExtraMegabytes, 'f', 0) + " MB",
        extra / 1024.0 <= maxExtraMegabytes};
}

} // namespace tv::bench
