#pragma once

#include <QStyledItemDelegate>

namespace tv {

class DataGrid;
class GridModel;

// Shows a grid model in a read-only list of whole rows with fixed row heights, and keeps the
// list's cursor and the table's current record on the same record both ways.
void bindGrid(DataGrid* view, GridModel* model);

// Draws a grid cell as Qt's delegate does, but lays out the text of a plain cell that fits on one
// line only once: Qt's style lays it out three times to size the parts of the cell before drawing.
// Any other cell (the focused one, one that needs eliding or wrapping, with an icon or a check
// box, or under a style other than Fusion) is left to Qt.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace tv
