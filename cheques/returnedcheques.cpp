/*
 * Reads the returned, unresolved cheques with one statement built by returnedWhere, which joins
 * each cheque to its responsible client and ends with kUnresolved, whose `bom` placeholder read()
 * fills last, after the caller's own values. read() first collects the rows and their movement
 * values, then asks the history of each movement for its last 'V' occurrence to set the return day
 * and alinea, falling back to the due date, and sorts the result. of() runs up to three such
 * look-ups and merges them by rid into a summary. The static helpers total, age and word results
 * already read, without the database.
 */
#include "cheques/returnedcheques.h"

#include "platform/database.h"
#include "util/ufuncoes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Back from the bank and in the shop's hands (ChequeLife::situationOf).
const QString kUnresolved = QStringLiteral("(c.status IS NULL OR c.status <> 'D') AND c.bom = ?");

// The returned cheques that meet the condition, with their responsible client.
QString returnedWhere(const QString& where) {
    // The column order is the one read() reads by position: 10 is the movement, 11 and 12 the
    // responsible client's name and phone, null when the join finds no client.
    return "SELECT c.rid, c.nome, c.cnpj, c.ie, c.documento, c.banco, c.codigo, c.fone, c.valor, "
           "c.vencimento, c.movimento, k.nome, k.fone FROM cheque c LEFT JOIN cliente k ON k.codigo = "
           "c.codigo WHERE " +
           where + " AND " + kUnresolved;
}

} // namespace

ReturnedCheques::ReturnedCheques(tv::Database& db) : db_(db) {}

QList<ReturnedCheque> ReturnedCheques::read(const QString& sql, const QVariantList& params) {
    QList<ReturnedCheque> cheques;
    // Kept index for index beside `cheques`, so the history look-ups below can find each cheque's
    // movement after the first statement is done.
    std::vector<double> movimentos; // of each cheque, NaN for none
    // Read as the engine holds them: the counter asks at every cheque typed.
    db_.each(sql, params + QVariantList{db_.toStorage(false, tv::FieldType::Boolean)},
             [&](const tv::RowReader& r) {
                 ReturnedCheque c;
                 c.rid = r.integer(0);
                 c.nome = r.text(1).trimmed();
                 c.cnpj = r.text(2).trimmed();
                 c.ie = r.text(3).trimmed();
                 c.documento = r.text(4).trimmed();
                 c.banco = r.text(5).trimmed();
                 if (!r.isNull(6))
                     c.codigo = r.integer(6);
                 c.fone = r.text(7).trimmed();
                 c.valor = r.real(8);
                 c.vencimento = r.date(9);
                 c.nomecli = r.text(11).trimmed();
                 c.fonecli = r.text(12).trimmed();
                 // NaN stands for a null movement so that every cheque still pushes one value and
                 // the indexes stay aligned.
                 movimentos.push_back(r.isNull(10) ? std::nan("") : r.real(10));
                 cheques << c;
             });
    // The last return of each, once the cheques are read.
    static const QString lastReturn = QStringLiteral("SELECT data, alinea FROM ocorrencia WHERE movimento = "
                                                     "? AND tipo = 'V' ORDER BY codigo DESC LIMIT 1");
    // A cheque without a movement, or whose history has no 'V' row, keeps an invalid return day
    // and takes its due date; if that is null too, it stays invalid and sorts last.
    for (qsizetype i = 0; i < cheques.size(); ++i) {
        ReturnedCheque& c = cheques[i];
        if (!std::isnan(movimentos[size_t(i)]))
            db_.each(lastReturn, {movimentos[size_t(i)]}, [&c](const tv::RowReader& r) {
                c.devolvido = r.date(0);
                // With no occurrence found, alinea keeps its default of 0.
                c.alinea = int(r.integer(1));
            });
        if (!c.devolvido.isValid())
            c.devolvido = c.vencimento;
    }
    // The oldest first, the same on both engines; a cheque without any date last.
    std::stable_sort(cheques.begin(), cheques.end(), [](const ReturnedCheque& a, const ReturnedCheque& b) {
        if (a.devolvido.isValid() != b.devolvido.isValid())
            return a.devolvido.isValid();
        // Equal days fall back to rid, so two cheques returned on one day always come in the same
        // order.
        return a.devolvido != b.devolvido ? a.devolvido < b.devolvido : a.rid < b.rid;
    });
    return cheques;
}

QList<ReturnedCheque> ReturnedCheques::unresolved() {
    return read(returnedWhere("1 = 1"), {});
}

ReturnedSummary ReturnedCheques::of(const QString& cnpj, const QString& ie, const QVariant& codigo) {
    static const QString byCnpj = returnedWhere("c.cnpj = ?"), byIe = returnedWhere("c.ie = ?"),
                         byClient = returnedWhere("c.codigo = ?");
    // The same cheque can be found by more than one look-up, say by its CNPJ and by its client
    // code; the loop below counts it once by rid.
    QList<ReturnedCheque> found;
    // One look-up per index, so that each is served by its own.
    if (const QString typed = cnpj.trimmed(); !typed.isEmpty())
        found << read(byCnpj, {typed});
    if (const QString typed = ie.trimmed(); !typed.isEmpty())
        found << read(byIe, {typed});
    // A null code or one whose text is blank asks nothing, like an empty CNPJ or IE.
    if (!codigo.isNull() && !codigo.toString().trimmed().isEmpty())
        found << read(byClient, {codigo});
    ReturnedSummary summary;
    for (const ReturnedCheque& c : found) {
        if (summary.rids.contains(c.rid))
            continue;
        summary.rids << c.rid;
        // Rounded per cheque to whole cents: a valor of 150.10 adds 15010.
        summary.cents += std::llround(c.valor * 100);
        // The earliest valid return day wins; cheques without one leave oldest alone.
        if (c.devolvido.isValid() && (!summary.oldest.isValid() || c.devolvido < summary.oldest))
            summary.oldest = c.devolvido;
    }
    return summary;
}

// A linear search per cheque keeps the clients in order of first appearance; every cheque with a
// null code shares one entry, named "SEM CLIENTE RESPONSÁVEL".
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
            // Taken again after the append, since appending may move the list's storage and leave
            // the old iterator pointing nowhere.
            it = totals.end() - 1;
        }
        ++it->count;
        it->cents += std::llround(c.valor * 100);
    }
    return totals;
}

int ReturnedCheques::daysSince(const ReturnedCheque& cheque, const QDate& today) {
    // Zero when no return day is known; negative when the return day is after `today`.
    return cheque.devolvido.isValid() ? int(cheque.devolvido.daysTo(today)) : 0;
}

QString ReturnedCheques::warningText(const ReturnedSummary& summary) {
    // With 2 cheques and 15010 cents the text begins with "2 cheque(s)" and the total formatted by
    // formatavalor from 150.10.
    QString text = QString("ATENÇÃO: %1 cheque(s) devolvido(s) sem solução, no total de R$ %2")
                       .arg(summary.count())
                       .arg(formatavalor(double(summary.cents) / 100).trimmed());
    if (summary.oldest.isValid())
        text += ", o mais antigo devolvido em " + datatexto(summary.oldest);
    return text + " !";
}
