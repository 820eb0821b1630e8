#pragma once

#include "cheques/chequelife.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;

// Asks what an event of a cheque needs before it is recorded: the bank account of a deposit or a
// new presentation, the supplier of a hand-over (name and CPF/CNPJ), the return reason of a return
// (chosen from the Central Bank's table by its code or by a word of its text), and a note for any.
// ENTER goes to the next box and, on the last, accepts; ESC gives up. The return reason's list
// follows what is typed, UP and DOWN choose in it, and ENTER takes the chosen one.
class Tfrmocorrencia : public QDialog {
    Q_OBJECT
public:
    Tfrmocorrencia(ChequeEventKind kind, ChequeLife& life, QWidget* parent = nullptr);

    // The event as the boxes hold it (without the user).
    ChequeEvent event() const;
    // The return reason chosen, for the confirmation's words.
    const ReturnReason* chosenReason() const;

    QLineEdit* edtdestino = nullptr;     // account or supplier
    QLineEdit* edtdestinocnpj = nullptr; // supplier's CPF/CNPJ
    QLineEdit* edtalinea = nullptr;
    QListWidget* lstalineas = nullptr;
    QLineEdit* edtobs = nullptr;

private:
    QLineEdit* addEdit(const QString& label, int maxLength);
    void edtKeyDown(QLineEdit* edit, int& key);
    void alineaTyped();
    bool takeReason();

    ChequeEventKind kind_;
    ChequeLife& life_;
    QList<QLineEdit*> edits_;
    QList<ReturnReason> shown_; // the reasons the list shows
    std::optional<ReturnReason> chosen_;
};
