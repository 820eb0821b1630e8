#pragma once

#include "app/udm.h"
#include "cheques/chequelife.h"
#include "platform/database.h"
#include "platform/gridmodel.h"
#include "platform/table.h"
#include "tests/common/demoprogram.h"

#include <QStringList>

namespace tv::test {

// The statements run on a database that read the cheques' events, while this watch lives.
class EventReads : public StatementObserver {
public:
    explicit EventReads(Database& db) : db_(db) { db_.setStatementObserver(this); }
    ~EventReads() override { db_.setStatementObserver(nullptr); }
    EventReads(const EventReads&) = delete;
    EventReads& operator=(const EventReads&) = delete;

    int statements() const { return statements_; }
    void statementRun(const QString& sql, const QVariantList&, qint64) override {
        if (sql.contains("ocorrencia", Qt::CaseInsensitive))
            ++statements_;
    }

private:
    Database& db_;
    int statements_ = 0;
};

// The situation column of every row the list's grid shows, as its paint asks for it.
inline QStringList shownSituations() {
    QAbstractItemModel* model = listGrid()->model();
    const int last = model->columnCount() - 1;
    QStringList words;
    for (int row = 0; row < model->rowCount(); ++row)
        words << model->data(model->index(row, last)).toString();
    return words;
}

// What the situation column should show on the grid's rows, each cheque's last event read by
// itself: its words, or the situation of the cheque's status where it has none.
inline QStringList storedSituations() {
    const auto* model = qobject_cast<const GridModel*>(listGrid()->model());
    if (!model)
        throw std::runtime_error("the list's grid has no grid model");
    Table& t = *dm->tblcheque;
    QStringList words;
    for (int row = 0; row < model->rowCount(); ++row) {
        const int record = model->recordRow(row);
        const QVariant movimento = t.valueAt(record, t.field("movimento").index());
        const QVariant last =
            movimento.isNull()
                ? QVariant()
                : dm->dbdados.selectValue(
                      "select situacao from ocorrencia where movimento = ? order by codigo desc limit 1",
                      {movimento});
        words << ChequeLife::listWords(t.textAt(record, t.field("status").index()),
                                       t.valueAt(record, t.field("bom").index()), last);
    }
    return words;
}

} // namespace tv::test
