/*
 * Builds the deposit-slip window over the cheques handed to it and drives its two actions. The
 * constructor fills a read-only grid and the total label from cheques_, and routes every key of
 * the two edits through edtKeyDown, which picks deposita or reimprime by the edit the key came
 * from. deposita writes all the cheques under one batch through DepositSlip, keeps the batch
 * number in lote_, reads the written slip back and prints it with imprimebordero. reimprime reads
 * an earlier slip by the typed number and prints it the same way.
 */
#include "cheques/udeposito.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/chequelife.h"
#include "cheques/chequestotal.h"
#include "cheques/uqrdeposito.h"
#include "platform/widgets/editvalidator.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "util/ufuncoes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The logo comes from logo.bmp in dm's working directory, and usapreview chooses between a preview
// shown over parent and the printer.
void imprimebordero(const DepositSlipRecord& slip, QWidget* parent) {
    dm->qrpath.close();
    dm->qrpath.open();
    dm->qrsistema.close();
    dm->qrsistema.open();
    Tqrdeposito bordero(slip);
    bordero.carregalogo(dm->workingDir() + "/logo.bmp");
    if (usapreview())
        bordero.Preview(parent);
    else
        bordero.Print();
}

Tfrmdeposito::Tfrmdeposito(Login& login, tv::Database& db, QList<SlipCheque> cheques, QWidget* parent)
    : QDialog(parent), login_(login), slip_(db), cheques_(std::move(cheques)) {
    setWindowTitle("Borderô de depósito");
    setModal(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel("Cheques em aberto a depositar", this));
    // The grid has one row per cheque, in the order given. It takes no focus, and neither do the
    // buttons, so the focus stays in the two edits.
    gridcheques = new QTableWidget(int(cheques_.size()), 5, this);
    gridcheques->setHorizontalHeaderLabels(
        {"Nome do Titular", "Banco", "Cheque Nro.", "Vencimento", "Valor"});
    gridcheques->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridcheques->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridcheques->setFocusPolicy(Qt::NoFocus);
    gridcheques->verticalHeader()->hide();
    gridcheques->setMinimumSize(680, 300);
    for (int r = 0; r < cheques_.size(); ++r) {
        const SlipCheque& c = cheques_.at(r);
        // A cheque with no valid due date gets an empty cell. The value, column 4, is
        // right-aligned below.
        const QStringList cells{c.nome, c.banco, c.documento,
                                c.vencimento.isValid() ? datatexto(c.vencimento) : QString(),
                                formatavalor(c.valor).trimmed()};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            if (col == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gridcheques->setItem(r, col, item);
        }
    }
    gridcheques->resizeColumnsToContents();
    box->addWidget(gridcheques);
    // DepositSlip::totalCents sums the total in whole cents, the same sum deposita shows in its
    // question.
    lbtotal = chequesTotalLabel(cheques_.size(), DepositSlip::totalCents(cheques_), this);
    box->addWidget(lbtotal);

    auto* form = new QFormLayout;
    box->addLayout(form);
    const auto addEdit = [&](const QString& label, int maxLength) {
        auto* edit = new QLineEdit(this);
        edit->setMinimumWidth(360);
        tv::forceCase(edit, tv::LetterCase::Upper);
        tv::limitTyping(edit, maxLength);
        tv::setFocusColor(edit, false);
        // Every key of both edits goes to edtKeyDown along with the edit it came from, so ENTER
        // deposits from the account box and reprints from the batch box.
        tv::KeyRouter::onKeyDown(
            edit, [this, edit](int& key, Qt::KeyboardModifiers) { executa([&] { edtKeyDown(edit, key); }); });
        // Characters that tv::isRefusedChar rejects are replaced by a null QChar.
        tv::KeyRouter::onKeyPress(edit, [](QChar& ch) {
            if (tv::isRefusedChar(ch))
                ch = QChar();
        });
        form->addRow(label, edit);
        return edit;
    };
    edtconta = addEdit("Conta bancária", 60);
    edtlote = addEdit("Reimprimir o lote nº", 10);
    // Only digits pass the validator, so an empty text is the one case reimprime must turn away
    // before it calls toLongLong.
    edtlote->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtlote));

    auto* botoes = new QHBoxLayout;
    box->addLayout(botoes);
    btdeposita = new QPushButton("ENTER - Depositar", this);
    btreimprime = new QPushButton("F9 - Reimprimir lote", this);
    auto* fechar = new QPushButton("ESC - Fechar", this);
    for (QPushButton* b : {btdeposita, btreimprime, fechar}) {
        // Because the buttons take no focus, a click leaves the focus in the edit the user was in.
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    connect(btdeposita, &QPushButton::clicked, this, [this] { executa([this] { deposita(); }); });
    connect(btreimprime, &QPushButton::clicked, this, [this] { executa([this] { reimprime(); }); });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    edtconta->setFocus();
}

