#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace tv {

class Table;

// A read-only grid over a table cursor: rows are asked for by position, so only the rows on
// screen are ever read. Each cell shows the field's text (text handlers and lookups included).
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    GridModel(Table& table, QList<Column> columns, QObject* parent = nullptr);

    Table& table() const { return table_; }
    const QList<Column>& columns() const { return columns_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The table's current record moved to this row (-1 when there is none).
    void currentRowChanged(int row);

private:
    Table& table_;
    QList<Column> columns_;
    QList<int> fieldIndexes_;
};

} // namespace tv
