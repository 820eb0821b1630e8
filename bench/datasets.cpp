#include "bench/datasets.h"

#include "tools/datagenerator.h"
#include "tools/maindatabase.h"
#include "tools/workstationsettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <stdexcept>

namespace tv::bench {

namespace {

// Written last, so an interrupted generation is never taken for a finished one.
const QString completeMarker = QStringLiteral("complete");

void generate(const QString& dir, qint64 cheques, qint64 clients) {
    admin::WorkstationSettings settings;
    settings.local = true;
    settings.dataDir = dir;
    admin::MainDatabase main(settings, dir);
    main.create(false);
    Database& db = main.open();
    admin::GenerateRequest request;
    request.cheques = cheques;
    request.clients = clients;
    admin::DataGenerator(db).run(request);
    // Moves the generated rows from the write-ahead log into the database file itself.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

} // namespace

QString ensureDataset(const QString& root, qint64 cheques, qint64 clients) {
    const QString dir =
        QDir(root).absoluteFilePath(QString("cheques-%1-clients-%2").arg(cheques).arg(clients));
    if (QFile::exists(QDir(dir).filePath(completeMarker)))
        return dir;
    QTextStream(stderr) << "Generating " << cheques << " cheques and " << clients << " clients in " << dir
                        << " ...\n";
    QElapsedTimer timer;
    timer.start();
    QDir(dir).removeRecursively();
    generate(dir, cheques, clients);
    QFile marker(QDir(dir).filePath(completeMarker));
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + marker.fileName().toStdString());
    QTextStream(stderr) << "  generated in " << timer.elapsed() / 1000.0 << " s\n";
    return dir;
}

} // namespace tv::bench
