#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace tv {

// The busy cursor while it lives, put back however the work ends (an error thrown included).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Work done on the user-interface thread that may take a while (a long report): the busy cursor at
// once and, once the work has taken longer than `showAfterMs`, a window saying what is being done,
// with a button that gives it up. The work calls `advance` as it goes: that keeps the windows
// answering and says whether to go on. Only work that can stop at any step without leaving
// anything half-done takes one.
class WorkProgress {
public:
    static constexpr int kShowAfterMs = 500;

    explicit WorkProgress(QString what, QWidget* parent = nullptr, int showAfterMs = kShowAfterMs);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Where the work stands now (e.g. "12 páginas"); false once the user has given it up.
    bool advance(const QString& step = QString());
    bool cancelled() const { return cancelled_; }

private:
    void show();

    BusyCursor busy_;
    QString what_;
    QPointer<QWidget> parent_;
    int showAfterMs_;
    QElapsedTimer started_;
    QElapsedTimer lastEvents_;
    QProgressDialog* dialog_ = nullptr; // made when the work has lasted long enough
    bool cancelled_ = false;
};

} // namespace tv
