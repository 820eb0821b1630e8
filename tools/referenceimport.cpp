#include "tools/referenceimport.h"

#include "schema/tables.h"
#include "tools/adminerror.h"
#include "tools/bulkinserter.h"

#include <QRegularExpression>
#include <QSet>

namespace tv::admin {

namespace {

// Checks one text against the size of its field, so that the server never cuts or refuses it.
QString fitted(const CsvTable& csv, qsizetype row, const QString& table, const QString& field,
               const QString& text) {
    const int size = schema::table(table).field(field)->size;
    if (text.size() > size)
        throw AdminError(QString("line %1: %2 \"%3\" is longer than %4 characters")
                             .arg(csv.lineOf(row))
                             .arg(field, text)
                             .arg(size));
    return text;
}

[[noreturn]] void badRow(const CsvTable& csv, qsizetype row, const QString& what) {
    throw AdminError(QString("line %1: %2").arg(csv.lineOf(row)).arg(what));
}

} // namespace

qint64 ReferenceImporter::importBanks(const CsvTable& csv) {
    const qsizetype code = csv.column("codigo"), name = csv.column("banco"), page = csv.column("pagina");
    QList<QVariantList> rows;
    QSet<int> seen;
    for (qsizetype i = 0; i < csv.rows().size(); ++i) {
        const QStringList& r = csv.rows().at(i);
        bool ok = false;
        const int codigo = r.at(code).trimmed().toInt(&ok);
        if (!ok || codigo < 0)
            badRow(csv, i, QString("bank code \"%1\" is not a number").arg(r.at(code)));
        if (seen.contains(codigo))
            badRow(csv, i, QString("bank code %1 appears twice").arg(codigo));
        seen.insert(codigo);
        const QString banco = r.at(name).trimmed();
        if (banco.isEmpty())
            badRow(csv, i, "the bank name is empty");
        const QString pagina = r.at(page).trimmed();
        rows.append({codigo, fitted(csv, i, "banco", "banco", banco),
                     pagina.isEmpty() ? QVariant() : QVariant(fitted(csv, i, "banco", "pagina", pagina))});
    }
    return replaceRows("banco", {"codigo", "banco", "pagina"}, rows);
}

qint64 ReferenceImporter::importCities(const CsvTable& csv) {
    static const QRegularExpression ibgeCode("^[0-9]{7}$");
    static const QRegularExpression stateCode("^[A-Z]{2}$");
    const qsizetype id = csv.column("id"), uf = csv.column("uf"), name = csv.column("cidade");
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < csv.rows().size(); ++i) {
        const QStringList& r = csv.rows().at(i);
        const QString code = r.at(id).trimmed();
        if (!ibgeCode.match(code).hasMatch())
            badRow(csv, i, QString("city code \"%1\" is not 7 digits").arg(code));
        const QString state = r.at(uf).trimmed();
        if (!stateCode.match(state).hasMatch())
            badRow(csv, i, QString("state \"%1\" is not two capital letters").arg(state));
        const QString cidade = r.at(name).trimmed();
        if (cidade.isEmpty())
            badRow(csv, i, "the city name is empty");
        rows.append({code, code.left(2), state, code.toInt(), fitted(csv, i, "cidades", "cidade", cidade)});
    }
    return replaceRows("cidades", {"id", "codigouf", "uf", "codigo", "cidade"}, rows);
}

qint64 ReferenceImporter::replaceRows(const QString& table, const QStringList& columns,
                                      const QList<QVariantList>& rows) {
    db_.startTransaction();
    try {
        db_.exec(QString("DELETE FROM \"%1\"").arg(table));
        BulkInserter inserter(db_, schema::table(table), columns);
        for (const QVariantList& row : rows)
            inserter.add(row);
        inserter.flush();
        db_.commit();
        return inserter.rowsWritten();
    } catch (...) {
        db_.rollback();
        throw;
    }
}

} // namespace tv::admin
