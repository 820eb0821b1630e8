/*
 * Builds the SQL that decides when two rows of `cheque` are the same cheque, and uses it to look
 * up a matching row, to gather stored duplicates and to word them for a person. `identityOf`
 * applies one normalisation to four operands, and the same call serves the unique index's
 * expressions, the lookup condition over parameters and the grouping query, so all three compare
 * the same normalised values. `findSameCheque` asks by bank data first and by CMC-7 line only
 * after that, and `groupsOf` cuts key-ordered rows into runs of equal key.
 */
#include "schema/chequeidentity.h"

#include "platform/dberror.h"
#include "platform/fieldtype.h"
#include "util/ufuncoes.h"

#include <optional>

namespace tv::schema {

namespace {

const QString kIdentity = QStringLiteral("identidade");
const QString kLine = QStringLiteral("cmc7");

// Agency, account and cheque number without the punctuation typed or not and without leading
// zeros; `operand` is a column or a parameter.
QString digitsOf(const QString& operand) {
    // NULL becomes '' and the zeros are stripped last, so " 0012-3 " becomes "0012-3", then
    // "00123", then "123"; a value made only of zeros or punctuation ends as ''.
    return QString("ltrim(replace(replace(replace(replace(trim(coalesce(%1, '')), '-', ''), '.', ''), '/', "
                   "''), ' ', ''), '0')")
        .arg(operand);
}

// Only surrounding spaces go and NULL becomes ''; case and inner text of the bank's name are kept.
QString bankOf(const QString& operand) {
    return QString("trim(coalesce(%1, ''))").arg(operand);
}

// The same function of a column and of a parameter, so that the engine normalises both alike.
const QString kParameter = QStringLiteral("CAST(? AS TEXT)");

// The order of the result is the order of the four arguments, and `sameChequeCondition` pairs
// stored and given terms by that position.
QStringList identityOf(const QString& banco, const QString& agencia, const QString& conta,
                       const QString& documento) {
    return {bankOf(banco), digitsOf(agencia), digitsOf(conta), digitsOf(documento)};
}

// A number or account that normalises to '' (empty, "000", "-") leaves the row out of the identity
// check and out of the unique index.
QString identifiedCondition() {
    return digitsOf("documento") + " <> '' AND " + digitsOf("conta") + " <> ''";
}

const char* const kStoredColumns =
    "rid, movimento, data, valor, nome, banco, agencia, conta, documento, cmc7";

// Positions follow `kStoredColumns`, so `row` must start at `rid`; the date is read back through
// the database's own storage conversion.
StoredCheque storedCheque(Database& db, const QVariantList& row) {
    StoredCheque c;
    c.rid = row.at(0).toLongLong();
    c.movimento = row.at(1);
    c.data = db.fromStorage(row.at(2), FieldType::Date).toDate();
    c.valor = row.at(3);
    c.nome = row.at(4).toString();
    c.banco = row.at(5).toString();
    c.agencia = row.at(6).toString();
    c.conta = row.at(7).toString();
    c.documento = row.at(8).toString();
    c.cmc7 = row.at(9).toString();
    return c;
}

// The rows ordered by their key (the first `keyCount` columns), then as entered; rows of the same
// key next to each other make a group.
QList<QList<StoredCheque>> groupsOf(Database& db, const QStringList& keys, const QString& where) {
    // The key expressions come first in each row and lead the ordering, so equal keys are adjacent
    // and, by `rid`, in the order they were entered.
    const QString sql = QString("SELECT %1, %2 FROM cheque WHERE %3 ORDER BY %4, rid")
                            .arg(keys.join(", "), kStoredColumns, where, keys.join(", "));
    QList<QList<StoredCheque>> groups;
    std::optional<QVariantList> lastKey;
    QList<StoredCheque> group;
    const auto close = [&] {
        // A run of one row is no duplicate and is dropped.
        if (group.size() > 1)
            groups << group;
        group.clear();
    };
    for (const QVariantList& row : db.select(sql)) {
        // The key is compared as computed by the engine, so normalisation happens once, in SQL.
        const QVariantList key = row.mid(0, keys.size());
        if (!lastKey || *lastKey != key)
            close();
        lastKey = key;
        group << storedCheque(db, row.mid(keys.size()));
    }
    close();
    return groups;
}

} // namespace

QStringList chequeIdentityExpressions() {
    return identityOf("banco", "agencia", "conta", "documento");
}

QString chequeIdentifiedCondition() {
    return identifiedCondition();
}

QString chequeIdentityIndex() {
    return kIdentity;
}

QString chequeLineIndex() {
    return kLine;
}

QString chequeIdentityIndexName() {
    return "cheque_" + kIdentity;
}

QString chequeLineIndexName() {
    return "cheque_" + kLine;
}

QString sameChequeCondition() {
    const QStringList stored = identityOf("banco", "agencia", "conta", "documento");
    // Each parameter is wrapped in the same functions as its column, so a given "0123" meets a
    // stored "123".
    const QStringList given = identityOf(kParameter, kParameter, kParameter, kParameter);
    QStringList terms;
    for (qsizetype i = 0; i < stored.size(); ++i)
        terms << stored.at(i) + " = " + given.at(i);
    // The identified check applies to the stored row; since the stored and given values must be
    // equal, a given cheque with no number or account matches nothing.
    return terms.join(" AND ") + " AND " + identifiedCondition();
}

QString sameLineCondition() {
    // The line is compared as stored, with no normalisation; `findSameCheque` trims the given one.
    return "cmc7 = " + kParameter + " AND cmc7 <> ''";
}

std::optional<StoredCheque> findSameCheque(Database& db, const QString& banco, const QString& agencia,
                                           const QString& conta, const QString& documento,
                                           const QString& cmc7, std::optional<qint64> except) {
    // The excluded `rid` is added after the condition's own parameters, matching the placeholder
    // order of the finished query.
    const QString other = except ? QStringLiteral(" AND rid <> ?") : QString();
    const auto first = [&](const QString& condition, QVariantList params) -> std::optional<StoredCheque> {
        if (except)
            params << *except;
        const auto rows = db.select(
            QString("SELECT %1 FROM cheque WHERE %2%3 LIMIT 1").arg(kStoredColumns, condition, other),
            params);
        if (rows.isEmpty())
            return std::nullopt;
        return storedCheque(db, rows.first());
    };
    // Each condition has an index of its own; asked apart, each is served by it.
    if (auto same = first(sameChequeCondition(), {banco, agencia, conta, documento}))
        return same;
    // A match by bank data is returned without asking by line; the line is asked only when it is
    // not blank once trimmed.
    if (!cmc7.trimmed().isEmpty())
        return first(sameLineCondition(), {cmc7.trimmed()});
    return std::nullopt;
}

QList<QList<StoredCheque>> duplicateCheques(Database& db) {
    QList<QList<StoredCheque>> groups =
        groupsOf(db, identityOf("banco", "agencia", "conta", "documento"), identifiedCondition());
    // Line groups are appended after the bank-data groups, so the same rows can appear twice.
    groups << groupsOf(db, {"cmc7"}, "cmc7 <> ''");
    return groups;
}

bool chequeIdentityIndexed(Database& db) {
    return db.hasIndex(chequeIdentityIndexName()) && db.hasIndex(chequeLineIndexName());
}

QStringList describeDuplicates(const QList<QList<StoredCheque>>& groups) {
    QStringList lines;
    for (const QList<StoredCheque>& group : groups) {
        // Groups from `groupsOf` hold at least two rows, so `first()` has a row to read.
        const StoredCheque& first = group.first();
        // The first `arg` fills %1 to %5 and the second fills %6 with the count; with no CMC-7
        // line, %5 is left empty.
        lines << QString("Cheque nº %1, banco %2, agência %3, conta %4%5, cadastrado %6 vezes:")
                     .arg(first.documento.trimmed(), first.banco.trimmed(), first.agencia.trimmed(),
                          first.conta.trimmed(), first.cmc7.isEmpty() ? QString() : ", CMC-7 " + first.cmc7)
                     .arg(group.size());
        for (const StoredCheque& c : group)
            lines << QString("  movimento %1, emitido em %2, valor R$ %3, titular %4")
                         .arg(c.movimento.isNull() ? QStringLiteral("sem número")
                                                   : QString::number(c.movimento.toLongLong()),
                              c.data.isValid() ? c.data.toString("dd/MM/yyyy") : QStringLiteral("sem data"),
                              formatavalor(c.valor.toDouble()).trimmed(), c.nome.trimmed());
    }
    return lines;
}

} // namespace tv::schema
