/*
 * Holds the sample table's column types and rows that the filter test classes share, and a helper
 * that turns a raised DbError into its text.
 */
#include "tests/platform/filtertests.h"

#include "platform/dberror.h"

#include <QDate>
#include <QHash>

namespace tv::test {

ColumnResolver sampleColumns() {
    // Built once and shared by every resolver returned; the lambda reads it without capturing
    // anything.
    static const QHash<QString, FieldType> fields = {
        {"id", FieldType::Integer},     {"nome", FieldType::String}, {"obs", FieldType::Memo},
        {"uf", FieldType::FixedString}, {"data", FieldType::Date},   {"ativo", FieldType::Boolean},
        {"qtd", FieldType::Integer},    {"valor", FieldType::Float}, {"foto", FieldType::Blob},
    };
    // Names match exactly, case included, so "Nome" resolves to nothing, as does any name not in
    // the table; a column that is found carries its name as stored and its type.
    return [](const QString& name) -> std::optional<ColumnInfo> {
        const auto it = fields.constFind(name);
        if (it == fields.constEnd())
            return std::nullopt;
        return ColumnInfo{it.key(), it.value()};
    };
}

namespace {

QVariant text(const char* value) {
    return QString::fromUtf8(value);
}
QVariant date(int y, int m, int d) {
    return QDate(y, m, d);
}
// A default QVariant, used as the null value in the rows below.
const QVariant null;

} // namespace

const QList<SampleRow>& sampleRows() {
    // Thirteen rows with ids 1 to 13 in order. Row 7 has a null name while row 13 has empty texts.
    // Rows 1 and 8 share valor 100.5, and rows 1 and 11 share a date, so orders have ties that the
    // key must break.
    static const QList<SampleRow> rows = {
        {1, text("MARIA DA SILVA"), text("Cliente antigo"), date(2024, 1, 15), true, 10, 100.5},
        {2, text("maria silva"), null, date(2023, 12, 31), false, 0, -3.25},
        {3, text("José D'Ávila"), text("pagou em dia"), null, null, null, null},
        {4, text("JOSÉ SÃO JOÃO"), text("SÃO PAULO"), date(1800, 1, 1), true, -5, 0.0},
        {5, text("BRASILEIRO LTDA"), text("Banco do Brasil"), date(2099, 12, 31), false, 7, 2.5},
        {6, text("ESTRELA*BRILHANTE? [A]"), text("a_b%c\\d"), date(2024, 2, 29), true, 3, 1e6},
        {7, null, text("nome nulo"), date(2024, 1, 16), null, 1, 0.1},
        {8, text("Mariana Braga"), text("MARIANA"), date(2024, 1, 14), false, 2, 100.5},
        {9, text("ANA-MARIA O'NEIL"), text("X_Y"), date(2000, 6, 30), true, 100, -0.5},
        {10, text("ação éter ÇÃO"), text("Ünïcode straße"), date(1999, 12, 31), true, 4, 3.0},
        {11, text("SÃOPAULO ASILVA"), null, date(2024, 1, 15), false, 5, 5.75},
        {12, text("caixa_postal 12"), text("3333"), date(2010, 10, 10), null, 12, 12.0},
        {13, text(""), text(""), null, false, null, null},
    };
    return rows;
}

QString dbErrorOf(const std::function<void()>& call) {
    // Only DbError is caught; any other exception from call passes through, and a call that
    // returns normally gives a null QString.
    try {
        call();
    } catch (const DbError& error) {
        return error.text();
    }
    return QString();
}

} // namespace tv::test
