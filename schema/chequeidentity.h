#pragma once

#include "platform/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tv::schema {

// When two rows of `cheque` are the same cheque. The cheque form writes the bank by its name
// (`banco`; `codigobanco` is never written), the agency, the account and the cheque number as
// typed or as the CMC-7 line gave them. Two cheques are the same when those four agree once
// normalised: spaces around taken off, the punctuation a cashier types or leaves out ("-", ".",
// "/", inner spaces) taken out of agency, account and number, and their leading zeros dropped, so
// that "0123" typed by hand meets "123", and "12345-6" meets "123456"; the bank's name is compared
// as written, spaces around aside. A cheque without a number or an account is not identified by
// them. Two cheques with the same CMC-7 line are the same too.
//
// The unique indexes (schema/tables) are made of those very expressions, and the register's check
// asks with them, so the index serves the check and both decide alike on each engine.
//
// The expressions of the index of a cheque's bank data, and the condition of the cheques it holds.
QStringList chequeIdentityExpressions();
QString chequeIdentifiedCondition();
// The indexes' names within the cheque table, and as the database knows them.
QString chequeIdentityIndex();
QString chequeLineIndex();
QString chequeIdentityIndexName();
QString chequeLineIndexName();

// A condition on the stored cheques that are the same as the one given by four parameters, in
// this order: banco, agencia, conta, documento. It holds for no cheque when the one given has no
// number or no account.
QString sameChequeCondition();
// A condition on the stored cheques that hold the CMC-7 line given by one parameter.
QString sameLineCondition();

// A stored cheque, as the messages name it.
struct StoredCheque {
    qint64 rid = 0;
    QVariant movimento;
    QDate data;
    QVariant valor;
    QString nome;
    QString banco, agencia, conta, documento, cmc7;
};

// The first stored cheque (other than the row `except`, when given) that is the same as the one
// given, by its bank data or by its CMC-7 line (when one is given); none when there is none.
std::optional<StoredCheque> findSameCheque(Database& db, const QString& banco, const QString& agencia,
                                           const QString& conta, const QString& documento,
                                           const QString& cmc7, std::optional<qint64> except = {});

// Cheques stored more than once: each group is one cheque, its rows in the order they were
// entered. The same group may show twice, by its bank data and by its CMC-7 line.
QList<QList<StoredCheque>> duplicateCheques(Database& db);

// Whether the database refuses a second copy of a cheque (its unique indexes exist).
bool chequeIdentityIndexed(Database& db);

// The groups in lines for a person: movement, dates, value, holder, bank data.
QStringList describeDuplicates(const QList<QList<StoredCheque>>& groups);

} // namespace tv::schema
