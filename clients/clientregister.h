#pragma once

#include "platform/table.h"

#include <QString>
#include <optional>

// A client as the user fills it in the client form: the texts as typed, the two dates as their
// masks show them ("  /  /    " when blank), the credit limit as typed or as formatted, and the
// state of the check boxes.
struct ClientFields {
    QString nome, fantasia, endereco, numero, complemento, bairro, referencia, cep, idcidade, cidade, uf,
        cnpj, ie, im, fone, email, contato, pagina;
    QString datacadastro, dtnascim;
    QString pai, mae, profissao, conjuge, naturalidade;
    QString limite;
    bool limitar = false;
    QString obs;
    bool cliente = false;
    bool fornecedor = false;

    bool operator==(const ClientFields&) const = default;
};

// The client register, without a window: a new client gets the next number and the identifier made
// from the number it really got; a change writes only what the user changed, over the client as
// read. It works on the client table the windows share, which is left on the saved client. Each
// save is one transaction of the table's database; a failure rolls it back. Errors are the
// project's, with the user's text: tv::ConversionError for a limit that is not an amount, tv::DbError
// for the database (DbFault::Changed or Vanished when another workstation changed or deleted the
// client opened for change, its text naming the client).
class ClientRegister {
public:
    explicit ClientRegister(tv::Table& clients);

    // The client identifier: "5", the number in 11 digits, and the EAN-13 check digit.
    static QString identifier(qint64 code);

    // A client opened for change: the record as read, its code and its fields as the form shows them.
    struct Opened {
        tv::Table::RecordImage record;
        QString codigo;
        ClientFields fields;
    };
    // The table's current client; none when the table shows no record.
    std::optional<Opened> readCurrent();
    // The client opened, as it is stored now (after another workstation changed it): the table goes
    // back to it. Throws DbError when the table no longer holds it.
    Opened readAgain(const Opened& opened);

    // Saves the client: a change of the client opened (the fields whose value differs from what the
    // form showed, and the identifier when it has none), or a new client when none was opened or the
    // one opened is gone. The table then shows every client, on the one saved; returns its code.
    qint64 save(const ClientFields& typed, const std::optional<Opened>& opened, const ClientFields& shown);

    // The client as the user knows it, from the record as read: name and code.
    static QString describe(const tv::Table& clients, const tv::Table::RecordImage& record);

private:
    void write(const ClientFields& typed, const ClientFields* shown);

    tv::Table& table_;
};
