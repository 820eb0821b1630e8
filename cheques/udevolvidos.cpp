/*
 * Shows the returned cheques that ReturnedCheques reports as unresolved, read once when the window
 * is built, in two read-only grids with a total line, and prints the same list on F5. The
 * constructor builds both grids through tabela and preenche and sums the total itself in cents. It
 * fixes today's date in hoje_, so the day counts on screen and in the printed list agree. Keys on
 * either grid go to FormKeyDown.
 */
#include "cheques/udevolvidos.h"

#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "cheques/chequestotal.h"
#include "cheques/uqrdevolvidos.h"
#include "platform/widgets/keyrouter.h"
#include "util/ufuncoes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns a read-only table with the given headers and no rows yet, where selection takes one
// whole row at a time.
QTableWidget* tabela(QWidget* parent, const QStringList& titulos) {
    auto* t = new QTableWidget(0, int(titulos.size()), parent);
    t->setHorizontalHeaderLabels(titulos);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    return t;
}

// Sets the row count to the number of lines, so refilling drops any extra rows. A line shorter
// than the headers leaves its last cells empty, and the columns listed in aDireita are
// right-aligned.
void preenche(QTableWidget* t, const QList<QStringList>& linhas, const QList<int>& aDireita) {
    t->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas.at(r).size(); ++c) {
            auto* item = new QTableWidgetItem(linhas.at(r).at(c));
            if (aDireita.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(r, c, item);
        }
    t->resizeColumnsToContents();
}

} // namespace

Tfrmdevolvidos::Tfrmdevolvidos(tv::Database& db, QWidget* parent)
    : QDialog(parent), cheques_(ReturnedCheques(db).unresolved()), hoje_(QDate::currentDate()) {
    setWindowTitle("Cheques devolvidos");
    setModal(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel("Cheques devolvidos sem solução, o mais antigo primeiro", this));
    gridcheques = tabela(this, {"Devolvido em", "Dias", "Alínea", "Nome do Titular", "CPF/CNPJ",
                                "Cheque Nro.", "Banco", "Valor", "Cliente", "Telefone"});
    gridcheques->setMinimumSize(900, 300);
    QList<QStringList> linhas;
    qint64 cents = 0;
    for (const ReturnedCheque& c : cheques_) {
        // The client column stays empty for a cheque with a null client code. The telephone is
        // fonecli unless it is empty, and then fone.
        linhas << QStringList{c.devolvido.isValid() ? datatexto(c.devolvido) : QString(),
                              QString::number(ReturnedCheques::daysSince(c, hoje_)),
                              c.alinea > 0 ? QString::number(c.alinea) : QString(),
                              c.nome,
                              c.cnpj,
                              c.documento,
                              c.banco,
                              formatavalor(c.valor).trimmed(),
                              c.codigo.isNull() ? QString() : c.codigo.toString() + " - " + c.nomecli,
                              c.fonecli.isEmpty() ? c.fone : c.fonecli};
        // Each value is rounded to whole cents before it is added, so 12.3 counts as 1230 and the
        // sum gathers no floating-point error.
        cents += std::llround(c.valor * 100);
    }
    preenche(gridcheques, linhas, {1, 7});
    box->addWidget(gridcheques);

    box->addWidget(new QLabel("Totais por cliente", this));
    gridclientes = tabela(this, {"Cliente", "Cheques", "Total"});
    gridclientes->setMinimumHeight(140);
    linhas.clear();
    // A client with a null code is shown by name alone. t.cents is turned into reais for display,
    // so 2550 shows as 25.5 before formatting.
    for (const ClientReturns& t : ReturnedCheques::totalsByClient(cheques_))
        linhas << QStringList{t.codigo.isNull() ? t.nome : t.codigo.toString() + " - " + t.nome,
                              QString::number(t.count), formatavalor(double(t.cents) / 100).trimmed()};
    preenche(gridclientes, linhas, {1, 2});
    box->addWidget(gridclientes);

    lbtotal = chequesTotalLabel(cheques_.size(), cents, this);
    box->addWidget(lbtotal);

    auto* botoes = new QHBoxLayout;
    box->addLayout(botoes);
    auto* imprime = new QPushButton("F5 - Imprimir", this);
    auto* fechar = new QPushButton("ESC - Fechar", this);
    for (QPushButton* b : {imprime, fechar}) {
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    connect(imprime, &QPushButton::clicked, this, [this] { executa([this] { btimprimeClick(); }); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // Both grids send their keys to FormKeyDown, so ESC and F5 work from whichever grid has the
    // focus.
    for (QTableWidget* t : {gridcheques, gridclientes})
        tv::KeyRouter::onKeyDown(
            t, [this](int& key, Qt::KeyboardModifiers) { executa([&] { FormKeyDown(key); }); });
    gridcheques->setFocus();
    // The first row is selected only when there is one.
    if (!cheques_.isEmpty())
        gridcheques->selectRow(0);
}

void Tfrmdevolvidos::FormKeyDown(int& key) {
    if (key == Qt::Key_Escape) {
        key = 0;
        reject();
    } else if (key == Qt::Key_F5) {
        key = 0;
        btimprimeClick();
    }
}

void Tfrmdevolvidos::btimprimeClick() {
    // The report is built from the same cheques_ and hoje_ the window shows; the cheques are not
    // read again.
    dm->qrpath.close();
    dm->qrpath.open();
    dm->qrsistema.close();
    dm->qrsistema.open();
    Tqrdevolvidos relatorio(cheques_, hoje_);
    relatorio.carregalogo(dm->workingDir() + "/logo.bmp");
    if (usapreview())
        relatorio.Preview(this);
    else
        relatorio.Print();
}
