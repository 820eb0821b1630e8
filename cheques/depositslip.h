#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace tv {
class Database;
class Table;
} // namespace tv

// A cheque of a deposit slip, as the slip lists it.
struct SlipCheque {
    qint64 rid = 0;
    QVariant movimento;
    QString nome, banco, documento;
    QDate vencimento;
    double valor = 0;
};

// A slip as it was written: its batch number, the account, the day and its cheques.
struct DepositSlipRecord {
    qint64 lote = 0;
    QString conta;
    QDate data;
    QList<SlipCheque> cheques;
};

// Deposit slips without a window: the cheques that can go to the bank together (those in the
// shop's hands), their deposit into one account under one batch number in one transaction, each
// with its event in the history, and a slip read back by its batch number to print it again.
// Errors are the project's: tv::DbError (DbFault::Vanished or Changed naming the cheque another
// workstation deleted or moved meanwhile; nothing is written then).
class DepositSlip {
public:
    explicit DepositSlip(tv::Database& db);

    // The cheques the list shows, under its filter, that are in the shop's hands, by due date.
    QList<SlipCheque> openCheques(const tv::Table& list);
    // The cheques of those movement numbers that are in the shop's hands, by due date: a slip
    // started from elsewhere than the list.
    QList<SlipCheque> openCheques(const QList<double>& movimentos);

    // The total of the cheques in cents, each value rounded as it is shown.
    static qint64 totalCents(const QList<SlipCheque>& cheques);

    // Deposits the cheques into the account, all or none, under a new batch number, which it
    // returns. Each cheque is checked again under its lock: one that another workstation deleted
    // or took out of the shop's hands meanwhile refuses the whole slip.
    qint64 deposit(const QList<SlipCheque>& cheques, const QString& conta, int quem);

    // The slip of that batch number as it was written; none when no slip has it.
    std::optional<DepositSlipRecord> slip(qint64 lote);

private:
    QList<SlipCheque> read(const QString& where, const QVariantList& params);

    tv::Database& db_;
};
