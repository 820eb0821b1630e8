#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmcadcli;
}
class QLineEdit;
class QWidget;

// The client edit form: creates a client or supplier (novo) or changes tblcli's current one, and
// writes the whole record in one transaction when saved. The caller creates it, sets novo, runs
// exec() and lets it go; after a save the saved client is tblcli's current record.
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
    void gravaCampos();
    QList<QLineEdit*> edits() const;

    std::unique_ptr<Ui::Tfrmcadcli> ui_;
    bool ativado_ = false;
};
