#pragma once

#include "cheques/chequelife.h"

#include <QDialog>
#include <QHash>

#include <functional>

class Login;
class QLabel;
class QPushButton;
class QTableWidget;

// The history of the list's selected cheque: its events in the order they were recorded, its
// situation, and a key for each event that can be added. Each asks what it needs
// (Tfrmocorrencia), asks for the access that guards the money's events (a return, a redemption, a
// write-off) as the delete does, and confirms in the system's box before the register records it.
// The window stays on the cheque it was opened for: an event that takes the cheque out of the
// list's filter (a deposit of a list of open cheques) has `mostraCheque` bring it back to the list,
// so that the next key never lands on the cheque beside it.
class Tfrmhistorico : public QDialog {
    Q_OBJECT
public:
    Tfrmhistorico(Login& login, tv::Table& cheques, QWidget* parent = nullptr,
                  std::function<void(qint64)> mostraCheque = {});

    QLabel* lbcheque = nullptr;
    QLabel* lbsituacao = nullptr;
    QTableWidget* gridocorrencias = nullptr;
    QHash<ChequeEventKind, QPushButton*> botoes;

    // Records an event of that kind on the cheque, asking and confirming as above.
    void registra(ChequeEventKind kind);
    void FormKeyDown(int& key);

private:
    void mostra();
    bool voltaAoCheque();
    QString confirmacao(const ChequeEvent& event, const ReturnReason* reason) const;

    Login& login_;
    tv::Table& cheques_;
    const qint64 cheque_; // the list's key of the cheque the window shows
    std::function<void(qint64)> mostraCheque_;
    ChequeLife life_;
};
