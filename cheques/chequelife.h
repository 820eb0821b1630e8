#pragma once

#include "platform/table.h"
#include "util/error.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// What can happen to a cheque after the counter, as the events table (`ocorrencia.tipo`) stores it.
enum class ChequeEventKind : char {
    Deposited = 'D',      // deposited into the shop's bank account
    Compensated = 'C',    // the bank paid it
    Returned = 'V',       // came back from the bank with a return reason (alínea)
    PresentedAgain = 'R', // deposited again after a return
    HandedOver = 'P',     // handed to a supplier as payment
    Redeemed = 'G',       // bought back by the customer
    WrittenOff = 'B',     // given up as lost
    StatusSwitched = 'S', // the list's status command
};

// Where a cheque stands, as its status, its `bom` and its last event leave it.
enum class ChequeSituation {
    Open,           // in the shop's hands
    Deposited,      // at the bank
    PresentedAgain, // at the bank again after a return
    Compensated,
    Returned, // back from the bank, to collect
    HandedOver,
    Redeemed,
    WrittenOff,
};

// An event as the user asks for it: what it needs besides the cheque.
struct ChequeEvent {
    ChequeEventKind kind = ChequeEventKind::Deposited;
    int alinea = 0;      // the return reason of a return
    QString destino;     // the bank account of a deposit or a new presentation; the supplier's name
    QString destinoCnpj; // the supplier's CPF/CNPJ
    QString obs;         // a note
    int quem = 0;        // the user who records it
    qint64 lote = 0;     // the deposit slip's batch number, 0 for none
};

// When an event is written: the day as the database stores it, and the time of day.
struct EventMoment {
    QVariant data;
    QString hora; // "HH:mm:ss"
    // Now, by this workstation's clock.
    static EventMoment now(const tv::Database& db);
};

// One event of a cheque's history, as stored.
struct ChequeEventRecord {
    qint64 codigo = 0;
    QDate data;
    QString hora;
    int quem = 0;
    ChequeEventKind kind = ChequeEventKind::Deposited;
    int alinea = 0;
    QString destino, destinoCnpj;
    qint64 lote = 0;
    QString situacao;
    QString obs;
};

// An event that the cheque's situation does not allow, or that lacks what it needs: the text says
// why, in the user's words.
class ChequeEventRefused : public tv::Error {
public:
    using tv::Error::Error;
};

// A Central Bank return reason of the table `alinea`.
struct ReturnReason {
    int codigo = 0;
    QString descricao;
    bool reapresenta = false; // a cheque returned for it may be presented again
};

// The cheque's life after the counter, without a window: applies an event to the current cheque of
// the cheque table (the list's), writing the event and the cheque's status and `bom` in one
// transaction, checked against the cheque as it stands in the database when the transaction holds
// its lock, so that two workstations recording events on the same cheque take turns and each sees
// the other's. Errors are the project's: ChequeEventRefused for a transition the situation does not
// allow, tv::DbError for the database (DbFault::Vanished when another workstation deleted the
// cheque; the list is read again then).
class ChequeLife {
public:
    explicit ChequeLife(tv::Table& cheques);

    // Records the event on the current cheque; returns the situation it leaves.
    ChequeSituation apply(const ChequeEvent& event);

    // The current cheque's events, oldest first.
    QList<ChequeEventRecord> history();
    // The current cheque's situation as stored now.
    ChequeSituation situation();
    // Why the current cheque, as the table holds it now, does not allow an event of that kind
    // (empty when it does): what a window says before asking anything; apply checks it again
    // under the cheque's lock.
    QString whyNot(ChequeEventKind kind);

    // The return reason of that code; none when the table does not hold it.
    std::optional<ReturnReason> returnReason(int codigo);
    // The return reasons whose code is `typed`, or whose text has a word beginning with it (every
    // reason when empty), by code.
    QList<ReturnReason> findReturnReasons(const QString& typed);

    // The rules, without a database: where a cheque stands, whether a kind of event is allowed
    // from there (the text of the refusal when not, empty when allowed), and the status and `bom`
    // it leaves (a null `bom` when it keeps the cheque's).
    static ChequeSituation situationOf(const QString& status, const QVariant& bom,
                                       std::optional<ChequeEventKind> lastKind);
    static QString refusal(ChequeEventKind kind, ChequeSituation from);
    static QString statusAfter(ChequeEventKind kind, const QString& status);
    static QVariant bomAfter(ChequeEventKind kind);

    // The words for the list's column and the history: "Em aberto", "Devolvido 11", "Repassado".
    static QString situationWords(ChequeSituation situation, int alinea = 0);
    static QString kindWords(ChequeEventKind kind);
    // The situation in words of a cheque of the list: its last event's words, or, before any
    // event, what its status and `bom` say.
    static QString listWords(const QString& status, const QVariant& bom, const QVariant& lastWords);

    // Writes one event of the cheque of that movement number, inside the caller's transaction,
    // with the words of the situation it leaves and its moment (for a deposit slip, which moves
    // many cheques at once, all at the moment it starts).
    static void insertEvent(tv::Database& db, const QVariant& movimento, const ChequeEvent& event,
                            const QString& situacao, const EventMoment& when);

private:
    struct Last {
        std::optional<ChequeEventKind> kind;
        int alinea = 0; // of the last return
    };
    Last lastEvent(const QVariant& movimento);
    void checkNeeds(const ChequeEvent& event);
    QString presentAgainRefusal(int lastAlinea);

    tv::Table& table_;
};

// The list's column of the situation in words: each cheque's last event read once, until the
// list is read again (a filter, a refresh) or the cheque itself is written (a command, an event, a
// change that moves its history to a new movement number). The words of the rows a page shows are
// read together, in one statement; a cheque saved beside the others costs the read of its own
// words, not of every row shown.
class ChequeSituationColumn : public QObject {
public:
    ChequeSituationColumn(tv::Table& cheques, QObject* parent);
    // The words for a row of the list (0-based).
    QString text(int row);

private:
    void readWordsFrom(int row);

    tv::Table& table_;
    QHash<qint64, QVariant> lastWords_; // by record key
};

// The access code that guards the events that change money: a return, a redemption, a write-off.
inline constexpr int kAcessoOcorrencia = 182;
// Whether a kind of event needs that access.
bool precisaAcessoOcorrencia(ChequeEventKind kind);
