#include "platform/widgets/keyrouter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tv {

namespace {

constexpr QChar kEnterChar(u'\r');
constexpr QChar kEscapeChar(u'\x1b');
constexpr QChar kBackspaceChar(u'\b');

// The character a key types, as the windows' key tables see it: ENTER, ESC and BACKSPACE type
// their control characters whatever the platform reports, CTRL with a letter types 1 to 26, and
// keys that type nothing (function keys, arrows, DEL, ALT combinations) give QChar().
QChar typedChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnterChar;
    case Qt::Key_Escape:
        return kEscapeChar;
    case Qt::Key_Backspace:
        return kBackspaceChar;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    if (modifiers & Qt::ControlModifier) {
        const int key = event->key();
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return QChar(char16_t(key - Qt::Key_A + 1));
        }
        return {};
    }
    const QString text = event->text();
    if (text.size() != 1 || text.at(0) < QChar(u' ') || text.at(0) == QChar(u'\x7f')) {
        return {};
    }
    return text.at(0);
}

// A key event that types `ch`, standing in for the one a key-press handler changed.
QKeyEvent typingEvent(QChar ch, bool autoRepeat) {
    const char16_t code = ch.unicode();
    if (ch == kEnterChar) {
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(ch), autoRepeat);
    }
    if (ch == kEscapeChar) {
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(ch), autoRepeat);
    }
    if (ch == kBackspaceChar) {
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(ch), autoRepeat);
    }
    if (code >= 1 && code <= 26) {
        return QKeyEvent(QEvent::KeyPress, Qt::Key_A + code - 1, Qt::ControlModifier, QString(ch),
                         autoRepeat);
    }
    // Qt names letter keys by their upper-case code.
    return QKeyEvent(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch), autoRepeat);
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

KeyRouter::KeyRouter(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
}

KeyRouter* KeyRouter::routerFor(QWidget* widget) {
    Q_ASSERT(widget);
    auto* router = widget->findChild<KeyRouter*>(QString(), Qt::FindDirectChildrenOnly);
    return router ? router : new KeyRouter(widget);
}

void KeyRouter::onKeyDown(QWidget* widget, KeyDown handler) {
    routerFor(widget)->keyDown_ = std::move(handler);
}

void KeyRouter::onKeyPress(QWidget* widget, KeyPress handler) {
    routerFor(widget)->keyPress_ = std::move(handler);
}

bool KeyRouter::hasKeyDown(const QWidget* widget) {
    const auto* router = widget->findChild<KeyRouter*>(QString(), Qt::FindDirectChildrenOnly);
    return router && router->keyDown_;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent() || event == replacement_) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        return claimShortcut(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::KeyPress) {
        return route(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool KeyRouter::claimShortcut(QKeyEvent* event) {
    // The handlers come before the window's shortcuts, except ALT combinations, which stay the
    // buttons' mnemonics. TAB is left to Qt's focus movement.
    const int key = event->key();
    if ((event->modifiers() & Qt::AltModifier) || isModifierKey(key) || key == Qt::Key_Tab ||
        key == Qt::Key_Backtab) {
        return false;
    }
    event->accept();
    return true;
}

bool KeyRouter::route(QWidget* widget, QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        return false;
    }
    // A handler may close the window, delete the widget (and so this router) or replace the
    // handlers: each one runs from a copy, and nothing is touched once the widget is gone.
    const QPointer<QWidget> target(widget);
    if (keyDown_) {
        const KeyDown handler = keyDown_;
        int key = event->key();
        handler(key, event->modifiers());
        if (!target || key == 0) {
            event->accept();
            return true;
        }
    }
    const QChar typed = typedChar(event);
    if (typed.isNull() || !keyPress_) {
        return false;
    }
    const KeyPress handler = keyPress_;
    QChar ch = typed;
    handler(ch);
    if (!target || ch.isNull()) {
        event->accept();
        return true;
    }
    if (ch == typed) {
        return false;
    }
    deliverChanged(target, ch, event->isAutoRepeat());
    event->accept();
    return true;
}

void KeyRouter::deliverChanged(QWidget* widget, QChar ch, bool autoRepeat) {
    QKeyEvent changed = typingEvent(ch, autoRepeat);
    const QPointer<KeyRouter> self(this);
    replacement_ = &changed;
    QCoreApplication::sendEvent(widget, &changed);
    if (self) {
        replacement_ = nullptr;
    }
}

} // namespace tv
