#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace tv {

// A captioned group of radio items of which one or none is selected (itemIndex -1), laid out in
// a number of columns, filled top to bottom. Selecting an item with the mouse, the arrow keys or by
// code emits clicked(index). Only the selected item (the first while none is) takes the TAB focus,
// so the group is one stop in the tab order, where the group itself stands (setTabOrder and a .ui
// file's tab stops may name the group; setFocus on it focuses that item).
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    void setItems(const QStringList& items);
    int itemIndex() const { return index_; }
    // Selects an item (-1: none; out-of-range indexes are clamped); emits clicked when the
    // selection changes. Setting the items keeps the index, clamped to the new count.
    void setItemIndex(int index);
    int columns() const { return columns_; }
    void setColumns(int columns);
    QRadioButton* button(int index) const { return buttons_.value(index); }

signals:
    void clicked(int index);

private:
    void rebuild();
    void select(int index);
    void placeInTabOrder();
    void updateTabStops();

    QGridLayout* layout_;
    QButtonGroup* group_;

    QStringList items_;
    QList<QRadioButton*> buttons_;
    int index_ = -1;
    int columns_ = 1;
};

} // namespace tv
