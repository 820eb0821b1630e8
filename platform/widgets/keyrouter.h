#pragma once

#include <QChar>
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace tv {

// Delivers a widget's key events to its handlers in two steps, as the windows' key tables are
// written: key down gets the key code (setting it to 0 swallows the key), then key press gets
// the character the key types, if any (a handler may change it; setting it to QChar() swallows
// it). ENTER types '\r', ESC '\x1b', BACKSPACE '\b', CTRL+P '\x10' and so on; function keys, arrows,
// DEL and ALT combinations type nothing. A changed character reaches the widget as a key typing it
// (without passing the handlers again). TAB and SHIFT+TAB are left to Qt's focus movement, and
// the handlers come before the window's shortcuts, except the ALT mnemonics of buttons.
// The character goes to the widget that got the key down, even if that handler moved the focus.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    using KeyDown = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;
    using KeyPress = std::function<void(QChar& ch)>;

    // Several widgets may share one handler; a widget has at most one of each kind.
    static void onKeyDown(QWidget* widget, KeyDown handler);
    static void onKeyPress(QWidget* widget, KeyPress handler);
    static bool hasKeyDown(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyRouter(QWidget* widget);
    static KeyRouter* routerFor(QWidget* widget);

    bool claimShortcut(QKeyEvent* event);
    bool route(QWidget* widget, QKeyEvent* event);
    void deliverChanged(QWidget* widget, QChar ch, bool autoRepeat);

    KeyDown keyDown_;
    KeyPress keyPress_;
    const QEvent* replacement_ = nullptr;
};

} // namespace tv
