#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tfrmfiltro;
}

// The typed texts and the two flag choices of the client filter form, and the filter text that
// they make for the client table. Each typed text is taken literally: its quotes and wildcards are
// only text.
struct FiltroClientes {
    QString nome, fantasia, bairro, cidade, uf, email, fone, profissao, contato, obs, busca;
    int cliente = 2;    // 0 clients, 1 not clients, 2 all
    int fornecedor = 2; // 0 suppliers, 1 not suppliers, 2 all

    QString texto() const;
};

// The client filter form: narrows dm->tblcli by several fields at once. The caller creates it
// with new and runs exec(); the form deletes itself when it closes. Its only outcome is the
// client table's filter text and filtering switch.
class Tfrmfiltro : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmfiltro(QWidget* parent = nullptr);
    ~Tfrmfiltro() override;

    void FormActivate();
    // Replaces the client table's filter by the one the filled fields make, then closes.
    void btaplicaClick();
    // Removes the client table's filter, then closes.
    void btlimpaClick();
    // Closes, leaving the client table's filter as it was.
    void btvoltaClick();
    void edtnomeEnter(QWidget* sender);
    void edtnomeExit(QWidget* sender);
    void edtnomeKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    void edtnomeKeyPress(QChar& key);

    // The fields as they are filled now.
    FiltroClientes campos() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tfrmfiltro> ui;
};
