#include "platform/widgets/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace tv {

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent), layout_(new QGridLayout(this)), group_(new QButtonGroup(this)) {
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::select);
    // The group is the tab stop that a form's tab order names; its focus goes to the item that
    // takes the TAB focus.
    setFocusPolicy(Qt::TabFocus);
}

void RadioGroup::setItems(const QStringList& items) {
    items_ = items;
    index_ = std::min(index_, int(items_.size()) - 1);
    rebuild();
}

void RadioGroup::setColumns(int columns) {
    columns_ = std::max(columns, 1);
    rebuild();
}

void RadioGroup::setItemIndex(int index) {
    select(std::clamp(index, -1, int(buttons_.size()) - 1));
}

void RadioGroup::select(int index) {
    if (index == index_) {
        return;
    }
    if (index < 0) {
        // An exclusive group never lets its last checked button go by itself.
        group_->setExclusive(false);
        buttons_.at(index_)->setChecked(false);
        group_->setExclusive(true);
    } else {
        buttons_.at(index)->setChecked(true);
    }
    index_ = index;
    updateTabStops();
    emit clicked(index);
}

void RadioGroup::rebuild() {
    setFocusProxy(nullptr);
    qDeleteAll(buttons_);
    buttons_.clear();
    const int count = int(items_.size());
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items_.at(i), this);
        group_->addButton(button, i);
        layout_->addWidget(button, i % rows, i / rows);
        buttons_.append(button);
    }
    if (index_ >= 0) {
        buttons_.at(index_)->setChecked(true);
    }
    placeInTabOrder();
    updateTabStops();
}

void RadioGroup::placeInTabOrder() {
    // New children join the end of the window's tab order; the items belong where the group is.
    QWidget* previous = this;
    for (QRadioButton* button : std::as_const(buttons_)) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
}

void RadioGroup::updateTabStops() {
    const int tabStop = std::max(index_, 0);
    for (int i = 0; i < buttons_.size(); ++i) {
        buttons_.at(i)->setFocusPolicy(i == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    setFocusProxy(buttons_.value(tabStop));
}

} // namespace tv
