#include "platform/gridmodel.h"

#include "platform/dberror.h"
#include "platform/table.h"

#include <algorithm>

namespace tv {

GridModel::GridModel(Table& table, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
    for (const Column& c : columns_)
        fieldIndexes_ << (c.text ? -1 : table_.field(c.field).index());
    connect(&table_, &Table::reset, this, &GridModel::reread);
    connect(&table_, &Table::closed, this, &GridModel::reread);
    connect(&table_, &Table::rowInserted, this, [this] { follow(true); });
    connect(&table_, &Table::rowRemoved, this, [this] { follow(true); });
    connect(&table_, &Table::rowUpdated, this, [this](int row) {
        pageChanged();
        const int shown = modelRow(row);
        if (shown >= 0)
            emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
    });
    connect(&table_, &Table::fieldChanged, this, [this] {
        const int shown = table_.isOpen() ? modelRow(table_.recNo() - 1) : -1;
        if (shown >= 0)
            emit dataChanged(index(shown, 0), index(shown, columnCount() - 1));
    });
    connect(&table_, &Table::currentChanged, this, [this] { follow(false); });
    reread();
}

// The rows shown are others now, or hold other values: they are read again, and rows that could not
// be read are tried again.
void GridModel::pageChanged() {
    pageRead_ = false;
    unreadable_ = false;
}

void GridModel::failed(const DbError& error) const {
    unreadable_ = true;
    if (failing_)
        return;
    failing_ = true;
    // A paint asked for the rows: whoever hears of the failure may open a window, which must not
    // happen inside the paint.
    auto* self = const_cast<GridModel*>(this);
    QMetaObject::invokeMethod(
        self, [self, error] { emit self->readFailed(error); }, Qt::QueuedConnection);
}

void GridModel::setPageRows(int rows) {
    rows = std::max(0, rows);
    if (rows == pageRows_)
        return;
    pageRows_ = rows;
    if (pageRows_ == 0)
        reread(); // every row again: a reset costs less than inserting them one by one
    else
        follow(true);
}

int GridModel::modelRow(int recordRow) const {
    const int row = recordRow - top_;
    return row >= 0 && row < shown_ ? row : -1;
}

// The first table row to show: the window moves as little as it must to keep the current record
// in it, and never shows empty rows below the last record that it could fill from above.
int GridModel::windowTopFor(int records) const {
    if (pageRows_ <= 0)
        return 0;
    int top = top_;
    const int current = table_.isOpen() ? table_.recNo() - 1 : -1;
    if (current >= 0 && current < top)
        top = current;
    else if (current >= top + pageRows_)
        top = current - pageRows_ + 1;
    return std::clamp(top, 0, std::max(0, records - pageRows_));
}

void GridModel::reread() {
    const int records = table_.isOpen() ? table_.recordCount() : 0;
    moving_ = true;
    pageChanged();
    beginResetModel();
    top_ = windowTopFor(records);
    shown_ = pageRows_ > 0 ? std::min(pageRows_, records - top_) : records;
    endResetModel();
    moving_ = false;
    emit windowChanged();
}

// Brings the window over the table's rows as they are now. When rows came or went, or the window
// moved, every shown row may hold another record: they are all announced as changed.
void GridModel::follow(bool rowsMoved) {
    const int records = table_.isOpen() ? table_.recordCount() : 0;
    const int top = windowTopFor(records);
    const int rows = pageRows_ > 0 ? std::min(pageRows_, records - top) : records;
    const bool moved = top != top_;
    moving_ = true;
    pageChanged();
    if (rows > shown_) {
        beginInsertRows(QModelIndex(), shown_, rows - 1);
        top_ = top;
        shown_ = rows;
        endInsertRows();
    } else if (rows < shown_) {
        beginRemoveRows(QModelIndex(), rows, shown_ - 1);
        top_ = top;
        shown_ = rows;
        endRemoveRows();
    } else {
        top_ = top;
    }
    if ((rowsMoved || moved) && shown_ > 0)
        emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1));
    moving_ = false;
    emit windowChanged();
    emit currentRowChanged(table_.isOpen() ? modelRow(table_.recNo() - 1) : -1);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !table_.isOpen() || index.row() >= shown_)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant(columns_[index.column()].alignment);
    if (role != Qt::DisplayRole || unreadable_)
        return QVariant();
    try {
        if (!pageRead_ && pageRows_ > 0) {
            pageRead_ = true;
            table_.readRows(top_, shown_);
        }
        const int field = fieldIndexes_[index.column()];
        QVariant text = field >= 0 ? table_.textAt(top_ + index.row(), field)
                                   : columns_[index.column()].text(table_, top_ + index.row());
        // Rows held from before are no sign that the server is back.
        if (failing_ && !table_.database().connectionLost())
            failing_ = false;
        return text;
    } catch (const DbError& e) {
        failed(e);
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].title;
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tv
