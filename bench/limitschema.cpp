#include "bench/limitschema.h"

#include "bench/datasets.h"

namespace tv::bench {

namespace {

// The orders F6 to F9 and the columns the list's filters and its total read.
const char* const orderColumns[] = {"vencimento", "data", "nome", "documento"};
const QStringList filteredColumns{"data", "vencimento", "nome", "valor"};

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
        statements << QString("CREATE VIRTUAL TABLE lim_cliente_words USING fts5(%1, content='cliente', "
                              "content_rowid='codigo', prefix='1 2 3')")
                          .arg(searchedClientFields().join(", "))
                   << "INSERT INTO lim_cliente_words (lim_cliente_words) VALUES ('rebuild')"
                   << "ANALYZE";
        return statements;
    }
    for (const char* column : orderColumns)
        statements << QString("CREATE INDEX lim_%1 ON cheque (%1 NULLS FIRST, rid) INCLUDE (%2)")
                          .arg(column, others(column).join(", "));
    statements
        << QString("CREATE INDEX lim_cliente_words ON cliente USING gin ((%1))").arg(serverClientWords())
        << "VACUUM ANALYZE";
    return statements;
}

QString serverClientWords() {
    QStringList words;
    for (const QString& field : searchedClientFields())
        words << QString("coalesce(%1, '')").arg(field);
    return QString("to_tsvector('simple', %1)").arg(words.join(" || ' ' || "));
}

QStringList expertSqliteSettings() {
    return {"journal_mode=WAL", "synchronous=FULL", "cache_size=-65536", "mmap_size=268435456"};
}

} // namespace tv::bench
