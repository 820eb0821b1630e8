#include "platform/widgets/gridbinding.h"

#include "platform/dberror.h"
#include "platform/gridmodel.h"
#include "platform/table.h"

#include <QHeaderView>
#include <QTableView>

namespace tv {

void bindGrid(QTableView* view, GridModel* model) {
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model](const QModelIndex& current) {
                         Table& t = model->table();
                         if (current.isValid() && t.isOpen() && t.state() == Table::State::Browse &&
                             current.row() != t.recNo() - 1) {
                             try {
                                 t.setRecNo(current.row() + 1);
                             } catch (const DbError&) {
                                 // A lost connection: the next command reports it.
                             }
                         }
                     });
    QObject::connect(model, &GridModel::currentRowChanged, view, [view, model](int row) {
        if (row >= 0 && view->currentIndex().row() != row)
            view->setCurrentIndex(model->index(row, std::max(0, view->currentIndex().column())));
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view, model] {
        const int row = model->table().isOpen() ? model->table().recNo() - 1 : -1;
        if (row >= 0)
            view->setCurrentIndex(model->index(row, 0));
    });
}

} // namespace tv
