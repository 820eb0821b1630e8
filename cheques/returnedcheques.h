#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace tv {
class Database;
}

// A cheque back from the bank and not resolved yet: in the shop's hands with `bom` false.
struct ReturnedCheque {
    qint64 rid = 0;
    QString nome, cnpj, ie, documento, banco;
    QVariant codigo; // the responsible client, null for none
    QString nomecli, fonecli;
    QString fone; // the holder's
    double valor = 0;
    QDate vencimento;
    int alinea = 0;  // 0 when the business's other software marked it without one
    QDate devolvido; // the day of its return; its due date when no return was recorded here
};

// The returned cheques of one responsible client, for the totals.
struct ClientReturns {
    QVariant codigo; // null: cheques nobody of the register answers for
    QString nome;
    int count = 0;
    qint64 cents = 0;
};

// What the counter is told of someone's returned cheques.
struct ReturnedSummary {
    QList<qint64> rids;
    qint64 cents = 0;
    QDate oldest;
    int count() const { return int(rids.size()); }
};

// The returned cheques not resolved yet, without a window: all of them for their window and
// report, and those of a holder (by CPF/CNPJ or RG/IE) or of a responsible client for the warning
// at the counter. Each look-up reads the cheque table through its indexes (cnpj, ie, codigo) and
// the history through its movement index.
class ReturnedCheques {
public:
    explicit ReturnedCheques(tv::Database& db);

    // Every one, the oldest return first.
    QList<ReturnedCheque> unresolved();
    // Those signed with that CPF/CNPJ or that RG/IE, or that the client of that code answers for
    // (an empty text or a null code asks nothing of it).
    ReturnedSummary of(const QString& cnpj, const QString& ie, const QVariant& codigo);

    // The totals per responsible client, in the order the cheques come (the client of the oldest
    // return first).
    static QList<ClientReturns> totalsByClient(const QList<ReturnedCheque>& cheques);
    // Days since the cheque came back, on `today`.
    static int daysSince(const ReturnedCheque& cheque, const QDate& today);

    // The words of the warning: how many, the total, the oldest return.
    static QString warningText(const ReturnedSummary& summary);

private:
    // The cheques a statement of returnedWhere() finds, with its values.
    QList<ReturnedCheque> read(const QString& sql, const QVariantList& params);

    tv::Database& db_;
};
