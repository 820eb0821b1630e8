/*
 * Builds the same sample table three times and runs each filter through the table cursor on all
 * three: in a SQLite file and in a server database, both with the word index over nome and obs,
 * and in a second SQLite file without it. Each Engine makes its table from the schema definition
 * and fills it with the sample rows plus edge rows. It then opens a Table over it, and run() turns
 * a filter and an order into either a refusal or the keys in reading order. disagreement()
 * compares SQLite with the unindexed SQLite first and only then SQLite with PostgreSQL, so a
 * word-index difference is reported before an engine difference.
 */
#include "tests/platform/backendpair.h"

#include "platform/dberror.h"
#include "platform/sqldialect.h"
#include "platform/table.h"
#include "schema/ddl.h"
#include "tests/common/backends.h"
#include "tests/platform/filtertests.h"

#include <QDate>
#include <limits>
#include <stdexcept>

namespace tv::test {

namespace {

// A row as stored: the sample row and its state code.
struct StoredRow {
    SampleRow sample;
    // Kept apart because SampleRow has no state code; a null here stores SQL NULL, which is what
    // every row taken from sampleRows() gets.
    QVariant uf;
};

// Converts from UTF-8 so that the literals below, with their accents, combining marks and symbols,
// become the same QString for every engine.
QVariant text(const char* value) {
    return QString::fromUtf8(value);
}

// Rows beyond the sample table's: numbers at the edges of their columns (an integer column holds
// 32 bits on the server, a float column the widest doubles), the first and last dates the filter
// language writes, accents as combining marks, letters whose case changes their size or meaning
// (ǅ, İ, ı, ſ, ß, the Kelvin sign, final sigma), letters outside the basic plane, no-break spaces,
// tabs and line breaks.
QList<StoredRow> storedRows() {
    // The largest finite double; row 14 stores it and row 15 its negative, as the float column's
    // extremes.
    constexpr double largest = std::numeric_limits<double>::max();
    QList<StoredRow> rows;
    // The thirteen sample rows keep their ids 1 to 13 and get a null state code; the added rows
    // continue from 14.
    for (const SampleRow& row : sampleRows())
        rows.append({row, QVariant()});
    // Row 14 writes the accents as a base letter plus a combining tilde, acute or cedilla, next to
    // the same words precomposed; 2147483647 is the largest 32-bit integer.
    rows.append({{14, text("JOA\u0303O DA SILVA"), text("café cafe\u0301 ÇA\u0327"), QDate(2024, 1, 15), true,
                  2147483647, largest},
                 text("SP")});
    // The smallest 32-bit integer is written as -2147483647 - 1 because the literal 2147483648
    // does not fit an int, so its negation would not be an int; the state code is in lower case,
    // unlike row 14's.
    rows.append({{15, text("ǅOKIĆ İSTANBUL ıRMAK"), text("ſtraße \u212Aelvin ΣΊΣΥΦΟΣ σίσυφος"),
                  QDate(1, 1, 1), false, -2147483647 - 1, -largest},
                 text("sp")});
    // denorm_min is the smallest positive double, a subnormal one; this row's ativo is null.
    rows.append({{16, text("D'ÁVILA & CIA. — ME"), text("nº 12, 2º andar, ½ sala² (fundos)"),
                  QDate(9999, 12, 31), QVariant(), 2000000000, std::numeric_limits<double>::denorm_min()},
                 text("MG")});
    // A no-break space joins the two name words; -0.0 is negative zero, equal in value to 0 but
    // with its sign bit set; 2024-02-29 is a leap day.
    rows.append(
        {{17, text("O'NEIL\u00a0JR"), text("tab\there\r\nnova linha"), QDate(2024, 2, 29), true, 0, -0.0},
         text("RJ")});
    // 0.1 + 0.2 is the double 0.30000000000000004, not 0.3; this row has no date, ativo or state
    // code.
    rows.append({{18, text("😀 EMOJI 𝐀𝐁𝐂 ﬁm"), text("x"), QVariant(), QVariant(), 1, 0.1 + 0.2}, QVariant()});
    // Two spaces sit inside the name, and the obs words are joined by a hyphen, an underscore,
    // dots and an at sign.
    rows.append({{19, text("maria  silva"), text("MARIA-SILVA_12 maria.silva@example.com"),
                  QDate(2024, 1, 15), true, 10, 100.5},
                 text("")});
    // Percent, underscore, brackets and asterisk are wildcard characters of LIKE and GLOB, stored
    // here as plain text; obs holds both kinds of quote and a backslash.
    rows.append({{20, text("100%_ALGODÃO [50*]"), text("'aspas' \"duplas\" \\barra"), QDate(1999, 12, 31),
                  false, -10, 1e15},
                 text("PR")});
    return rows;
}

// Keyed by id. Its index names are the orders that orders() lists, and two of them are compound:
// uf then nome, and ativo then data. foto is the only Blob field, and the inserts never give it a
// value.
schema::TableDef sampleTable() {
    return {"t",
            {{"id", FieldType::Integer},
             {"nome", FieldType::String, 60},
             {"obs", FieldType::Memo},
             {"uf", FieldType::FixedString, 2},
             {"data", FieldType::Date},
             {"ativo", FieldType::Boolean},
             {"qtd", FieldType::Integer},
             {"valor", FieldType::Float},
             {"foto", FieldType::Blob}},
            "id",
            false,
            {{"nome", {"nome"}},
             {"obs", {"obs"}},
             {"data", {"data"}},
             {"valor", {"valor"}},
             {"qtd", {"qtd"}},
             {"ufnome", {"uf", "nome"}},
             {"ativodata", {"ativo", "data"}}}};
}

} // namespace

// Collects nome, obs and uf of every stored row and skips nulls; repeated texts stay, so the list
// has one entry for each non-null value.
QStringList storedTexts() {
    QStringList texts;
    for (const StoredRow& row : storedRows()) {
        for (const QVariant& value : {row.sample.nome, row.sample.obs, row.uf}) {
            if (!value.isNull())
                texts << value.toString();
        }
    }
    return texts;
}

// One engine: a scratch database of its own holding the table, and the table cursor over it.
class FilterBackendPair::Engine {
public:
    // Creates the table as the program creates its own, fills it and opens the cursor over it.
    Engine(Backend backend, bool wordIndex) : scratch_(backend, "tv_filterpair") {
        Database& db = *scratch_.db;
        const schema::TableDef def = sampleTable();
        // The statements that create the table in this engine's dialect, run in the order they are
        // given.
        for (const QString& statement : schema::createStatements(def, db.sqlDialect()))
            db.exec(statement);
        // Made before the rows go in: the engine keeps it in step with every insert.
        if (wordIndex &&
            !db.sqlDialect().schema().makeWordIndex(db, def.name, def.keyColumn, {"nome", "obs"}))
            throw DbError("the sample table's word index could not be made");
        // Each value passes through toStorage with its field type, so dates, Booleans and texts
        // are written in the form this engine keeps them; foto is left out and stays null.
        for (const StoredRow& row : storedRows()) {
            const SampleRow& s = row.sample;
            db.exec(
                "INSERT INTO t (id, nome, obs, uf, data, ativo, qtd, valor) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {s.id, db.toStorage(s.nome, FieldType::String), db.toStorage(s.obs, FieldType::Memo),
                 db.toStorage(row.uf, FieldType::FixedString), db.toStorage(s.data, FieldType::Date),
                 db.toStorage(s.ativo, FieldType::Boolean), db.toStorage(s.qtd, FieldType::Integer),
                 db.toStorage(s.valor, FieldType::Float)});
        }
        // The cursor is given every field of the definition, foto included, before open().
        table_ = std::make_unique<Table>(db, "t");
        for (const schema::FieldDef& field : def.fields)
            table_->addField(field.name, field.type, field.size);
        table_->open();
    }

