#pragma once

#include "access/usenha.h"
#include "tools/workstationsettings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QTableView;
class QTimer;
class QWidget;

namespace tv {
class Database;
}

namespace tv::bench {

// A box the program opens over its windows waits for a key that nobody off screen presses: the
// watch closes each one as it opens and keeps its text, so that the bench stops with it instead of
// waiting for ever.
class BoxWatch {
public:
    BoxWatch();
    ~BoxWatch();
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    // Throws naming `when` and the texts of the boxes closed since the last call, if any.
    void requireNone(const QString& when);

private:
    void closeOpenBox();

    std::unique_ptr<QTimer> timer_;
    QStringList seen_;
};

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
    // Throws with the text of any box the program opened since the last call.
    void requireNoBox(const QString& when) { boxes_.requireNone(when); }

private:
    void stop();

    BoxWatch boxes_;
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
