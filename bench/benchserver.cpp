/*
 * Supplies the PostgreSQL server address for a run. If TARVOLIN_PGHOST is set, the address comes
 * from the environment; otherwise scripts/pg.sh, run under bash, starts or resumes a cluster under
 * the data folder. The script writes the port and password to files, which are then read back. The
 * destructor stops only a cluster this object started or resumed.
 */
#include "bench/benchserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <stdexcept>

namespace tv::bench {

namespace {

QString script() {
    return QStringLiteral(TARVOLIN_SOURCE_DIR "/scripts/pg.sh");
}

// Waits up to 180 s. A timeout, a crash or a nonzero exit all throw, and the script's stderr is
// forwarded so its own messages show.
QString runScript(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("bash", QStringList{script()} + arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("scripts/pg.sh " + arguments.join(' ').toStdString() + " failed");
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString readLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace

BenchServer::BenchServer(const QString& dataRoot) {
    // clusterDir_ stays empty on this path, which is how the destructor knows the server is not to
    // be stopped.
    if (!qEnvironmentVariableIsEmpty("TARVOLIN_PGHOST")) {
        address_ = {qEnvironmentVariable("TARVOLIN_PGHOST"), qEnvironmentVariable("TARVOLIN_PGPORT").toInt(),
                    qEnvironmentVariable("TARVOLIN_PGUSER"), qEnvironmentVariable("TARVOLIN_PGPASSWORD")};
        return;
    }
    QDir().mkpath(dataRoot);
    clusterDir_ = QDir(dataRoot).absoluteFilePath("pg");
    // A leftover .port file is taken to mean a cluster from an earlier run, so it is resumed;
    // otherwise any stray folder is removed before a fresh start.
    if (QFile::exists(clusterDir_ + ".port")) {
        runScript({"resume", clusterDir_});
    } else {
        QDir(clusterDir_).removeRecursively();
        runScript({"start", clusterDir_});
    }
    address_ = {"127.0.0.1", readLine(clusterDir_ + ".port").toInt(), "tarvolin",
                readLine(clusterDir_ + ".pw")};
    QTextStream(stderr) << "PostgreSQL server on port " << address_.port << " (" << clusterDir_ << ")\n";
}

BenchServer::~BenchServer() {
    if (clusterDir_.isEmpty())
        return;
    // A destructor must not throw, so a failed stop is only printed.
    try {
        runScript({"stop", clusterDir_});
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
    }
}

} // namespace tv::bench