    FilterOutcome run(const QString& filter, const QString& order) {
        FilterOutcome outcome;
        try {
            // The order is an index name, or empty for the key; a DbError from setView, as for a
            // filter that cannot be compiled, becomes a refusal carrying its text and no keys.
            table_->setView(order, filter, true);
        } catch (const DbError& error) {
            outcome.refused = true;
            outcome.error = error.text();
            return outcome;
        }
        // Only errors raised by setView count as a refusal; a DbError raised while walking the
        // rows leaves run() and goes to its caller.
        for (table_->first(); !table_->eof(); table_->next())
            outcome.keys.append(table_->recordKey());
        return outcome;
    }

private:
    // Declared before table_, so it is destroyed after it: the cursor goes before the database
    // under it.
    ScratchDatabase scratch_;
    std::unique_ptr<Table> table_;
};

// The engines are made in turn. If one fails, those already made are destroyed along with the
// half-built object, and the DbError is rethrown as std::runtime_error with its text.
FilterBackendPair::FilterBackendPair() {
    try {
        sqlite_ = std::make_unique<Engine>(Backend::Local, true);
        postgres_ = std::make_unique<Engine>(Backend::Server, true);
        sqliteWithoutWordIndex_ = std::make_unique<Engine>(Backend::Local, false);
    } catch (const DbError& error) {
        throw std::runtime_error("cannot make the sample tables: " + error.text().toStdString());
    }
}

