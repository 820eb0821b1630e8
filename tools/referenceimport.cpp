#include "tools/referenceimport.h"

#include "platform/sqldialect.h"
#include "platform/transaction.h"
#include "schema/tables.h"
#include "tools/adminerror.h"
#include "tools/bulkinserter.h"
#include "tools/quotedvalue.h"

#include <QHash>
#include <QRegularExpression>

namespace tv::admin {

namespace {

// Checks one text against the size of its field, so that the server never cuts or refuses it.
QString fitted(const CsvTable& csv, qsizetype row, const QString& table, const QString& field,
               const QString& text) {
    const int size = schema::table(table).field(field)->size;
    if (text.size() > size)
        throw AdminError(QString("%1: %2 %3 is longer than %4 characters (it has %5)")
                             .arg(csv.placeOf(row), field, quotedValue(text))
                             .arg(size)
                             .arg(text.size()));
    return text;
}

[[noreturn]] void badRow(const CsvTable& csv, qsizetype row, const QString& what) {
    throw AdminError(QString("%1: %2").arg(csv.placeOf(row), what));
}

// Codes that a list holds once each, with the row that brought each one.
template <typename Code> class UniqueCodes {
public:
    UniqueCodes(const CsvTable& csv, QString what) : csv_(csv), what_(std::move(what)) {}

    void add(const Code& code, const QString& shown, qsizetype row) {
        const auto first = rows_.constFind(code);
        if (first != rows_.constEnd())
            badRow(csv_, row,
                   QString("%1 %2 appears twice (first on line %3)")
                       .arg(what_, shown)
                       .arg(csv_.lineOf(first.value())));
        rows_.insert(code, row);
    }

private:
    const CsvTable& csv_;
    QString what_;
    QHash<Code, qsizetype> rows_;
};

} // namespace

ReferenceList ReferenceList::banks(const CsvTable& csv) {
    const qsizetype code = csv.column("codigo"), name = csv.column("banco"), page = csv.column("pagina");
    ReferenceList list("banco", {"codigo", "banco", "pagina"});
    UniqueCodes<int> codes(csv, "bank code");
    for (qsizetype i = 0; i < csv.rows().size(); ++i) {
        const QStringList& r = csv.rows().at(i);
        bool ok = false;
        const int codigo = r.at(code).trimmed().toInt(&ok);
        if (!ok || codigo < 0)
            badRow(csv, i, QString("bank code %1 is not a number").arg(quotedValue(r.at(code))));
        codes.add(codigo, QString::number(codigo), i);
        const QString banco = r.at(name).trimmed();
        if (banco.isEmpty())
            badRow(csv, i, "the bank name is empty");
        const QString pagina = r.at(page).trimmed();
        list.rows_.append(
            {codigo, fitted(csv, i, "banco", "banco", banco),
             pagina.isEmpty() ? QVariant() : QVariant(fitted(csv, i, "banco", "pagina", pagina))});
    }
    return list;
}

ReferenceList ReferenceList::cities(const CsvTable& csv) {
    static const QRegularExpression ibgeCode("^[0-9]{7}$");
    static const QRegularExpression stateCode("^[A-Z]{2}$");
    const qsizetype id = csv.column("id"), uf = csv.column("uf"), name = csv.column("cidade");
    ReferenceList list("cidades", {"id", "codigouf", "uf", "codigo", "cidade"});
    UniqueCodes<QString> codes(csv, "city code");
    for (qsizetype i = 0; i < csv.rows().size(); ++i) {
        const QStringList& r = csv.rows().at(i);
        const QString code = r.at(id).trimmed();
        if (!ibgeCode.match(code).hasMatch())
            badRow(csv, i, QString("city code %1 is not 7 digits").arg(quotedValue(code)));
        codes.add(code, code, i);
        const QString state = r.at(uf).trimmed();
        if (!stateCode.match(state).hasMatch())
            badRow(csv, i, QString("state %1 is not two capital letters").arg(quotedValue(state)));
        const QString cidade = r.at(name).trimmed();
        if (cidade.isEmpty())
            badRow(csv, i, "the city name is empty");
        list.rows_.append(
            {code, code.left(2), state, code.toInt(), fitted(csv, i, "cidades", "cidade", cidade)});
    }
    return list;
}

ReferenceList ReferenceList::returnReasons(const CsvTable& csv) {
    const qsizetype code = csv.column("codigo"), text = csv.column("descricao"),
                    again = csv.column("reapresenta");
    ReferenceList list("alinea", {"codigo", "descricao", "reapresenta"});
    UniqueCodes<int> codes(csv, "return reason");
    for (qsizetype i = 0; i < csv.rows().size(); ++i) {
        const QStringList& r = csv.rows().at(i);
        bool ok = false;
        const int codigo = r.at(code).trimmed().toInt(&ok);
        if (!ok || codigo <= 0 || codigo > 99)
            badRow(csv, i,
                   QString("return reason %1 is not a number from 1 to 99").arg(quotedValue(r.at(code))));
        codes.add(codigo, QString::number(codigo), i);
        const QString descricao = r.at(text).trimmed();
        if (descricao.isEmpty())
            badRow(csv, i, "the return reason's text is empty");
        const QString flag = r.at(again).trimmed().toUpper();
        if (flag != "S" && flag != "N")
            badRow(csv, i, QString("reapresenta %1 is neither S nor N").arg(quotedValue(r.at(again))));
        list.rows_.append({codigo, fitted(csv, i, "alinea", "descricao", descricao), flag == "S"});
    }
    return list;
}

qint64 ReferenceImporter::write(const ReferenceList& list) {
    db_.exec(QString("DELETE FROM \"%1\"").arg(list.table()));
    BulkInserter inserter(db_, schema::table(list.table()), list.columns());
    constexpr qint64 reportEvery = 500;
    qint64 done = 0;
    for (const QVariantList& row : list.rows()) {
        inserter.add(row);
        if (++done % reportEvery == 0 && progress_)
            progress_(done, list.rows().size());
    }
    inserter.flush();
    return inserter.rowsWritten();
}

qint64 ReferenceImporter::replace(const ReferenceList& list) {
    Transaction t(db_);
    const qint64 n = write(list);
    t.commit();
    return n;
}

qint64 ReferenceImporter::fillIfEmpty(const ReferenceList& list) {
    // Held until the commit, so that the count below sees what another workstation filled.
    constexpr qint64 kFillLock = 0x5476466c6c4c7374; // "TvFllLst"
    Transaction t(db_);
    db_.sqlDialect().lockUntilCommit(db_, kFillLock);
    const bool empty =
        db_.selectValue(QString("SELECT count(*) FROM \"%1\"").arg(list.table())).toLongLong() == 0;
    const qint64 n = empty ? write(list) : 0;
    t.commit();
    return n;
}

} // namespace tv::admin
