#pragma once

#include <QDateTime>
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmcheque;
}
class QLineEdit;

// The cheque entry form: enters a new cheque (novo) or changes tblcheque's current one, each save
// in one transaction, and stays open for the next cheque. The caller sets novo and quem and runs
// exec().
class Tfrmcheque : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcheque(QWidget* parent = nullptr);
    ~Tfrmcheque() override;

    bool novo = true;
    int quem = 0;
    QDateTime quando;

    Ui::Tfrmcheque* ui() const { return ui_.get(); }

    void FormCreate();
    void FormActivate();
    void limpa();
    void loaddados();
    void btsalvaClick();
    void btcancelaClick();
    void btbuscacliClick();
    void btbuscabancoClick();
    void edtcnpjLookup();
    void edtieLookup();
    void edtcodigoLookup();
    void edtcodbancoLookup();
    void edtdataExit(QWidget* sender);

    // 11 digits in the CPF form, 14 in the CNPJ form; any other text as it is.
    static QString formatacpfcnpj(const QString& texto);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copiaCheque();
    void copiaCliente();
    bool clienteCorrente() const;
    void mostraCliente();
    void gravaCampos();
    bool confereCampos() const;
    void abreChequeAlterado();
    void ligaTeclas(QLineEdit* edit);
    QList<QLineEdit*> edits() const;

    std::unique_ptr<Ui::Tfrmcheque> ui_;
    bool ativado_ = false;
    // The cheque opened for change: the holder look-ups move the cheque table, so the save goes
    // back to this record instead of editing whatever is current then.
    qint64 chequeAlterado_ = 0;
};

// Draws the next movement number from the company record in one statement, so two workstations
// never draw the same number.
double proximomovimento();