FilterBackendPair::~FilterBackendPair() = default;

// Built on the first call: an empty name for key order followed by the seven index names of
// sampleTable(), eight orders in all.
const QStringList& FilterBackendPair::orders() {
    static const QStringList all = [] {
        QStringList names{QString()};
        for (const schema::IndexDef& index : sampleTable().indexes)
            names << index.name;
        return names;
    }();
    return all;
}

FilterOutcome FilterBackendPair::onSqlite(const QString& filter, const QString& order) {
    return sqlite_->run(filter, order);
}

FilterOutcome FilterBackendPair::onPostgres(const QString& filter, const QString& order) {
    return postgres_->run(filter, order);
}

FilterOutcome FilterBackendPair::onSqliteWithoutWordIndex(const QString& filter, const QString& order) {
    return sqliteWithoutWordIndex_->run(filter, order);
}

namespace {

// Renders an outcome for a failure message: keys 3, 1 and 14 become "rows [3 1 14]", and a refusal
// becomes "refused: " plus the error text.
QString described(const FilterOutcome& outcome) {
    if (outcome.refused)
        return QStringLiteral("refused: ") + outcome.error;
    QStringList keys;
    for (const qint64 key : outcome.keys)
        keys << QString::number(key);
    return QStringLiteral("rows [") + keys.join(u' ') + u']';
}

} // namespace

// All three engines run the filter on every call. Two refusals agree whatever their error texts
// say, because only the refused flags and the key lists are compared.
QString FilterBackendPair::disagreement(const QString& filter, const QString& order, bool* refused) {
    const FilterOutcome sqlite = onSqlite(filter, order);
    const FilterOutcome postgres = onPostgres(filter, order);
    const FilterOutcome scanned = onSqliteWithoutWordIndex(filter, order);
    // The indexed and unindexed SQLite results are checked first; when they differ, that is the
    // message returned, even if PostgreSQL differs too.
    if (sqlite.refused != scanned.refused || sqlite.keys != scanned.keys)
        return QStringLiteral(
                   "filter %1, order \"%2\"\n  SQLite:                  %3\n  SQLite, no word index: %4")
            .arg(filter, order, described(sqlite), described(scanned));
    // refused is written only when the outcomes agree; on a disagreement the caller's flag keeps
    // its value.
    if (sqlite.refused == postgres.refused && sqlite.keys == postgres.keys) {
        if (refused)
            *refused = sqlite.refused;
        return QString();
    }
    return QStringLiteral("filter %1, order \"%2\"\n  SQLite:     %3\n  PostgreSQL: %4")
        .arg(filter, order, described(sqlite), described(postgres));
}

} // namespace tv::test
