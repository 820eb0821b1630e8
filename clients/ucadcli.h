#pragma once

#include "clients/clientregister.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class Tfrmcadcli;
}
class QLineEdit;
class QWidget;
namespace tv {
class DbError;
}

// The client edit form: creates a client or supplier (novo) or changes tblcli's current one. The
// client register saves what the controls hold: a change writes only what the user changed, and
// only while the client still holds what the form read; the form offers to read a client that
// another workstation changed again. The caller creates it, sets novo, runs exec() and lets it go;
// after a save the saved client is tblcli's current record.
class Tfrmcadcli : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcadcli(QWidget* parent = nullptr);
    ~Tfrmcadcli() override;

    bool novo = false;

    Ui::Tfrmcadcli* ui() const { return ui_.get(); }

    void FormActivate();
    void btsalvaClick();
    void btcancelaClick();
    void btverificacnpjClick();
    void btverificaieClick();
    void edtnomeEnter(QWidget* sender);
    void edtnomeExit(QWidget* sender);
    void edtlimiteExit();
    void edtnomeKeyDown(QWidget* sender, int& key);
    void edtnomeKeyPress(QChar& key);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copiaRegistro();
    void mostraCliente(const std::optional<ClientRegister::Opened>& cliente);
    ClientFields campos() const;
    ClientRegister registro() const;
    void recusaAlteracao(const tv::DbError& erro);
    QList<QLineEdit*> edits() const;

    std::unique_ptr<Ui::Tfrmcadcli> ui_;
    bool ativado_ = false;
    // The client opened for change, as the form read it, and what its controls showed then.
    std::optional<ClientRegister::Opened> lido_;
    ClientFields mostrado_;
};
