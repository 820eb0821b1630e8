// tarvolin-admin: creates and fills Tarvolin's databases, standing in for the business's other
// software, which owns them.

#include "tools/commandline.h"
#include "tools/commands.h"
#include "util/error.h"

#include <QCoreApplication>
#include <QMap>
#include <QTextStream>
#include <functional>

namespace {

// Prints to stderr with the tool's prefix and hands back the status, so callers can return it as
// the exit code.
int report(const QString& message, int status) {
    QTextStream(stderr) << "tarvolin-admin: " << message << Qt::endl;
    return status;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    using Command = std::function<int(const QStringList&)>;
    // Each command's handler receives the arguments that follow the command's name and returns the
    // exit status.
    const QMap<QString, Command> commands{{"settings", tv::admin::settingsCommand},
                                          {"create", tv::admin::createCommand},
                                          {"import-banks", tv::admin::importBanksCommand},
                                          {"import-cities", tv::admin::importCitiesCommand},
                                          {"import-alineas", tv::admin::importReturnReasonsCommand},
                                          {"generate", tv::admin::generateCommand},
                                          {"user", tv::admin::userCommand},
                                          {"demo", tv::admin::demoCommand},
                                          {"upgrade", tv::admin::upgradeCommand},
                                          {"discard", tv::admin::discardCommand},
                                          {"backup", tv::admin::backupCommand},
                                          {"restore", tv::admin::restoreCommand},
                                          {"duplicates", tv::admin::duplicatesCommand}};
    // Drops the program's name. value(0) is empty when no command was given, which falls through
    // to the "no command given" report.
    const QStringList args = app.arguments().mid(1);
    const QString name = args.value(0);
    if (name == "help" || name == "--help" || name == "-h") {
        QTextStream(stdout) << tv::admin::usageText();
        return 0;
    }
    // A missing or unknown command prints the usage text to stderr and exits with status 2.
    if (!commands.contains(name)) {
        QTextStream(stderr) << tv::admin::usageText();
        return report(name.isEmpty() ? "no command given" : QString("unknown command \"%1\"").arg(name), 2);
    }
    // Usage errors exit with 2 and add a pointer to help. The tool's own errors and any other
    // std::exception exit with 1. UsageError is caught first so that it keeps status 2.
    try {
        return commands.value(name)(args.mid(1));
    } catch (const tv::admin::UsageError& e) {
        return report(QString("%1: %2 (see tarvolin-admin help)").arg(name, e.text()), 2);
    } catch (const tv::Error& e) {
        return report(e.text(), 1);
    } catch (const std::exception& e) {
        return report(QString::fromUtf8(e.what()), 1);
    }
}
