#pragma once

// The box a failed command shows, read and closed as the user closes it: the error box, or the
// system's box that says a connection was lost.
#include "tests/common/modal.h"

#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace tv::test {

// The box's text; the error box is accepted, the system's box given `key`. Another window is
// left alone, and gives an empty text.
inline QString readFailureBox(QWidget* modal, Qt::Key key = Qt::Key_Return) {
    if (auto* error = qobject_cast<QMessageBox*>(modal)) {
        const QString text = error->text();
        error->accept();
        return text;
    }
    if (auto* label = modal->findChild<QLabel*>("lbalerta")) {
        const QString text = label->text();
        pressKey(modal, key);
        return text;
    }
    return QString();
}

} // namespace tv::test
