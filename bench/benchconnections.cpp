#include "bench/benchconnections.h"

#include "bench/measurement.h"

#include <QDir>
#include <stdexcept>

namespace tv::bench {

namespace {
// The connection settings that change speed or durability; the baseline runs with the platform's.
const char* const copiedPragmas[] = {"journal_mode", "synchronous", "cache_size", "mmap_size", "temp_store"};
} // namespace

QString BenchConnections::mainFile(const QString& dataDir) {
    return QDir(dataDir).filePath("banco.db");
}

BenchConnections::BenchConnections(const QString& dataDir)
    : session_("bench"), db_(session_, "banco"), raw_(mainFile(dataDir)) {
    session_.type = SessionType::Local;
    session_.privateDir = QDir::tempPath();
    session_.open();
    db_.directory = dataDir;
    db_.open();

    copyConnectionSettings(db_, raw_);
}

void copyConnectionSettings(Database& db, RawConnection& raw) {
    for (const char* pragma : copiedPragmas) {
        const QString ours = db.selectValue(QString("PRAGMA %1").arg(pragma)).toString();
        raw.exec(QString("PRAGMA %1=%2").arg(pragma, ours).toUtf8().constData());
        const QByteArray read = QByteArray("PRAGMA ") + pragma;
        requireEqual(ours.toStdString(), raw.selectText(read.constData()), QString("setting %1").arg(pragma));
    }
}

} // namespace tv::bench
