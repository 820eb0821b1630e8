#include "platform/widgets/shownvalues.h"

#include "platform/widgets/formconventions.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace tv {

QVariant ShownValues::shownBy(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return maskText(edit);
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked();
    return QVariant();
}

void ShownValues::take(const QList<QWidget*>& controls) {
    shown_.clear();
    for (const QWidget* control : controls)
        shown_.insert(control, shownBy(control));
}

bool ShownValues::changed(const QWidget* control) const {
    const auto it = shown_.constFind(control);
    return it == shown_.cend() || *it != shownBy(control);
}

} // namespace tv
