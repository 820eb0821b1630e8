/*
 * Finds the cheques that are still in the shop's hands and deposits them together as one batch; a
 * past batch can also be read back. read() turns query rows into SlipCheque records and sorts them
 * by due date. Both openCheques overloads and slip() get their cheques through it. deposit() holds
 * a lock and draws the next batch number from the event table. For each cheque it sets status 'D'
 * only while the cheque is still open, and it records a Deposited event carrying that number. All
 * of this happens in one transaction. slip() rebuilds a batch from its events and the movement
 * numbers they name.
 */
#include "cheques/depositslip.h"

#include "cheques/chequelife.h"
#include "platform/dberror.h"
#include "platform/query.h"
#include "platform/sqldialect.h"
#include "platform/table.h"
#include "platform/transaction.h"

#include <algorithm>
#include <cmath>

namespace {

// Held while a slip draws its batch number and writes, so that two workstations never share one.
constexpr qint64 kSlipLock = 0x5476426f7264726f; // "TvBordro"

// read() reads the columns by position: 0 is rid, 5 is the due date and 6 is the value.
const QString kColumns = QStringLiteral("rid, movimento, nome, banco, documento, vencimento, valor");

// In the shop's hands: not at the bank, not returned (ChequeLife::situationOf).
QString openCondition() {
    // The single mark takes the stored form of false, so every caller appends it after its own
    // parameters. A cheque counts as open while bom is null or anything other than false.
    return QStringLiteral("(status IS NULL OR status <> 'D') AND (bom IS NULL OR bom <> ?)");
}

void byDueDate(QList<SlipCheque>& cheques) {
    std::stable_sort(cheques.begin(), cheques.end(), [](const SlipCheque& a, const SlipCheque& b) {
        // An invalid QDate orders before any valid one, so cheques without a due date come first.
        // Equal dates fall back to rid, which gives a total order.
        return a.vencimento != b.vencimento ? a.vencimento < b.vencimento : a.rid < b.rid;
    });
}

// A long list of movement numbers is asked in parts the engines' parameter limits take.
constexpr int kPart = 500;

} // namespace

DepositSlip::DepositSlip(tv::Database& db) : db_(db) {}

// The params are bound by position, so their order must match the ? marks in `where`, followed by
// any mark in openCondition().
QList<SlipCheque> DepositSlip::read(const QString& where, const QVariantList& params) {
    QList<SlipCheque> cheques;
    for (const QVariantList& r : db_.select("SELECT " + kColumns + " FROM cheque WHERE " + where, params)) {
        SlipCheque c;
        c.rid = r.at(0).toLongLong();
        c.movimento = r.at(1);
        c.nome = r.at(2).toString().trimmed();
        c.banco = r.at(3).toString().trimmed();
        c.documento = r.at(4).toString().trimmed();
        // A null date comes back as an invalid QDate, which marks a cheque with no due date.
        c.vencimento = db_.fromStorage(r.at(5), tv::FieldType::Date).toDate();
        c.valor = r.at(6).toDouble();
        cheques << c;
    }
    // The same order on both engines, cheques without a due date first.
    byDueDate(cheques);
    return cheques;
}

QList<SlipCheque> DepositSlip::openCheques(const tv::Table& list) {
    QString where = openCondition();
    QVariantList params{db_.toStorage(false, tv::FieldType::Boolean)};
    // An unfiltered list, or one with a blank filter, gives every open cheque.
    if (list.filtered() && !list.filter().trimmed().isEmpty()) {
        const tv::CompiledFilter filter = list.compile(list.filter());
        if (!filter.sql.isEmpty()) {
            where = "(" + filter.sql + ") AND " + where;
            // The filter's parameters go first because its SQL comes first in the text. The false
            // flag stays last to match openCondition().
            params = filter.params + params;
        }
    }
    return read(where, params);
}

QList<SlipCheque> DepositSlip::openCheques(const QList<double>& movimentos) {
    QList<SlipCheque> cheques;
    // A long list is split into parts. For example, 1200 numbers make three queries with 500, 500
    // and 200 marks, and each query gets the false flag as its last parameter.
    for (qsizetype from = 0; from < movimentos.size(); from += kPart) {
        const QList<double> part = movimentos.mid(from, kPart);
        QStringList marks;
        QVariantList params;
        for (double m : part) {
            marks << "?";
            params << m;
        }
        params << db_.toStorage(false, tv::FieldType::Boolean);
        cheques << read("movimento IN (" + marks.join(", ") + ") AND " + openCondition(), params);
    }
    // read() sorts only within each part, so the joined list is sorted again as a whole.
    byDueDate(cheques);
    return cheques;
}

