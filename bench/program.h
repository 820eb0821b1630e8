#pragma once

#include "access/usenha.h"
#include "tools/workstationsettings.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>

class QTableView;
class QWidget;

namespace tv {
class Database;
}

namespace tv::bench {

// The program on a working directory of its own whose settings name a data set and ask no
// password, drawn off screen. start() builds the data module and the main window and activates it:
// the login, the company record and the list of every cheque with its total, as a start does. A
// box shown on the way (the copies of a cheque the database holds, a failed step) fails the start
// with its text.
class Program {
public:
    explicit Program(const admin::WorkstationSettings& settings);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // `beforeOpen` runs once the data module exists, before it opens anything.
    void start(const std::function<void(Database&)>& beforeOpen = {});
    QTableView& grid() const;

private:
    void stop();

    QTemporaryDir workDir_;
    QString previousDir_;
    Login login_;
};

// Delivers what the program has queued (layouts, repaints, deferred deletes), as its event loop
// does between two of the user's actions.
void settle();

// A key pressed and let go on a widget, with the text it types (none for a function key).
void pressKey(QWidget* widget, int key, const QString& text = QString());

} // namespace tv::bench
