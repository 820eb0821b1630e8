#include "bench/appendbench.h"

#include "platform/transaction.h"

#include <QDate>

namespace tv::bench {

AppendBench::AppendBench(BenchConnections& connections, Table& cheques, const BenchOptions& options)
    : connections_(connections), cheques_(cheques), options_(options) {}

// What the cheque form fills in for a new cheque.
QList<AppendBench::ColumnValue> AppendBench::newCheque(int serial) {
    const QDate today = QDate::currentDate();
    return {{"cnpj", "123.456.789-09"},
            {"nome", "CLIENTE DO TESTE DE DESEMPENHO"},
            {"endereco", "RUA DAS PALMEIRAS 100"},
            {"bairro", "CENTRO"},
            {"cidade", "CURITIBA"},
            {"codigo", 1},
            {"data", today},
            {"descricao", "VENDA NO BALCAO"},
            {"documento", QString("B%1").arg(serial, 8, 10, QChar('0'))},
            {"valor", 100.0 + serial * 0.37},
            {"vencimento", today.addDays(30 + serial % 60)},
            {"banco", "BANCO DO BRASIL"},
            {"movimento", double(serial)},
            {"fone", "4133334444"},
            {"bom", true},
            {"conta", "12345-6"},
            {"agencia", "1234"},
            {"numero", serial},
            {"codigobanco", 1},
            {"status", "C"}};
}

double AppendBench::oursAppend(int serial) {
    const QList<ColumnValue> values = newCheque(serial);
    Stopwatch watch;
    watch.start();
    Transaction t(cheques_);
    cheques_.append();
    for (const ColumnValue& v : values)
        cheques_.field(v.column).setValue(v.value);
    cheques_.post();
    t.commit();
    return watch.stop();
}

QByteArray AppendBench::insertSql() {
    QStringList columns, marks;
    for (const ColumnValue& v : newCheque(0)) {
        columns << v.column;
        marks << "?";
    }
    return ("INSERT INTO cheque (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")").toUtf8();
}

AppendBench::BaselineStatements::BaselineStatements(RawConnection& raw)
    : begin(raw, "BEGIN IMMEDIATE"), insert(raw, insertSql().constData()), commit(raw, "COMMIT") {}

double AppendBench::baselineAppend(BaselineStatements& statements, int serial) {
    const QList<ColumnValue> values = newCheque(serial);
    Stopwatch watch;
    watch.start();
    statements.begin.run();
    for (int i = 0; i < values.size(); ++i)
        bindStored(statements.insert, i + 1, values[i].value);
    statements.insert.run();
    statements.commit.run();
    return watch.stop();
}

Comparison AppendBench::run() {
    RawConnection& raw = connections_.raw();
    const qint64 lastKeyBefore = raw.selectInt64("SELECT COALESCE(MAX(rid), 0) FROM cheque");
    const int listedBefore = cheques_.recordCount();
    BaselineStatements statements(raw);
    int oursSerial = 0, baselineSerial = 0;
    Comparison c = compare(
        "append one cheque and commit it durably (median of single appends)", 2.0, options_.appends,
        [&] { return oursAppend(++oursSerial); },
        [&] { return baselineAppend(statements, ++baselineSerial); });
    requireEqual(cheques_.recordCount() - listedBefore, oursSerial, "appended cheques shown in the list");
    const QByteArray countSql =
        QString("SELECT count(*) FROM cheque WHERE rid > %1").arg(lastKeyBefore).toUtf8();
    requireEqual(qint64(raw.selectInt64(countSql.constData())), qint64(oursSerial + baselineSerial),
                 "appended cheques in the database");
    removeAppended(lastKeyBefore);
    return c;
}

void AppendBench::removeAppended(qint64 lastKeyBefore) {
    cheques_.close();
    RawStatement remove(connections_.raw(), "DELETE FROM cheque WHERE rid > ?");
    remove.bindInt64(1, lastKeyBefore);
    remove.run();
}

} // namespace tv::bench
