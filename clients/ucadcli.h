#pragma once

#include "platform/table.h"
#include "platform/widgets/shownvalues.h"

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

// The client edit form: creates a client or supplier (novo) or changes tblcli's current one, in one
// transaction when saved. A change writes only the boxes the user changed, and only while the
// client still holds what the form read: another workstation's change is never undone. The caller
// creates it, sets novo, runs exec() and lets it go; after a save the saved client is tblcli's
// current record.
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

    // The client identifier: "5", the number in 11 digits, and the EAN-13 check digit.
    static QString identificador(qint64 codigo);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copiaRegistro();
    void gravaCampos(bool todos);
    void grava();
    void recusaAlteracao(const tv::DbError& erro);
    QString qualCliente() const;
    QList<QLineEdit*> edits() const;
    QList<QWidget*> controlesGravados() const;

    std::unique_ptr<Ui::Tfrmcadcli> ui_;
    bool ativado_ = false;
    // The client opened for change, as the form read it, and what its controls showed then.
    std::optional<tv::Table::RecordImage> lido_;
    tv::ShownValues mostrado_;
};
