#include "cheques/returnedcheques.h"

#include "platform/database.h"
#include "util/ufuncoes.h"

#include <algorithm>
#include <cmath>

namespace {

// Back from the bank and in the shop's hands (ChequeLife::situationOf).
const QString kUnresolved = QStringLiteral("(c.status IS NULL OR c.status <> 'D') AND c.bom = ?");

} // namespace

ReturnedCheques::ReturnedCheques(tv::Database& db) : db_(db) {}

QDate ReturnedCheques::returnDate(const QVariant& movimento) {
    if (movimento.isNull())
        return QDate();
    const QVariant data = db_.selectValue(
        "SELECT data FROM ocorrencia WHERE movimento = ? AND tipo = 'V' ORDER BY codigo DESC LIMIT 1",
        {movimento});
    return db_.fromStorage(data, tv::FieldType::Date).toDate();
}

QList<ReturnedCheque> ReturnedCheques::read(const QString& where, const QVariantList& params) {
    QList<ReturnedCheque> cheques;
    const auto rows = db_.select(
        "SELECT c.rid, c.nome, c.cnpj, c.ie, c.documento, c.banco, c.codigo, c.fone, c.valor, c.vencimento, "
        "c.movimento, k.nome, k.fone FROM cheque c LEFT JOIN cliente k ON k.codigo = c.codigo WHERE " +
            where + " AND " + kUnresolved,
        params + QVariantList{db_.toStorage(false, tv::FieldType::Boolean)});
    for (const QVariantList& r : rows) {
        ReturnedCheque c;
        c.rid = r.at(0).toLongLong();
        c.nome = r.at(1).toString().trimmed();
        c.cnpj = r.at(2).toString().trimmed();
        c.ie = r.at(3).toString().trimmed();
        c.documento = r.at(4).toString().trimmed();
        c.banco = r.at(5).toString().trimmed();
        c.codigo = r.at(6);
        c.fone = r.at(7).toString().trimmed();
        c.valor = r.at(8).toDouble();
        c.vencimento = db_.fromStorage(r.at(9), tv::FieldType::Date).toDate();
        c.nomecli = r.at(11).toString().trimmed();
        c.fonecli = r.at(12).toString().trimmed();
        if (!r.at(10).isNull()) {
            const auto last =
                db_.select("SELECT data, alinea FROM ocorrencia WHERE movimento = ? AND tipo = 'V' "
                           "ORDER BY codigo DESC LIMIT 1",
                           {r.at(10)});
            if (!last.isEmpty()) {
                c.devolvido = db_.fromStorage(last.first().at(0), tv::FieldType::Date).toDate();
                c.alinea = last.first().at(1).toInt();
            }
        }
        if (!c.devolvido.isValid())
            c.devolvido = c.vencimento;
        cheques << c;
    }
    // The oldest first, the same on both engines; a cheque without any date last.
    std::stable_sort(cheques.begin(), cheques.end(), [](const ReturnedCheque& a, const ReturnedCheque& b) {
        if (a.devolvido.isValid() != b.devolvido.isValid())
            return a.devolvido.isValid();
        return a.devolvido != b.devolvido ? a.devolvido < b.devolvido : a.rid < b.rid;
    });
    return cheques;
}

QList<ReturnedCheque> ReturnedCheques::unresolved() {
    return read("1 = 1", {});
}

ReturnedSummary ReturnedCheques::of(const QString& cnpj, const QString& ie, const QVariant& codigo) {
    QList<ReturnedCheque> found;
    // One look-up per index, so that each is served by its own.
    if (!cnpj.trimmed().isEmpty())
        found << read("c.cnpj = ?", {cnpj.trimmed()});
    if (!ie.trimmed().isEmpty())
        found << read("c.ie = ?", {ie.trimmed()});
    if (!codigo.isNull() && !codigo.toString().trimmed().isEmpty())
        found << read("c.codigo = ?", {codigo});
    ReturnedSummary summary;
    for (const ReturnedCheque& c : found) {
        if (summary.rids.contains(c.rid))
            continue;
        summary.rids << c.rid;
        summary.cents += std::llround(c.valor * 100);
        if (c.devolvido.isValid() && (!summary.oldest.isValid() || c.devolvido < summary.oldest))
            summary.oldest = c.devolvido;
    }
    return summary;
}

QList<ClientReturns> ReturnedCheques::totalsByClient(const QList<ReturnedCheque>& cheques) {
    QList<ClientReturns> totals;
    for (const ReturnedCheque& c : cheques) {
        const QString key = c.codigo.isNull() ? QString() : c.codigo.toString();
        auto it = std::find_if(totals.begin(), totals.end(), [&](const ClientReturns& t) {
            return (t.codigo.isNull() ? QString() : t.codigo.toString()) == key;
        });
        if (it == totals.end()) {
            totals << ClientReturns{
                c.codigo, c.codigo.isNull() ? QStringLiteral("SEM CLIENTE RESPONSÁVEL") : c.nomecli, 0, 0};
            it = totals.end() - 1;
        }
        ++it->count;
        it->cents += std::llround(c.valor * 100);
    }
    return totals;
}

int ReturnedCheques::daysSince(const ReturnedCheque& cheque, const QDate& today) {
    return cheque.devolvido.isValid() ? int(cheque.devolvido.daysTo(today)) : 0;
}

QString ReturnedCheques::warningText(const ReturnedSummary& summary) {
    QString text = QString("ATENÇÃO: %1 cheque(s) devolvido(s) sem solução, no total de R$ %2")
                       .arg(summary.count())
                       .arg(formatavalor(double(summary.cents) / 100).trimmed());
    if (summary.oldest.isValid())
        text += ", o mais antigo devolvido em " + datatexto(summary.oldest);
    return text + " !";
}
