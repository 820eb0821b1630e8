/*
 * Shows the history of the cheque the table was on when the window opened, and records new events
 * on it. kCommands drives both the buttons and FormKeyDown, and each leads to registra. registra
 * checks the situation and the user's access, asks for the event's details in Tfrmocorrencia,
 * confirms with the text from confirmacao and applies the event through ChequeLife. After each
 * applied event, voltaAoCheque brings the table back to the cheque and mostra rebuilds the label
 * and grid from life_. The window closes when the cheque can no longer be found.
 */
#include "cheques/uhistorico.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "access/usenha.h"
#include "cheques/uocorrencia.h"
#include "platform/dberror.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "util/ufuncoes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using Kind = ChequeEventKind;

// Describes one user command: the event it records, its function key and its button caption.
struct Command {
    Kind kind;
    int key;
    const char* caption;
};

// The events a user adds, by key, in the order a cheque lives them.
const Command kCommands[] = {
    {Kind::Deposited, Qt::Key_F2, "F2 - Depositar"}, {Kind::Compensated, Qt::Key_F3, "F3 - Compensar"},
    {Kind::Returned, Qt::Key_F4, "F4 - Devolver"},   {Kind::PresentedAgain, Qt::Key_F5, "F5 - Reapresentar"},
    {Kind::HandedOver, Qt::Key_F6, "F6 - Repassar"}, {Kind::Redeemed, Qt::Key_F7, "F7 - Resgatar"},
    {Kind::WrittenOff, Qt::Key_F8, "F8 - Baixar"},
};

} // namespace

Tfrmhistorico::Tfrmhistorico(Login& login, tv::Table& cheques, QWidget* parent,
                             std::function<void(qint64)> mostraCheque)
    : QDialog(parent), login_(login), cheques_(cheques), cheque_(cheques.recordKey()),
      mostraCheque_(std::move(mostraCheque)), life_(cheques) {
    setWindowTitle("Histórico do cheque");
    setModal(true);
    auto* box = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    box->addLayout(left, 1);
    lbcheque = tv::boldLabel(this);
    lbsituacao = new QLabel(this);
    lbsituacao->setTextFormat(Qt::PlainText);
    gridocorrencias = new QTableWidget(this);
    gridocorrencias->setColumnCount(10);
    gridocorrencias->setHorizontalHeaderLabels({"Data", "Hora", "Ocorrência", "Alínea", "Destino", "CPF/CNPJ",
                                                "Lote", "Situação", "Usuário", "Observação"});
    gridocorrencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridocorrencias->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridocorrencias->setSelectionMode(QAbstractItemView::SingleSelection);
    gridocorrencias->verticalHeader()->hide();
    gridocorrencias->setMinimumSize(760, 320);
    left->addWidget(lbcheque);
    left->addWidget(lbsituacao);
    left->addWidget(gridocorrencias);

    auto* right = new QVBoxLayout;
    box->addLayout(right);
    // Buttons are added in kCommands' order and kept in botoes by kind. Each click leads to the
    // same registra call as its key.
    for (const Command& c : kCommands) {
        auto* b = new QPushButton(QString::fromUtf8(c.caption), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(160);
        const Kind kind = c.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] { executa([this, kind] { registra(kind); }); });
        right->addWidget(b);
        botoes.insert(kind, b);
    }
    auto* fechar = new QPushButton("ESC - Fechar", this);
    fechar->setFocusPolicy(Qt::NoFocus);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    right->addWidget(fechar);
    right->addStretch();

    tv::KeyRouter::onKeyDown(gridocorrencias,
                             [this](int& key, Qt::KeyboardModifiers) { executa([&] { FormKeyDown(key); }); });
    mostra();
    gridocorrencias->setFocus();
}

void Tfrmhistorico::FormKeyDown(int& key) {
    if (key == Qt::Key_Escape) {
        key = 0;
        reject();
        return;
    }
    // Keys are matched against kCommands, so a command added there also gets its key here.
    for (const Command& c : kCommands)
        if (key == c.key) {
            key = 0;
            registra(c.kind);
            return;
        }
}