qint64 DepositSlip::totalCents(const QList<SlipCheque>& cheques) {
    qint64 cents = 0;
    for (const SlipCheque& c : cheques)
        cents += qint64(std::llround(c.valor * 100));
    return cents;
}

qint64 DepositSlip::deposit(const QList<SlipCheque>& cheques, const QString& conta, int quem) {
    // Both refusals happen before the transaction, so a refused slip touches nothing.
    if (cheques.isEmpty())
        throw ChequeEventRefused("Não há cheques em aberto para depositar !");
    if (conta.trimmed().isEmpty())
        throw ChequeEventRefused("Informe a conta bancária em que o cheque é depositado !");
    const QVariant falso = db_.toStorage(false, tv::FieldType::Boolean);
    try {
        tv::Transaction transaction(db_);
        // Two workstations cannot read the same MAX(lote) at once, because the lock is held until
        // the commit. For example, a highest stored lote of 41 gives 42, and an empty event table
        // gives 1.
        db_.sqlDialect().lockUntilCommit(db_, kSlipLock);
        const qint64 lote = db_.selectValue("SELECT COALESCE(MAX(lote), 0) + 1 FROM ocorrencia").toLongLong();
        ChequeEvent event;
        event.kind = ChequeEventKind::Deposited;
        event.destino = conta;
        event.quem = quem;
        event.lote = lote;
        // Every event of the slip shares one situation text and one moment, so the whole batch
        // carries the same date.
        const QString situacao = ChequeLife::situationWords(ChequeSituation::Deposited);
        const EventMoment when = EventMoment::now(db_);
        const QString deposit = "UPDATE cheque SET status = 'D' WHERE rid = ? AND " + openCondition();
        static const QString movementOf = QStringLiteral("SELECT movimento FROM cheque WHERE rid = ?");
        for (const SlipCheque& c : cheques) {
            // The row is held from here to the commit; a cheque no longer in the shop's hands is
            // not touched.
            if (db_.exec(deposit, {c.rid, falso}) == 0) {
                // The update found no row, so a count tells a deleted cheque from one that is no
                // longer open. The throw abandons the transaction, which also takes back the
                // cheques already marked in this loop.
                const bool gone =
                    db_.selectValue("SELECT count(*) FROM cheque WHERE rid = ?", {c.rid}).toInt() == 0;
                const QString cheque = QString("O cheque %1 de %2").arg(c.documento, c.nome);
                throw tv::DbError(gone ? cheque + " foi excluído por outra estação."
                                       : cheque +
                                             " não está mais em aberto: outra estação mudou a sua situação.",
                                  gone ? tv::DbFault::Vanished : tv::DbFault::Changed);
            }
            // The movement number as it stands now: a change made elsewhere draws a new one.
            QVariant movimento = db_.selectValue(movementOf, {c.rid});
            // A cheque without a movement number draws one here, so its event can be tied to it.
            if (movimento.isNull()) {
                movimento = double(tv::drawCounter(db_, "sistema", "movimento"));
                db_.exec("UPDATE cheque SET movimento = ? WHERE rid = ?", {movimento, c.rid});
            }
            ChequeLife::insertEvent(db_, movimento, event, situacao, when);
        }
        transaction.commit();
        return lote;
    } catch (const tv::DbError& e) {
        // The fault is kept so that callers can still tell Vanished from Changed under the user's
        // text.
        throw tv::DbError(tv::failureText("Os cheques não foram depositados: nada foi gravado.", e),
                          e.fault());
    }
}

std::optional<DepositSlipRecord> DepositSlip::slip(qint64 lote) {
    const auto events =
        db_.select("SELECT movimento, destino, data FROM ocorrencia WHERE lote = ? ORDER BY codigo", {lote});
    if (events.isEmpty())
        return std::nullopt;
    DepositSlipRecord record;
    record.lote = lote;
    record.conta = events.first().at(1).toString();
    record.data = db_.fromStorage(events.first().at(2), tv::FieldType::Date).toDate();
    QList<double> movimentos;
    for (const QVariantList& e : events)
        movimentos << e.at(0).toDouble();
    // Every cheque of the slip, whatever happened to it since.
    for (qsizetype from = 0; from < movimentos.size(); from += kPart) {
        QStringList marks;
        QVariantList params;
        for (double m : movimentos.mid(from, kPart)) {
            marks << "?";
            params << m;
        }
        record.cheques << read("movimento IN (" + marks.join(", ") + ")", params);
    }
    // The parts were sorted one by one, so the whole slip is put in due-date order again.
    byDueDate(record.cheques);
    return record;
}
