#include "platform/widgets/datagrid.h"

#include "platform/dberror.h"
#include "platform/gridmodel.h"
#include "platform/table.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace tv {

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void DataGrid::setModel(QAbstractItemModel* model) {
    if (gridModel_)
        disconnect(gridModel_, nullptr, this, nullptr);
    QTableView::setModel(model);
    gridModel_ = qobject_cast<GridModel*>(model);
    if (gridModel_) {
        connect(gridModel_, &GridModel::windowChanged, this, &DataGrid::showCursorOnBar);
        fitPage();
        showCursorOnBar();
    }
}

void DataGrid::keyboardSearch(const QString& /*search*/) {}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit rowsDoubleClicked();
}

// Runs on every resize of the grid or of its viewport, which is when the page may change size.
void DataGrid::updateGeometries() {
    // Qt sets the bar to the model's rows, which are only the page: the bar is set again below.
    ++settingBar_;
    QTableView::updateGeometries();
    --settingBar_;
    fitPage();
    showCursorOnBar();
}

void DataGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, gridModel_ ? 0 : dy);
    // While the model moves its window Qt may move the view's cursor off the rows being removed and
    // scroll to it: that is not the user's move either.
    if (gridModel_ && dy != 0 && settingBar_ == 0 && !gridModel_->moving())
        moveToRecord(verticalScrollBar()->value());
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    Table* table = gridModel_ ? &gridModel_->table() : nullptr;
    if (!table || !table->isOpen() || table->recordCount() == 0)
        return QTableView::moveCursor(cursorAction, modifiers);
    const int current = table->recNo() - 1;
    const int page = std::max(1, gridModel_->pageRows());
    int target;
    switch (cursorAction) {
    case MoveUp:
        target = current - 1;
        break;
    case MoveDown:
        target = current + 1;
        break;
    case MovePageUp:
        target = current - page;
        break;
    case MovePageDown:
        target = current + page;
        break;
    case MoveHome:
    case MoveEnd:
        if (!(modifiers & Qt::ControlModifier))
            return QTableView::moveCursor(cursorAction, modifiers); // along the row
        target = cursorAction == MoveHome ? 0 : table->recordCount() - 1;
        break;
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    target = std::clamp(target, 0, table->recordCount() - 1);
    if (target != current)
        moveToRecord(target);
    const int row = gridModel_->modelRow(table->recNo() - 1);
    return row < 0 ? QModelIndex() : gridModel_->index(row, std::max(0, currentIndex().column()));
}

// The current record is always the one selected: a click beside the rows, Ctrl+click on the selected
// row, or a click on another row while the record cannot be left (it is being edited) selects nothing.
QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!gridModel_)
        return command;
    const Table& table = gridModel_->table();
    const bool held = table.isOpen() && table.state() != Table::State::Browse &&
                      gridModel_->recordRow(index.row()) != table.recNo() - 1;
    if (!index.isValid() || held || (command & QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

// The page holds the rows that fit whole in the viewport.
int DataGrid::rowsInPage() const {
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void DataGrid::fitPage() {
    if (gridModel_)
        gridModel_->setPageRows(rowsInPage());
}

void DataGrid::showCursorOnBar() {
    if (!gridModel_)
        return;
    const Table& table = gridModel_->table();
    const int records = table.isOpen() ? table.recordCount() : 0;
    QScrollBar* bar = verticalScrollBar();
    ++settingBar_;
    bar->setRange(0, std::max(0, records - 1));
    bar->setPageStep(std::max(1, gridModel_->pageRows()));
    bar->setSingleStep(1);
    bar->setValue(records > 0 ? std::max(0, table.recNo() - 1) : 0);
    --settingBar_;
}

void DataGrid::moveToRecord(int recordRow) {
    Table& table = gridModel_->table();
    if (table.isOpen() && table.state() == Table::State::Browse && table.recordCount() > 0) {
        try {
            table.setRecNo(std::clamp(recordRow, 0, table.recordCount() - 1) + 1);
        } catch (const DbError&) {
            // A lost connection: the next command reports it.
        }
    }
    showCursorOnBar(); // a refused move puts the bar back on the cursor
}

} // namespace tv
