#pragma once

#include <QColor>
#include <QString>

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

// The system's default beep.
void beep();

// Letter case forced on what is typed (and pasted) into an edit, accented letters included; text
// set by code is converted too. It takes the edit's validator slot.
enum class LetterCase { Upper, Lower };
void forceCase(QLineEdit* edit, LetterCase letterCase);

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
