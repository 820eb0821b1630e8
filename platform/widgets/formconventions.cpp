#include "platform/widgets/formconventions.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tv {

namespace {

// Edits, memos, spin boxes and item views paint their contents in the base colour; other
// controls fill their background.
bool paintsOnBase(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

bool takesTabFocus(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !widget->focusProxy() && widget->isEnabled() && widget->isVisibleTo(window);
}

void moveFocus(QWidget* from, bool forward) {
    if (!from) {
        return;
    }
    const QWidget* window = from->window();
    QWidget* candidate = from;
    do {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (takesTabFocus(candidate, window)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (candidate && candidate != from);
}

} // namespace

QColor windowColor() {
    return QColor(Qt::white);
}

QColor inactiveBorderColor() {
    return QColor(0xD4, 0xD0, 0xC8);
}

QColor menuColor() {
    return QColor(0xF0, 0xF0, 0xF0);
}

void setFocusColor(QWidget* widget, bool focused) {
    setBackground(widget, focused ? windowColor() : inactiveBorderColor());
}

void setBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    if (paintsOnBase(widget)) {
        palette.setColor(QPalette::Base, color);
    } else {
        palette.setColor(widget->backgroundRole(), color);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

void focusNext(QWidget* from) {
    moveFocus(from, true);
}

void focusPrevious(QWidget* from) {
    moveFocus(from, false);
}

QLabel* boldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

void beep() {
    QApplication::beep();
}

void forceCase(QLineEdit* edit, LetterCase letterCase) {
    EditValidator::of(edit)->setLetterCase(letterCase);
}

void limitTyping(QLineEdit* edit, int limit) {
    EditValidator::of(edit)->setTypingLimit(limit);
}

int typingLimit(const QLineEdit* edit) {
    const EditValidator* validator = EditValidator::find(edit);
    return validator ? validator->typingLimit() : 0;
}

void makeDateEdit(QLineEdit* edit) {
    // '0' takes an optional digit, so a partial date can be typed; ' ' fills the empty places.
    edit->setInputMask(QStringLiteral("00/00/0000; "));
}

QString maskText(const QLineEdit* edit) {
    return edit->displayText();
}

bool keepMoneyChar(QChar& ch) {
    if (ch == u'.') {
        ch = u',';
    }
    return keepDigitChar(ch) || ch == u',';
}

bool keepDigitChar(QChar ch) {
    return (ch >= u'0' && ch <= u'9') || ch == u'\b';
}

bool isRefusedChar(QChar ch) {
    return ch == u'\r' || ch == u'\x1b' || ch == u'"';
}

} // namespace tv
