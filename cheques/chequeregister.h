#pragma once

#include "platform/table.h"
#include "util/error.h"

#include <QString>
#include <functional>
#include <optional>

// A cheque as the user fills it in the cheque form: every box's text as typed, the dates as their
// masks show them ("  /  /    " when blank), the value as typed or as formatted on leaving its box,
// and the responsible client's code.
struct ChequeFields {
    QString cnpj, ie, nome, endereco, bairro, cidade, fone;
    QString codigo;
    QString data;
    QString descricao, conta, agencia, documento;
    QString valor;
    QString vencimento;
    QString banco;
    // The 30 digits of the cheque's CMC-7 line when it was read in the form; no box shows them.
    QString cmc7;

    bool operator==(const ChequeFields&) const = default;
};

// The filter fields of the cheque list: the four dates as their masks show them, the texts as
// typed, the client's code, and the status letter ("D", "A", or empty for any status).
struct ChequeListFilter {
    QString dataInicial, dataFinal, vencimentoInicial, vencimentoFinal;
    QString titular, cnpj, ie, documento, banco;
    QString codigo;
    QString status;
};

// A save or a filter refused for what a box holds: the text says why, in the user's words, and
// field() names the cheque field at fault, so that the form can put the focus on its box.
class ChequeRefused : public tv::Error {
public:
    ChequeRefused(QString field, const QString& reason) : tv::Error(reason), field_(std::move(field)) {}
    const QString& field() const { return field_; }

private:
    QString field_;
};

// A save refused because the cheque is stored already (the cashier read it twice, or another
// workstation saved it first): the text names the stored one.
class ChequeDuplicated : public ChequeRefused {
public:
    using ChequeRefused::ChequeRefused;
};

// The cheques, without a window: the checks of a cheque, the movement number, new cheques, changes
// over another workstation's, deletes, the status switch and the list's filter text. It works on the
// cheque table that the list shows, so that the list places what it writes; every write is one
// transaction of the table's database, which a failure rolls back, leaving the list as it was.
// Errors are the project's, with the user's text: ChequeRefused for a box, tv::DbError for the
// database (DbFault::Changed or Vanished when another workstation changed or deleted the cheque
// opened for change), tv::ConversionError for a filter date.
class ChequeRegister {
public:
    explicit ChequeRegister(tv::Table& cheques);

    // Refuses, with the first box at fault in the order the form is filled, a cheque that a save
    // could not convert: no client, a client that is not a code, an issue or a due date that is not
    // a date, a value that is not an amount.
    static void check(const ChequeFields& fields);

    // Raises the movement counter of the company record by one, in one statement, and returns it:
    // two workstations never draw the same number.
    qint64 drawMovement();

    // A cheque opened for change: the record as read, and its fields as the form shows them.
    struct Opened {
        tv::Table::RecordImage record;
        ChequeFields fields;
    };
    // The table's current cheque; throws DbError when there is none.
    Opened readCurrent();
    // The cheque opened, as it is stored now (after another workstation changed it): the list goes
    // back to it. Throws DbError when the list no longer holds it.
    Opened readAgain(const Opened& opened);

    // Refuses with ChequeDuplicated a cheque stored already: the same bank, agency, account and
    // number, or the same CMC-7 line (schema/chequeidentity.h), other than the stored row `except`.
    void refuseCopy(const ChequeFields& fields, std::optional<qint64> except = {});

    // Saves a new cheque, open ("A"), with a new movement number. A refused cheque draws no number;
    // a copy of a stored cheque is refused, even when another workstation saved it a moment before.
    void append(const ChequeFields& fields);
    // Saves the change of the cheque opened (none: the form found none to read): the fields whose
    // text differs from what the form showed, and a new movement number (its history follows it),
    // only while the cheque still
    // holds what was read, and when it does not become a copy of another stored cheque. Refused with
    // DbFault::Changed when another workstation changed it, DbFault::Vanished (and the list read again) when
    // it deleted it; the text names the cheque.
    void change(const std::optional<Opened>& opened, const ChequeFields& shown, const ChequeFields& typed);
    // Deletes the table's current cheque.
    void remove();
    // Switches the current cheque's status: "D" becomes "A", anything else "D"; the switch is an
    // event of the cheque's history, recorded for the user `quem`.
    void switchStatus(int quem = 0);

    // The list's filter text, the typed texts taken literally. A date that is not one raises the
    // conversion error, and a client that is not a code is refused, before anything is built.
    static QString listFilter(const ChequeListFilter& filter);

    // The cheque as the user knows it, from the record as read: number, holder and value.
    static QString describe(const tv::Table& cheques, const tv::Table::RecordImage& record);

private:
    void goTo(const std::optional<Opened>& opened);
    void write(const ChequeFields& typed, const ChequeFields* shown);
    void changeCurrent(const QString& failure, const std::function<void(tv::Table&)>& change);

    tv::Table& table_;
};
