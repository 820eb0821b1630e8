#pragma once

#include <QTableView>

namespace tv {

class GridModel;

// A table view over a grid model that shows one page of the table's records at a time. The model
// holds only the page; the vertical scroll bar stands for the table's cursor over all of its
// records (as in a data-aware grid: dragging it, the wheel and the arrow and page keys move the
// current record, and the page follows). The bar stays visible so that the page never changes
// width as lists grow and shrink. Only whole rows are shown.
//
// A grid never searches by itself: the characters typed in it are its window's (a lookup window
// builds its search text from them), and Qt's type-ahead would move the current record.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    GridModel* gridModel() const { return gridModel_; }

    void keyboardSearch(const QString& search) override;

signals:
    // A double click with the left button anywhere on the rows area: on a row, below the last one,
    // or on an empty list (Qt's doubleClicked comes only on a row). A click on a row makes its
    // record current first.
    void rowsDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void fitPage();
    void showCursorOnBar();
    void moveToRecord(int recordRow);
    int rowsInPage() const;

    GridModel* gridModel_ = nullptr;
    int settingBar_ = 0; // the bar is being set (calls nest): its moves are not the user's
};

} // namespace tv
