#pragma once

#include <QString>
#include <QStringList>

namespace tv {

// The admin tool installed beside the program (TARVOLIN_ADMIN names another one), which makes the
// databases. Secrets go to it through its environment only, never its command line.
class AdminTool {
public:
    // Runs the tool; an empty text when it succeeded, else what it said was wrong.
    QString run(const QStringList& args, const QString& dbPassword = QString(),
                const QString& userPassword = QString()) const;
    static QString program();
};

} // namespace tv
