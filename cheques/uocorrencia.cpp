/*
 * Builds the dialog that gathers one cheque event's details before it is recorded. The constructor
 * adds one line edit for each field the kind needs, then the note box. Those fields are the
 * account, the supplier with its CPF/CNPJ, or the return reason. edits_ keeps the order in which
 * the boxes were added, and UP, DOWN and ENTER walk that order. The return-reason box refills its
 * list from life_ on each edit, and ENTER there must turn the current row into chosen_ before
 * focus moves on. After the dialog closes, event() and chosenReason() read the boxes and chosen_.
 */
#include "cheques/uocorrencia.h"

#include "access/ualerta.h"
#include "platform/widgets/editvalidator.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

QString titleOf(ChequeEventKind kind) {
    return ChequeLife::kindWords(kind) + " do cheque";
}

} // namespace

Tfrmocorrencia::Tfrmocorrencia(ChequeEventKind kind, ChequeLife& life, QWidget* parent)
    : QDialog(parent), kind_(kind), life_(life) {
    setWindowTitle(titleOf(kind));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    box->addLayout(form);

    // Kinds not listed get only the note box, so the other edit pointers stay null and event()
    // leaves those fields of the event untouched.
    switch (kind) {
    case ChequeEventKind::Deposited:
    case ChequeEventKind::PresentedAgain:
        edtdestino = addEdit("Conta bancária", 60);
        break;
    case ChequeEventKind::HandedOver:
        edtdestino = addEdit("Fornecedor", 60);
        edtdestinocnpj = addEdit("CPF/CNPJ do fornecedor", 20);
        break;
    case ChequeEventKind::Returned:
        edtalinea = addEdit("Alínea (código ou palavra)", 30);
        break;
    default:
        break;
    }
    edtobs = addEdit("Observação", 100);
    // Rows are added only after every edit exists, so the form shows the boxes in the same order
    // as edits_, which the keys follow.
    for (QLineEdit* e : std::as_const(edits_))
        form->addRow(e->property("rotulo").toString(), e);

    if (edtalinea) {
        lstalineas = new QListWidget(this);
        lstalineas->setFocusPolicy(Qt::NoFocus);
        lstalineas->setMinimumSize(560, 180);
        box->addWidget(lstalineas);
        connect(edtalinea, &QLineEdit::textEdited, this, [this] { alineaTyped(); });
        // Fills the list for the initial empty text, so the list has content before anything is
        // typed.
        alineaTyped();
    }
    box->addWidget(new QLabel("ENTER - Próximo campo / Confirmar     ESC - Cancelar", this));
    if (!edits_.isEmpty())
        edits_.first()->setFocus();
}

QLineEdit* Tfrmocorrencia::addEdit(const QString& label, int maxLength) {
    auto* edit = new QLineEdit(this);
    edit->setProperty("rotulo", label);
    edit->setMinimumWidth(360);
    tv::forceCase(edit, tv::LetterCase::Upper);
    tv::limitTyping(edit, maxLength);
    tv::setFocusColor(edit, false);
    tv::KeyRouter::onKeyDown(edit, [this, edit](int& key, Qt::KeyboardModifiers) { edtKeyDown(edit, key); });
    tv::KeyRouter::onKeyPress(edit, [](QChar& ch) {
        if (tv::isRefusedChar(ch))
            ch = QChar();
    });
    edits_ << edit;
    return edit;
}

void Tfrmocorrencia::edtKeyDown(QLineEdit* edit, int& key) {
    switch (key) {
    case Qt::Key_Escape:
        key = 0;
        reject();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = key == Qt::Key_Up ? -1 : 1;
        key = 0;
        // In the return-reason box, UP and DOWN move the list's selection, clamped at both ends:
        // UP on row 0 stays on row 0. In any other box they move between boxes, stopping at the
        // first and the last.
        if (edit == edtalinea && lstalineas->count() > 0) {
            lstalineas->setCurrentRow(qBound(0, lstalineas->currentRow() + step, lstalineas->count() - 1));
        } else {
            const int at = edits_.indexOf(edit) + step;
            if (at >= 0 && at < edits_.size())
                edits_.at(at)->setFocus();
        }
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        key = 0;
        // A return cannot go past this box until a reason is taken. Pressing ENTER again takes the
        // same single row that takeReason left.
        if (edit == edtalinea && !takeReason())
            return;
        // The account and the supplier are what the event is about: nothing goes on without them.
        if (edit == edtdestino && edit->text().trimmed().isEmpty()) {
            tv::beep();
            return;
        }
        // The note box is always last, so ENTER there accepts. For example, a deposit has two
        // boxes: ENTER on the account moves to the note, and ENTER on the note closes the dialog.
        const int at = edits_.indexOf(edit) + 1;
        if (at < edits_.size())
            edits_.at(at)->setFocus();
        else
            accept();
        return;
    }
    default:
        return;
    }
}

void Tfrmocorrencia::alineaTyped() {
    // Any edit drops the earlier choice, so a reason that was taken and then altered must be taken
    // again.
    chosen_.reset();
    shown_ = life_.findReturnReasons(edtalinea->text());
    lstalineas->clear();
    for (const ReturnReason& r : std::as_const(shown_))
        lstalineas->addItem(QString("%1 - %2").arg(r.codigo, 2, 10, QChar('0')).arg(r.descricao));
    if (!shown_.isEmpty())
        lstalineas->setCurrentRow(0);
}

// The reason chosen in the list goes into the box as its code; none found is said at once.
bool Tfrmocorrencia::takeReason() {
    const int row = lstalineas->currentRow();
    // An empty box is refused even when the list has rows.
    if (edtalinea->text().trimmed().isEmpty() || row < 0 || row >= shown_.size()) {
        tv::beep();
        mensagem("Alínea não encontrada na tabela do Banco Central !", 0);
        return false;
    }
    chosen_ = shown_.at(row);
    // setText does not emit textEdited, so the list is not refilled and keeps only the chosen
    // reason.
    edtalinea->setText(QString::number(chosen_->codigo));
    shown_ = {*chosen_};
    lstalineas->clear();
    lstalineas->addItem(QString("%1 - %2").arg(chosen_->codigo, 2, 10, QChar('0')).arg(chosen_->descricao));
    lstalineas->setCurrentRow(0);
    return true;
}

const ReturnReason* Tfrmocorrencia::chosenReason() const {
    return chosen_ ? &*chosen_ : nullptr;
}

ChequeEvent Tfrmocorrencia::event() const {
    ChequeEvent e;
    e.kind = kind_;
    if (edtdestino)
        e.destino = edtdestino->text().trimmed();
    if (edtdestinocnpj)
        e.destinoCnpj = edtdestinocnpj->text().trimmed();
    // alinea is set only when a reason was taken with ENTER in its box.
    if (chosen_)
        e.alinea = chosen_->codigo;
    e.obs = edtobs->text().trimmed();
    return e;
}
