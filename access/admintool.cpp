#include "access/admintool.h"

#include "platform/widgets/workprogress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tv {

namespace {

constexpr int kToolMs = 300000;

} // namespace

QString AdminTool::program() {
    const QString named = qEnvironmentVariable("TARVOLIN_ADMIN");
    if (!named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath() + "/tarvolin-admin";
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable("tarvolin-admin");
}

QString AdminTool::run(const QStringList& args, const QString& dbPassword,
                       const QString& userPassword) const {
    const QString tool = program();
    if (tool.isEmpty())
        return "o programa tarvolin-admin não foi encontrado.";
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("TARVOLIN_DB_PASSWORD");
    env.remove("TARVOLIN_USER_PASSWORD");
    if (!dbPassword.isEmpty())
        env.insert("TARVOLIN_DB_PASSWORD", dbPassword);
    if (!userPassword.isEmpty())
        env.insert("TARVOLIN_USER_PASSWORD", userPassword);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    BusyCursor busy;
    process.start(tool, args);
    if (!process.waitForFinished(kToolMs)) {
        process.kill();
        process.waitForFinished();
        return "o programa tarvolin-admin não terminou.";
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return said.isEmpty() ? QString("o programa tarvolin-admin falhou (%1).").arg(process.exitCode()) : said;
}

} // namespace tv
