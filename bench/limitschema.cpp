/*
 * Builds the statements that turn a copy of the database into the best-index limit, the names of
 * what they create, and the expert's SQLite settings. Each list order gets one index on its column
 * then rid, carrying the other filtered columns, and the searched client fields get one word
 * index: an FTS5 table on SQLite, a GIN index over serverClientWords's expression on the server.
 */
#include "bench/limitschema.h"

#include "bench/datasets.h"

namespace tv::bench {

namespace {

// The orders F6 to F9 and the columns the list's filters and its total read.
const char* const orderColumns[] = {"vencimento", "data", "nome", "documento"};
const QStringList filteredColumns{"data", "vencimento", "nome", "valor"};
const QString wordsIndex = QStringLiteral("lim_cliente_words");

// Example: others("nome") gives data, vencimento and valor, while others("documento") keeps all
// four, as documento is an order but not a filter.
QStringList others(const QString& column) {
    QStringList columns = filteredColumns;
    columns.removeAll(column);
    return columns;
}

} // namespace

QStringList searchedClientFields() {
    return {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "endereco"};
}

QStringList bestIndexStatements(Engine engine) {
    QStringList statements;
    if (engine == Engine::Sqlite) {
        for (const char* column : orderColumns)
            statements << QString("CREATE INDEX lim_%1 ON cheque (%1, rid, %2)")
                              .arg(column, others(column).join(", "));
        statements << QString("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='cliente', "
                              "content_rowid='codigo', prefix='1 2 3')")
                          .arg(wordsIndex, searchedClientFields().join(", "))
                   << QString("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(wordsIndex) << "ANALYZE";
        return statements;
    }
    for (const char* column : orderColumns)
        statements << QString("CREATE INDEX lim_%1 ON cheque (%1 NULLS FIRST, rid) INCLUDE (%2)")
                          .arg(column, others(column).join(", "));
    statements << QString("CREATE INDEX %1 ON cliente USING gin ((%2))").arg(wordsIndex, serverClientWords())
               << "VACUUM ANALYZE";
    return statements;
}

QStringList bestIndexNames() {
    QStringList names;
    for (const char* column : orderColumns)
        names << QString("lim_%1").arg(column);
    return names << wordsIndex;
}

QString serverClientWords() {
    QStringList words;
    for (const QString& field : searchedClientFields())
        words << QString("coalesce(%1, '')").arg(field);
    // Each field is coalesced to '' before joining, since a null would make the whole text null;
    // the index is built on this same expression.
    return QString("to_tsvector('simple', %1)").arg(words.join(" || ' ' || "));
}

QStringList expertSqliteSettings() {
    return {"journal_mode=WAL", "synchronous=FULL", "cache_size=-65536", "mmap_size=268435456"};
}

} // namespace tv::bench
