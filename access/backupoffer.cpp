#include "access/backupoffer.h"

#include "access/admintool.h"
#include "access/ualerta.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <csignal>
#include <unistd.h>

namespace tv {

namespace {

const QString kPattern = QStringLiteral("tarvolin-*.copia");

} // namespace

QString BackupSettings::filePath(const QString& workDir) {
    return QDir(workDir).filePath("copia.ini");
}

BackupSettings BackupSettings::read(const QString& workDir) {
    BackupSettings s;
    if (!QFile::exists(filePath(workDir)))
        return s;
    const QSettings ini(filePath(workDir), QSettings::IniFormat);
    s.offer = ini.value("copia/oferecer", false).toBool();
    s.folder = ini.value("copia/pasta").toString();
    s.keep = qMax(1, ini.value("copia/manter", 7).toInt());
    s.last = QDateTime::fromString(ini.value("copia/ultima").toString(), Qt::ISODate);
    return s;
}

void BackupSettings::write(const QString& workDir) const {
    QSettings ini(filePath(workDir), QSettings::IniFormat);
    ini.setValue("copia/oferecer", offer);
    ini.setValue("copia/pasta", folder);
    ini.setValue("copia/manter", keep);
    ini.setValue("copia/ultima", last.isValid() ? last.toString(Qt::ISODate) : QString());
    ini.sync();
}

QString BackupOffer::fileName(const QDateTime& when) {
    return "tarvolin-" + when.toString("yyyyMMdd-HHmmss") + ".copia";
}

bool BackupOffer::offerOnClose(const QDateTime& now) {
    BackupSettings s = BackupSettings::read(workDir_);
    if (!s.offer || (s.last.isValid() && s.last.secsTo(now) < kAgeSecs))
        return false;
    if (!mostraalerta("A última cópia de segurança tem mais de um dia. Fazer uma agora?", 1))
        return false;
    if (s.folder.isEmpty() || !QDir(s.folder).exists()) {
        s.folder =
            QFileDialog::getExistingDirectory(nullptr, "Pasta das cópias de segurança", QDir::homePath());
        if (s.folder.isEmpty())
            return false;
    }
    const QString file = QDir(s.folder).filePath(fileName(now));
    if (!makeCopy(file))
        return false;
    s.last = now;
    s.write(workDir_);
    dropOldCopies(s);
    return true;
}

bool BackupOffer::makeCopy(const QString& file) {
    QProcess process;
    // In a group of its own, so that a cancel stops the tool and the dump it runs.
    process.setChildProcessModifier([] { setpgid(0, 0); });
    process.setStandardInputFile(QProcess::nullDevice());
    QProgressDialog progress("Fazendo a cópia de segurança...", "Cancelar", 0, 0);
    progress.setWindowTitle("Tarvolin");
    progress.setMinimumDuration(500);
    progress.setWindowModality(Qt::ApplicationModal);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
    });
    process.start(AdminTool::program(), {"backup", workDir_, file});
    if (process.waitForStarted())
        loop.exec();
    process.waitForFinished();
    progress.reset();
    QApplication::restoreOverrideCursor();
    if (!cancelled && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    QFile::remove(file);
    if (!cancelled) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        mostraalerta("A cópia de segurança falhou: " + (said.isEmpty() ? process.errorString() : said), 0);
    }
    return false;
}

void BackupOffer::dropOldCopies(const BackupSettings& s) const {
    const QStringList copies = QDir(s.folder).entryList({kPattern}, QDir::Files, QDir::Name | QDir::Reversed);
    for (qsizetype i = s.keep; i < copies.size(); ++i)
        QFile::remove(QDir(s.folder).filePath(copies.at(i)));
}

} // namespace tv
