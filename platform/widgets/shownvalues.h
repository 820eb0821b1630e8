#pragma once

#include <QHash>
#include <QList>
#include <QVariant>

class QWidget;

namespace tv {

// What a form's controls showed when the form read its record: the text of an edit (a date
// edit's blanks included) or of a memo, the state of a check box. A save then writes only what
// the user changed, and leaves what another workstation wrote meanwhile in the other fields.
class ShownValues {
public:
    void take(const QList<QWidget*>& controls);
    void clear() { shown_.clear(); }
    bool isEmpty() const { return shown_.isEmpty(); }
    // Whether the control shows something else now; a control that was not taken counts as changed.
    bool changed(const QWidget* control) const;

private:
    static QVariant shownBy(const QWidget* control);

    QHash<const QWidget*, QVariant> shown_;
};

} // namespace tv
