#pragma once

#include "platform/widgets/editvalidator.h"

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace tv {

// The colours of an edit: the window colour while it holds the focus, a light grey (the system's
// inactive-border colour) while it rests; the client edit form first shows its edits in the menu
// colour.
QColor windowColor();
QColor inactiveBorderColor();
QColor menuColor();
void setFocusColor(QWidget* widget, bool focused);
void setBackground(QWidget* widget, const QColor& color);

// Moves the focus to the next or previous control of the window in tab order, wrapping around at
// the ends and skipping controls that cannot take the focus.
void focusNext(QWidget* from);
void focusPrevious(QWidget* from);

// A label of plain text in bold: a window's total or the record it is about.
QLabel* boldLabel(QWidget* parent);

// The system's default beep.
void beep();

// Letter case (LetterCase) forced on what is typed (and pasted) into an edit, accented letters
// included; text set by code is converted too. It takes the edit's validator slot, which it shares
// with the typing limit.
void forceCase(QLineEdit* edit, LetterCase letterCase);

// The most characters the user may type into an edit, instead of QLineEdit::setMaxLength, which
// also cuts a text set by code: a stored text longer than the box must come back whole. A change
// by the user (typing, pasting, dropping) may not make the text longer than max(limit, its length
// before the change): a paste keeps the characters that fit, a key typed into a full edit does
// nothing, and a longer text set by code is shown and kept whole. Shares the validator slot with
// forceCase; a date edit keeps its mask and needs no limit.
void limitTyping(QLineEdit* edit, int limit);
int typingLimit(const QLineEdit* edit); // 0: none

// A date edit with the mask "99/99/9999": partial dates can be typed, and its text (read with
// maskText, never text(), which drops the blanks) is "  /  /    " when empty. Typing overwrites;
// setText("01/01/1800") or setText("  /  /    ") sets it.
void makeDateEdit(QLineEdit* edit);
QString maskText(const QLineEdit* edit);

// Character filters for edits that take only some characters (return true when kept; a money
// edit turns a period into a comma).
bool keepMoneyChar(QChar& ch); // digits, comma, backspace; '.' becomes ','
bool keepDigitChar(QChar ch);  // digits, backspace
bool isRefusedChar(QChar ch);  // ENTER, ESC and the double quote, refused by ordinary edits

} // namespace tv
