#pragma once

#include <QString>
#include <QStringList>

namespace tv::admin {

// Each command takes the arguments after its name and returns the exit status; failures are
// thrown (UsageError, AdminError, DbError, CsvError) and reported by main.
int settingsCommand(const QStringList& args);
int createCommand(const QStringList& args);
int importBanksCommand(const QStringList& args);
int importCitiesCommand(const QStringList& args);
int importReturnReasonsCommand(const QStringList& args);
int generateCommand(const QStringList& args);
int userCommand(const QStringList& args);
int demoCommand(const QStringList& args);
int upgradeCommand(const QStringList& args);
int discardCommand(const QStringList& args);
int backupCommand(const QStringList& args);
int restoreCommand(const QStringList& args);
int duplicatesCommand(const QStringList& args);

QString usageText();

} // namespace tv::admin
