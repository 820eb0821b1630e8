#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <functional>
#include <memory>

class QWidget;

namespace tv::test {

// What a watcher saw of the modal window it acted on.
struct ModalSeen {
    bool seen = false;     // a modal window appeared and the action ran on it
    QString title;         // its window title
    QString text;          // the text of its label "lbalerta" (the message box), else empty
    bool leftOpen = false; // it was still open when the watcher gave up, and was closed by force
};

// A watcher's findings, filled in while the modal window runs. The watcher stops when the last
// copy of its handle is released, so keep the handle until the window has been answered.
using ModalWatch = std::shared_ptr<const ModalSeen>;

// Runs `action` once on the next modal window to show (none of those open when armed), as soon as
// it has the keyboard. If it is still open `timeoutMs` after the action, it is closed (rejected)
// and reported as left open, so that a broken test fails instead of hanging. When no modal window
// shows within `timeoutMs`, the watcher gives up and `seen` stays false.
[[nodiscard]] ModalWatch whenModal(std::function<void(QWidget* modal)> action, int timeoutMs = 10000);

// Answers the next modal window with one key, or by typing characters, on its focused control.
[[nodiscard]] ModalWatch answerNextModal(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
[[nodiscard]] ModalWatch answerNextModal(const QString& typed);

// Presses a key, or types characters, on the focused control of a window (the window itself when
// none of its controls has the focus); typing stops if the window closes.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeText(QWidget* window, const QString& text);

// Types text into a widget key by key, as QTest::keyClicks does, but accented letters too
// ("JOÃO", "AÇÃO"); '\b' presses BACKSPACE.
void typeInto(QWidget* widget, const QString& text);

// What a modal window showed: its title and the message box's text.
struct SeenModal {
    QString title;
    QString text;
};

// Answers the next `count` modal windows, one after the other as they open, with a key (after
// typing `typing` and ENTER, then `second`), remembering each one's title and message. Boxes
// opened from inside a handler run their own event loop, where the timer fires. An error box
// (QMessageBox) is accepted instead of given the key.
void answerModals(QList<SeenModal>* seen, int count, int key, const QString& typing = QString(),
                  const QString& second = QString());

// The modal window open now, after pending events have run; nullptr when none is.
QWidget* openModal();

} // namespace tv::test