void Tfrmhistorico::mostra() {
    lbcheque->setText(
        QString("Cheque %1 - %2 - R$ %3 - vencimento %4")
            .arg(cheques_.field("documento").text().trimmed(), cheques_.field("nome").text().trimmed(),
                 cheques_.field("valor").text().trimmed(), cheques_.field("vencimento").text()));
    const QList<ChequeEventRecord> events = life_.history();
    // The loop keeps the alínea of the last Returned event in the history and passes it to
    // situationWords. It is 0 when there is none.
    int alinea = 0;
    for (const ChequeEventRecord& e : events)
        if (e.kind == Kind::Returned)
            alinea = e.alinea;
    lbsituacao->setText("Situação: " + ChequeLife::situationWords(life_.situation(), alinea));
    // The grid is resized to the number of events and every cell is replaced, so calling mostra
    // again after an event leaves no stale rows.
    gridocorrencias->setRowCount(int(events.size()));
    for (int r = 0; r < events.size(); ++r) {
        const ChequeEventRecord& e = events.at(r);
        const QStringList cells{datatexto(e.data),
                                e.hora,
                                ChequeLife::kindWords(e.kind),
                                e.alinea > 0 ? QString::number(e.alinea) : QString(),
                                e.destino,
                                e.destinoCnpj,
                                e.lote > 0 ? QString::number(e.lote) : QString(),
                                e.situacao,
                                QString::number(e.quem),
                                e.obs};
        for (int c = 0; c < cells.size(); ++c)
            gridocorrencias->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    gridocorrencias->resizeColumnsToContents();
    // The last row is selected when there is at least one event.
    if (!events.isEmpty())
        gridocorrencias->selectRow(int(events.size()) - 1);
}

// StatusSwitched, which no command in kCommands records, gets an empty text. reason may be null,
// and then the description in brackets is empty.
QString Tfrmhistorico::confirmacao(const ChequeEvent& event, const ReturnReason* reason) const {
    switch (event.kind) {
    case Kind::Deposited:
        return "Depositar o cheque na conta " + event.destino + " ?!";
    case Kind::Compensated:
        return "Registrar a compensação do cheque ?!";
    case Kind::Returned:
        return QString("Registrar a devolução do cheque pela alínea %1 (%2) ?!")
            .arg(event.alinea)
            .arg(reason ? reason->descricao : QString());
    case Kind::PresentedAgain:
        return "Reapresentar o cheque na conta " + event.destino + " ?!";
    case Kind::HandedOver:
        return "Repassar o cheque ao fornecedor " + event.destino + " ?!";
    case Kind::Redeemed:
        return "Registrar o resgate do cheque pelo cliente ?!";
    case Kind::WrittenOff:
        return "Dar baixa no cheque ?!";
    case Kind::StatusSwitched:
        break;
    }
    return QString();
}

void Tfrmhistorico::registra(ChequeEventKind kind) {
    // What the cheque's situation refuses is said before anything is asked; the register checks it
    // again under the cheque's lock.
    const QString recusa = life_.whyNot(kind);
    if (!recusa.isEmpty()) {
        tv::beep();
        mensagem(recusa, 0);
        return;
    }
    // Kinds that need the occurrence access ask login_ to authorize kAcessoOcorrencia, and a
    // refusal stops before any question is asked.
    if (precisaAcessoOcorrencia(kind) && !login_.autoriza(kAcessoOcorrencia)) {
        tv::beep();
        mensagem("Usuário não autorizado a efetuar a operação !", 0);
        return;
    }
    Tfrmocorrencia pergunta(kind, life_, this);
    if (pergunta.exec() != QDialog::Accepted)
        return;
    ChequeEvent event = pergunta.event();
    // Events that needed that access are recorded under login_.quemfez, the others under
    // login_.quem.
    event.quem = precisaAcessoOcorrencia(kind) ? login_.quemfez : login_.quem;
    tv::beep();
    // A no to the confirmation returns before apply, so nothing is recorded.
    if (!mensagem(confirmacao(event, pergunta.chosenReason()), 1))
        return;
    try {
        life_.apply(event);
    } catch (const ChequeEventRefused& e) {
        tv::beep();
        mensagem(e.text(), 0);
    } catch (const tv::DbError& e) {
        // Only the Vanished fault is handled here; any other database error is thrown again to the
        // caller.
        if (e.fault() != tv::DbFault::Vanished)
            throw;
        // Another workstation deleted it: there is no history left to show.
        tv::beep();
        mensagem(e.text(), 0);
        reject();
        return;
    }
    // If the cheque cannot be made current again, the window closes rather than record the next
    // event on another record.
    if (!voltaAoCheque()) {
        reject();
        return;
    }
    mostra();
}

// The list's current record is the window's cheque again: the record the list moved to when the
// event took the cheque out of its filter is never the one the next key records on.
bool Tfrmhistorico::voltaAoCheque() {
    // First the current record is checked, then the table moves to the key. Only when both fail is
    // mostraCheque_ asked to show the cheque. The key is checked again afterwards, since the
    // callback may be empty or may not bring the record back.
    if (cheques_.recordKey() == cheque_ || cheques_.gotoRecordKey(cheque_))
        return true;
    if (mostraCheque_)
        mostraCheque_(cheque_);
    return cheques_.recordKey() == cheque_;
}
