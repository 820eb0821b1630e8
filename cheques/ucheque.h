#pragma once

#include "cheques/chequeregister.h"

#include <QDateTime>
#include <QDialog>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace Ui {
class Tfrmcheque;
}
class QLineEdit;
namespace tv {
class DbError;
}

// The cheque entry form: enters a new cheque (novo) or changes tblcheque's current one, and stays
// open for the next cheque. The caller sets novo and quem (and the default responsible client, if
// any) and runs exec(). The cheque register checks and saves what the boxes hold; the form shows
// its refusals: a box at fault gets the focus, and a change refused over another workstation's may
// be read again.
class Tfrmcheque : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcheque(QWidget* parent = nullptr);
    ~Tfrmcheque() override;

    bool novo = true;
    int quem = 0;
    QDateTime quando;
    // The responsible client that a new cheque starts with (code and name); none when empty.
    QString codigoclientepadrao;
    QString nomeclientepadrao;

    Ui::Tfrmcheque* ui() const { return ui_.get(); }

    void FormCreate();
    void FormActivate();
    void limpa();
    // Fills the holder's boxes from an earlier cheque of the same holder (chequeanterior).
    void loaddados(const QVariantMap& cheque);
    void btsalvaClick();
    void btcancelaClick();
    void btbuscacliClick();
    void btbuscabancoClick();
    void edtcnpjLookup();
    void edtcnpjCmc7();
    void edtieLookup();
    void edtcodigoLookup();
    void edtcodbancoLookup();
    void edtdataExit(QWidget* sender);
    // Warns of the returned cheques of the holder and the responsible client the boxes show, for
    // a new cheque.
    void avisadevolvidos();

    // 11 digits in the CPF form, 14 in the CNPJ form; any other text as it is.
    static QString formatacpfcnpj(const QString& texto);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void leCheque();
    void mostraCheque(const ChequeRegister::Opened& cheque);
    ChequeFields campos() const;
    QLineEdit* caixa(const QString& campo) const;
    ChequeRegister registro() const;
    void copiaCliente();
    bool clienteCorrente() const;
    void mostraCliente();
    void recusaAlteracao(const tv::DbError& erro);
    void ligaTeclas(QLineEdit* edit);
    QList<QLineEdit*> edits() const;

    std::unique_ptr<Ui::Tfrmcheque> ui_;
    bool ativado_ = false;
    // The cheque opened for change, as the form read it, and what its boxes showed then.
    std::optional<ChequeRegister::Opened> lido_;
    ChequeFields mostrado_;
    // The digits of the CMC-7 line read for the cheque in the form; empty when none was.
    QString cmc7_;
};

// The holder's data (cnpj, ie, nome, endereco, bairro, cidade, banco, by field name) of the first
// cheque, in the order of the cheque index `indice`, whose field of that name holds exactly
// `texto`, among all the cheques; empty when there is none. A query of its own: the list keeps its
// order, its rows and its selected cheque.
QVariantMap chequeanterior(const QString& indice, const QString& texto);
