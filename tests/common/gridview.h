#pragma once

#include <QAbstractItemView>
#include <QScrollBar>

namespace tv::test {

// The records a data grid lists: its page shows some of them, and its scroll bar stands for all.
inline int listedRecords(const QAbstractItemView* grid) {
    return grid->model()->rowCount() == 0 ? 0 : grid->verticalScrollBar()->maximum() + 1;
}

} // namespace tv::test
