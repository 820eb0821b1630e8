// The returned cheques not resolved yet, without a window, on both engines: which cheques count
// (back from the bank and in the shop's hands, whoever marked them), the oldest return first with
// its return reason and the responsible client's name and telephone, the totals per client, and
// the look-up of the warning at the counter by CPF/CNPJ, RG/IE or responsible client.
#include "cheques/returnedcheques.h"
#include "tests/common/maindatabase.h"

#include <QTest>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::MainDatabase;

namespace {

struct Cheque {
    const char* documento;
    const char* cnpj;
    const char* ie;
    QVariant codigo;
    double valor;
    const char* status;
    QVariant bom;
    const char* vencimento;
    double movimento;
    const char* devolvido; // the day of its recorded return, "" for none
    int alinea;
};

const Cheque kCheques[] = {
    // returned here, alínea 11, client 1
    {"000001", "111.444.777-35", "", 1, 100.00, "A", false, "2024-05-01", 1, "2024-05-10", 11},
    // returned here earlier, alínea 21, no client
    {"000002", "111.444.777-35", "", QVariant(), 50.25, "A", false, "2024-04-01", 2, "2024-04-05", 21},
    // marked by the business's other software: no event, its due date counts
    {"000003", "", "12.345.678-9", 2, 10.00, "A", false, "2024-03-01", 3, "", 0},
    // returned, then presented again: at the bank, not counted
    {"000004", "111.444.777-35", "", 1, 999.00, "D", false, "2024-05-01", 4, "2024-05-02", 11},
    // redeemed: resolved
    {"000005", "111.444.777-35", "", 1, 999.00, "D", true, "2024-05-01", 5, "2024-05-03", 11},
    // open and good
    {"000006", "111.444.777-35", "", 1, 999.00, "A", QVariant(), "2024-05-01", 6, "", 0},
    // another holder answered for by client 1
    {"000007", "999.888.777-66", "", 1, 30.00, "A", false, "2024-06-01", 7, "2024-06-02", 12},
};

void fill(tv::Database& db) {
    db.exec("INSERT INTO cliente (codigo, nome, fone) VALUES (1, 'MARIA DAS DORES', '(11) 5555-0101')");
    db.exec("INSERT INTO cliente (codigo, nome, fone) VALUES (2, 'JOAO PEDRO', '(11) 5555-0202')");
    for (const Cheque& c : kCheques) {
        db.exec("INSERT INTO cheque (documento, nome, cnpj, ie, codigo, valor, status, bom, vencimento, "
                "movimento, "
                "fone) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {c.documento, QString("TITULAR ") + c.documento, c.cnpj, c.ie, c.codigo, c.valor, c.status,
                 c.bom.isNull() ? QVariant() : db.toStorage(c.bom, tv::FieldType::Boolean),
                 db.toStorage(QDate::fromString(c.vencimento, Qt::ISODate), tv::FieldType::Date), c.movimento,
                 "(11) 9999-0000"});
        if (QString(c.devolvido).isEmpty())
            continue;
        db.exec("INSERT INTO ocorrencia (movimento, tipo, data) VALUES (?, 'D', ?)",
                {c.movimento, db.toStorage(QDate(2024, 1, 1), tv::FieldType::Date)});
        db.exec("INSERT INTO ocorrencia (movimento, tipo, alinea, data) VALUES (?, 'V', ?, ?)",
                {c.movimento, c.alinea,
                 db.toStorage(QDate::fromString(c.devolvido, Qt::ISODate), tv::FieldType::Date)});
    }
}

} // namespace

