#include "platform/widgets/gridbinding.h"

#include "platform/dberror.h"
#include "platform/gridmodel.h"
#include "platform/table.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>

namespace tv {

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    constexpr auto plainFeatures =
        QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::WrapText | QStyleOptionViewItem::Alternate;
    const bool plain = (opt.features & ~plainFeatures) == 0 &&
                       !(opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
                       style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    if (!plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The text as QCommonStyle lays it out: inside the focus frame's margins, wrapped at words
    // when the view wraps, aligned as the cell asks.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(opt.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                         : QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.setCacheEnabled(true); // keeps the shaped glyphs for the drawing, which would shape again
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = !line.isValid() || !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || (line.isValid() && line.naturalTextWidth() > textRect.width())) {
        QStyledItemDelegate::paint(painter, option, index); // eliding or wrapping: Qt's own way
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect aligned = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                  layout.boundingRect().size().toSize(), textRect);
        const QPointF position(textRect.x(), aligned.top());
        layout.draw(painter, position);
    }
    painter->restore();
}

void bindGrid(DataGrid* view, GridModel* model) {
    // The row height first: the page of rows the view asks of the model depends on it.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    view->setModel(model);
    view->setItemDelegate(new GridDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    // Puts the view's cursor on the row of the table's current record, when the page holds it.
    const auto showCurrentRecord = [view, model](int column) {
        const int row = model->table().isOpen() ? model->modelRow(model->table().recNo() - 1) : -1;
        if (row >= 0 && view->currentIndex().row() != row)
            view->setCurrentIndex(model->index(row, std::max(0, column)));
    };
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, model,
                     [model, showCurrentRecord](const QModelIndex& current) {
                         Table& t = model->table();
                         if (!current.isValid() || model->moving() || !t.isOpen() ||
                             model->recordRow(current.row()) == t.recNo() - 1)
                             return;
                         if (t.state() == Table::State::Browse) {
                             try {
                                 t.setRecNo(model->recordRow(current.row()) + 1);
                             } catch (const DbError&) {
                                 // A lost connection: the next command reports it.
                             }
                         }
                         // A record that cannot be left (it is being edited) keeps the cursor.
                         showCurrentRecord(current.column());
                     });
    QObject::connect(model, &GridModel::currentRowChanged, view,
                     [view, showCurrentRecord] { showCurrentRecord(view->currentIndex().column()); });
    QObject::connect(model, &QAbstractItemModel::modelReset, view,
                     [showCurrentRecord] { showCurrentRecord(0); });
}

} // namespace tv
