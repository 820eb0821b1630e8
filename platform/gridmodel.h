#pragma once

#include "platform/dberror.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <functional>

namespace tv {

class Table;

// A read-only grid over a table cursor: rows are asked for by position, so only the rows on
// screen are ever read. Each cell shows the field's text (text handlers and lookups included).
//
// A view that shows a page of rows at a time sets the page's size: the model then holds only that
// window of the table's rows, always with the current record in it, so that a view over a million
// records keeps a page of row geometry instead of a million (and inserting a row costs a page, not
// the whole list). Without a page size the model holds every row.
//
// Rows that cannot be read (the server went away) show blank, and the model says so once through
// readFailed; it does not try them again on every paint, only when its window moves or its rows
// change.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // A column that shows no one field: its text for a row of the table (0-based), made from
        // what the row holds. `field` is not used then.
        std::function<QString(Table& table, int row)> text = {};
    };

    GridModel(Table& table, QList<Column> columns, QObject* parent = nullptr);

    Table& table() const { return table_; }
    const QList<Column>& columns() const { return columns_; }

    // The rows a page shows; 0 shows every row.
    void setPageRows(int rows);
    int pageRows() const { return pageRows_; }
    // The table row (0-based) shown on a model row, and back (-1 when it is outside the window).
    int recordRow(int modelRow) const { return top_ + modelRow; }
    int modelRow(int recordRow) const;
    // Whether the window is being moved: the view's cursor follows the table then, not the other
    // way round.
    bool moving() const { return moving_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The table's current record moved to this model row (-1 when there is none).
    void currentRowChanged(int row);
    // The window moved over the table or the table's rows changed in number.
    void windowChanged();
    // The rows shown could not be read. Sent after the paint that asked for them, never from inside
    // it, and once until the database answers a read again.
    void readFailed(const tv::DbError& error);

private:
    void pageChanged();
    void failed(const DbError& error) const;
    void reread();
    void follow(bool rowsMoved);
    int windowTopFor(int records) const;

    Table& table_;
    QList<Column> columns_;
    QList<int> fieldIndexes_;
    int pageRows_ = 0;
    int top_ = 0;                     // the table row shown first
    int shown_ = 0;                   // the model's rows
    mutable bool pageRead_ = false;   // the window's rows were read in one go since it last moved
    mutable bool unreadable_ = false; // reading them failed: they show blank until the window moves
    mutable bool failing_ = false;    // readFailed was sent and no read has succeeded since
    bool moving_ = false;
};

} // namespace tv