class TestReturnedCheques : public QObject {
    Q_OBJECT

private slots:
    void theUnresolvedOldestFirst_data() { addBackends(); }
    void theUnresolvedOldestFirst() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        fill(*d.db);
        const QList<ReturnedCheque> cheques = ReturnedCheques(*d.db).unresolved();
        QStringList seen;
        for (const ReturnedCheque& c : cheques)
            seen << QString("%1 %2 %3 %4 %5 %6")
                        .arg(c.documento, c.devolvido.toString(Qt::ISODate))
                        .arg(c.alinea)
                        .arg(ReturnedCheques::daysSince(c, QDate(2024, 6, 12)))
                        .arg(c.nomecli.isEmpty() ? "-" : c.nomecli, c.fonecli.isEmpty() ? c.fone : c.fonecli);
        QCOMPARE(seen, (QStringList{"000003 2024-03-01 0 103 JOAO PEDRO (11) 5555-0202",
                                    "000002 2024-04-05 21 68 - (11) 9999-0000",
                                    "000001 2024-05-10 11 33 MARIA DAS DORES (11) 5555-0101",
                                    "000007 2024-06-02 12 10 MARIA DAS DORES (11) 5555-0101"}));
        QStringList totals;
        for (const ClientReturns& t : ReturnedCheques::totalsByClient(cheques))
            totals << QString("%1 %2 %3").arg(t.nome).arg(t.count).arg(t.cents);
        QCOMPARE(totals, (QStringList{"JOAO PEDRO 1 1000", "SEM CLIENTE RESPONSÁVEL 1 5025",
                                      "MARIA DAS DORES 2 13000"}));
    }

    // The warning's look-up: by the holder's CPF/CNPJ, by RG/IE, by the responsible client, and by
    // more than one at once without counting a cheque twice.
    void theWarningsLookUp_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("ie");
        QTest::addColumn<QVariant>("codigo");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QDate>("oldest");
        for (Backend b : tv::test::kBackends) {
            const char* n = tv::test::backendName(b);
            QTest::addRow("%s, CPF", n) << b << "111.444.777-35"
                                        << "" << QVariant() << 2 << qint64(15025) << QDate(2024, 4, 5);
            QTest::addRow("%s, RG", n)
                << b << ""
                << "12.345.678-9" << QVariant() << 1 << qint64(1000) << QDate(2024, 3, 1);
            QTest::addRow("%s, client", n) << b << ""
                                           << "" << QVariant(1) << 2 << qint64(13000) << QDate(2024, 5, 10);
            QTest::addRow("%s, CPF and client", n)
                << b << "111.444.777-35"
                << "" << QVariant(1) << 3 << qint64(18025) << QDate(2024, 4, 5);
            QTest::addRow("%s, nobody", n) << b << "222.333.444-05"
                                           << "" << QVariant(2) << 1 << qint64(1000) << QDate(2024, 3, 1);
            QTest::addRow("%s, nothing asked", n) << b << ""
                                                  << "" << QVariant() << 0 << qint64(0) << QDate();
        }
    }
    void theWarningsLookUp() {
        QFETCH(Backend, backend);
        QFETCH(QString, cnpj);
        QFETCH(QString, ie);
        QFETCH(QVariant, codigo);
        QFETCH(int, count);
        QFETCH(qint64, cents);
        QFETCH(QDate, oldest);
        MainDatabase d(backend);
        fill(*d.db);
        const ReturnedSummary s = ReturnedCheques(*d.db).of(cnpj, ie, codigo);
        QCOMPARE(s.count(), count);
        QCOMPARE(s.cents, cents);
        QCOMPARE(s.oldest, oldest);
    }

    void theWarningsWords() {
        ReturnedSummary s;
        s.rids = {1, 2};
        s.cents = 15025;
        s.oldest = QDate(2024, 4, 5);
        QCOMPARE(
            ReturnedCheques::warningText(s),
            QString("ATENÇÃO: 2 cheque(s) devolvido(s) sem solução, no total de R$ 150,25, o mais antigo "
                    "devolvido em 05/04/2024 !"));
    }
};

QTEST_GUILESS_MAIN(TestReturnedCheques)
#include "test_returnedcheques.moc"