// Each key handled here is set to 0, and any other key is left as it came.
void Tfrmdeposito::edtKeyDown(QLineEdit* edit, int& key) {
    switch (key) {
    case Qt::Key_Escape:
        key = 0;
        reject();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = 0;
        if (edit == edtconta)
            deposita();
        else
            reimprime();
        break;
    case Qt::Key_F9:
        // F9 reprints only from a filled batch box. From anywhere else it just moves the focus
        // there, so a first F9 from the account box never prints.
        key = 0;
        if (edit == edtlote && !edtlote->text().isEmpty())
            reimprime();
        else
            edtlote->setFocus();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down switch between the form's two edits.
        key = 0;
        (edit == edtconta ? edtlote : edtconta)->setFocus();
        break;
    default:
        break;
    }
}

void Tfrmdeposito::deposita() {
    // Once this window has written a batch, another deposit is turned away, so the same cheques
    // are not deposited twice.
    if (lote_ > 0) {
        tv::beep();
        mensagem(QString("Estes cheques já foram depositados no lote %1 !").arg(lote_), 0);
        return;
    }
    if (cheques_.isEmpty()) {
        tv::beep();
        mensagem("Não há cheques em aberto para depositar !", 0);
        return;
    }
    const QString conta = edtconta->text().trimmed();
    if (conta.isEmpty()) {
        tv::beep();
        mensagem("Informe a conta bancária em que os cheques são depositados !", 0);
        edtconta->setFocus();
        return;
    }
    tv::beep();
    // mensagem with 1 asks a yes/no question, and a no leaves everything as it was. The cents are
    // turned into reais before formatting, so 15050 cents becomes 150.5.
    if (!mensagem(QString("Depositar %1 cheque(s), total R$ %2, na conta %3 ?!")
                      .arg(cheques_.size())
                      .arg(formatavalor(double(DepositSlip::totalCents(cheques_)) / 100).trimmed(), conta),
                  1))
        return;
    try {
        // If the register refuses, the throw comes before the assignment, so lote_ stays 0 and the
        // deposit can be tried again.
        lote_ = slip_.deposit(cheques_, conta, login_.quem);
    } catch (const ChequeEventRefused& e) {
        tv::beep();
        mensagem(e.text(), 0);
        return;
    }
    setWindowTitle(QString("Borderô de depósito - lote %1").arg(lote_));
    // The slip is read back by its batch number. If it cannot be read, nothing is printed, but the
    // window still closes as accepted with lote_ set.
    if (const std::optional<DepositSlipRecord> escrito = slip_.slip(lote_))
        imprimebordero(*escrito, this);
    accept();
}

void Tfrmdeposito::reimprime() {
    if (edtlote->text().isEmpty()) {
        edtlote->setFocus();
        return;
    }
    // When no slip has that number, a message is shown and the text is selected, so the next
    // digits typed replace it.
    const std::optional<DepositSlipRecord> escrito = slip_.slip(edtlote->text().toLongLong());
    if (!escrito) {
        tv::beep();
        mensagem(QString("O lote %1 não foi encontrado !").arg(edtlote->text()), 0);
        edtlote->selectAll();
        return;
    }
    imprimebordero(*escrito, this);
}
