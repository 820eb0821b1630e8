#include "platform/gridmodel.h"

#include "platform/dberror.h"
#include "platform/table.h"

namespace tv {

GridModel::GridModel(Table& table, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
    for (const Column& c : columns_)
        fieldIndexes_ << table_.field(c.field).index();
    connect(&table_, &Table::reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&table_, &Table::closed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&table_, &Table::rowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    });
    connect(&table_, &Table::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        endRemoveRows();
    });
    connect(&table_, &Table::rowUpdated, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(&table_, &Table::fieldChanged, this, [this] {
        const int row = table_.recNo() - 1;
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&table_, &Table::currentChanged, this, [this] { emit currentRowChanged(table_.recNo() - 1); });
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_.isOpen() ? 0 : table_.recordCount();
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !table_.isOpen())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return QVariant(columns_[index.column()].alignment);
    if (role != Qt::DisplayRole)
        return QVariant();
    try {
        return table_.textAt(index.row(), fieldIndexes_[index.column()]);
    } catch (const DbError&) {
        return QVariant(); // a lost connection shows blank cells; the next command reports it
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
