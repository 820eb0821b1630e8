#pragma once

#include "cheques/depositslip.h"

#include <QDialog>

class Login;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Prints a slip as it was written: previewed or straight to the printer, as the workstation's
// reports go.
void imprimebordero(const DepositSlipRecord& slip, QWidget* parent);

// The deposit slip: the cheques given (those in the shop's hands of the list's filter, or of any
// list of movement numbers, DepositSlip::openCheques), their count and total, and the bank
// account they go to. ENTER in the account confirms in the system's box, deposits them all under
// one batch number and prints the slip; ENTER in "Reimprimir o lote" prints an earlier slip again
// by its number. ESC closes.
class Tfrmdeposito : public QDialog {
    Q_OBJECT
public:
    Tfrmdeposito(Login& login, tv::Database& db, QList<SlipCheque> cheques, QWidget* parent = nullptr);

    QTableWidget* gridcheques = nullptr;
    QLabel* lbtotal = nullptr;
    QLineEdit* edtconta = nullptr;
    QLineEdit* edtlote = nullptr;
    QPushButton* btdeposita = nullptr;
    QPushButton* btreimprime = nullptr;

    // The batch number of the slip this window wrote; 0 before.
    qint64 lote() const { return lote_; }

    void deposita();
    void reimprime();

private:
    void edtKeyDown(QLineEdit* edit, int& key);

    Login& login_;
    DepositSlip slip_;
    QList<SlipCheque> cheques_;
    qint64 lote_ = 0;
};
