// Loaded into a started program through Qt's generic plugins (QT_QPA_GENERIC_PLUGINS), it writes
// down every window that the program shows and answers every modal box with ENTER, as the person
// at the counter would. One JSON object a line, in the file named by TARVOLIN_WATCH_LOG:
//   {"event":"shown","class":...,"name":...,"title":...}   a top-level window became visible
//   {"event":"box","class":...,"name":...,"title":...,"text":...}   a modal box was answered
//   {"event":"closed","class":...,"name":...,"title":...}   the watcher closed a window
// With TARVOLIN_WATCH_CLOSE_MS set, a window that stays open that long with no box over it is
// closed through its close box.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

class BoxWatcher : public QObject {
public:
    BoxWatcher(const QString& logFile, int closeAfterMs) : log_(logFile), closeAfterMs_(closeAfterMs) {
        log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        QCoreApplication::instance()->installEventFilter(this);
        connect(&timer_, &QTimer::timeout, this, &BoxWatcher::answerModal);
        timer_.start(20);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                write(widget, "shown");
                if (!widget->isModal()) {
                    window_ = widget;
                    windowShown_.start();
                }
            }
        }
        return false;
    }

private:
    // The modal box on top gets ENTER once it has the keyboard (or after a grace period, since a
    // window manager may never give it); a box that ENTER does not close (the login moves on to
    // its password) gets ESC a second later, as a user who gives up.
    void answerModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            closeIdleWindow();
            return;
        }
        if (modal == answered_) {
            if (!escaped_ && answeredAt_.hasExpired(1000)) {
                escaped_ = true;
                press(modal, Qt::Key_Escape);
            }
            return;
        }
        if (modal != candidate_) {
            candidate_ = modal;
            waited_ = 0;
        }
        if (!modal->isActiveWindow() && ++waited_ < 25) {
            modal->activateWindow();
            return;
        }
        answered_ = modal;
        answeredAt_.start();
        escaped_ = false;
        write(modal, "box", boxText(modal));
        press(modal, Qt::Key_Return);
    }

    static void press(QWidget* modal, Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        if (!target || !(target == modal || modal->isAncestorOf(target)))
            target = modal;
        QTest::keyClick(target, key);
    }

    void closeIdleWindow() {
        if (closeAfterMs_ <= 0 || !window_ || !window_->isVisible() ||
            !windowShown_.hasExpired(closeAfterMs_))
            return;
        write(window_, "closed");
        window_->close();
    }

    static QString boxText(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            return box->text();
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("lbalerta")))
            return label->text();
        return QString();
    }

    void write(QWidget* widget, const char* event, const QString& text = QString()) {
        QJsonObject line{{"event", event},
                         {"class", widget->metaObject()->className()},
                         {"name", widget->objectName()},
                         {"title", widget->windowTitle()}};
        if (!text.isNull())
            line.insert("text", text);
        log_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
    }

    QFile log_;
    int closeAfterMs_;
    QTimer timer_;
    QPointer<QWidget> window_;
    QElapsedTimer windowShown_;
    QPointer<QWidget> answered_;
    QElapsedTimer answeredAt_;
    bool escaped_ = false;
    QPointer<QWidget> candidate_;
    int waited_ = 0;
};

} // namespace

class BoxWatcherPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "boxwatcher.json")
public:
    QObject* create(const QString& key, const QString&) override {
        const QString logFile = qEnvironmentVariable("TARVOLIN_WATCH_LOG");
        if (key.compare("tarvolinboxwatcher", Qt::CaseInsensitive) != 0 || logFile.isEmpty())
            return nullptr;
        return new BoxWatcher(logFile, qEnvironmentVariableIntValue("TARVOLIN_WATCH_CLOSE_MS"));
    }
};

#include "boxwatcher.moc"
