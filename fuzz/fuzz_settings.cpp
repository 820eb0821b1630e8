// Feeds arbitrary bytes as the settings database `dblocal.db` of a working directory to the code
// that reads it: the data module's start (Tdm::DataModuleCreate, without a window), the password
// switch of `configs` as the first activation reads it, the preview flag as the reports read it and
// the client document fetch, which follows `dados`, `hostserver` and `php_pasta`. A damaged or
// hostile file may make the start fail, but only with the program's own errors (DbError,
// ConversionError), and the only files it may add to the working directory are the program's own
// (the databases' journals, the copy of the client document in the private directory).
//
// The working directory holds a main database in `dados`, so local settings get as far as the
// schema check, and a client document. Server settings make the program connect where they say:
// the target refuses to run unless the network is cut off (scripts/fuzz.sh runs it under
// `unshare -n`), so no address a mutation makes up is ever reached.

#include "app/documentos.h"
#include "app/udm.h"
#include "platform/dberror.h"
#include "tools/maindatabase.h"
#include "tools/workstationsettings.h"
#include "util/ufuncoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkInterface>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir* workDir = nullptr;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::abort();
}

// True when no interface but a loopback one is up.
bool networkIsCutOff() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

QSet<QString> filesUnder(const QString& dir) {
    QSet<QString> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next());
    return files;
}

// Every step that reads the settings, each stopped only by the program's own errors.
template <typename Step> void step(Step run) {
    try {
        run();
    } catch (const tv::DbError&) {
    } catch (const tv::ConversionError&) {
    }
}

void readSettings() {
    Tdm module;
    dm = &module;
    step([] { dm->DataModuleCreate(); });
    step([] {
        tv::Table& configs = *dm->tblconfigsenhas;
        configs.open();
        configs.setView("", "", false);
        if (configs.locate("programa", "CHEQUES"))
            textobool(configs.field("senha").text());
    });
    step([] {
        dm->qrpath.close();
        dm->qrpath.open();
        textobool(dm->qrpath.text("preview"));
    });
    step([] {
        if (dm->tblpath->isOpen() && !dm->tblpath->isEmpty())
            trazdocumento(nomedocumento("1"), kPastaDocumentos);
    });
    dm = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    if (!networkIsCutOff()) {
        std::fprintf(stderr, "fuzz_settings connects where the settings say: run it without a network, "
                             "as scripts/fuzz.sh does (unshare -n)\n");
        std::exit(2);
    }
    workDir = new QTemporaryDir(QDir::temp().filePath("tarvolin-fuzz-settings-XXXXXX"));
    if (!workDir->isValid())
        fail("cannot make a working directory");
    QDir::setCurrent(workDir->path());
    tv::admin::WorkstationSettings settings;
    settings.dataDir = workDir->filePath("dados");
    QDir().mkpath(settings.dataDir + "/documentos");
    try {
        tv::admin::MainDatabase(settings, workDir->path()).create(false);
    } catch (const std::exception& e) {
        fail(QString("cannot make the main database: %1").arg(e.what()));
    }
    QFile document(workDir->filePath("dados/documentos/obscli_1.txt"));
    if (!document.open(QIODevice::WriteOnly) || document.write("Cliente antigo\r\n") < 0)
        fail("cannot write the client document");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString settingsFile = workDir->filePath("dblocal.db");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(settingsFile + suffix);
    QDir(workDir->filePath("temp")).removeRecursively();
    {
        QFile file(settingsFile);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != qint64(size))
            fail("cannot write the settings file");
    }
    const QSet<QString> before = filesUnder(workDir->path());
    readSettings();
    // What the start may add: the settings file's journal, the main database's, the private
    // directory and the copy of the client document in it.
    for (const QString& file : filesUnder(workDir->path()) - before) {
        const QString relative = QDir(workDir->path()).relativeFilePath(file);
        if (!relative.startsWith("dblocal.db-") && !relative.startsWith("dados/banco.db-") &&
            relative != QLatin1String("temp/obscli_1.txt"))
            fail("the start wrote " + relative);
    }
    return 0;
}
