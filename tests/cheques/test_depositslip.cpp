// Deposit slips without a window, on a main database made as the tools make it, on both engines:
// the cheques a slip takes from the list's filter (only those in the shop's hands, by due date),
// their deposit under one batch number with an event each, the slip read back by its number, two
// workstations writing slips at once, and a failure in the middle of a slip leaving nothing
// half-written.
#include "cheques/chequelife.h"
#include "cheques/depositslip.h"
#include "platform/dberror.h"
#include "tests/common/commitrefusal.h"
#include "tests/common/connectionloss.h"
#include "tests/common/maindatabase.h"

#include <QTest>
#include <atomic>
#include <thread>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::MainDatabase;

namespace {

struct Cheque {
    const char* documento;
    const char* vencimento;
    double valor;
    const char* status;
    QVariant bom;
    double movimento; // 0: none
};

// The list of a shop: open cheques due in June and July, one deposited, one returned, one open
// cheque that another program wrote without a movement number.
const Cheque kCheques[] = {
    {"000010", "2024-06-20", 150.50, "A", QVariant(), 10},
    {"000011", "2024-06-05", 49.99, "A", true, 11},
    {"000012", "2024-06-10", 300.00, "D", QVariant(), 12},
    {"000013", "2024-06-12", 80.00, "A", false, 13},
    {"000014", "2024-07-15", 1000.00, "A", QVariant(), 14},
    {"000015", "2024-06-25", 20.01, "A", QVariant(), 0},
};

void addCheques(tv::Database& db) {
    for (const Cheque& c : kCheques)
        db.exec("INSERT INTO cheque (nome, documento, vencimento, valor, status, bom, movimento) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {QString("TITULAR ") + c.documento, c.documento,
                 db.toStorage(QDate::fromString(c.vencimento, Qt::ISODate), tv::FieldType::Date), c.valor,
                 c.status, c.bom.isNull() ? QVariant() : db.toStorage(c.bom, tv::FieldType::Boolean),
                 c.movimento > 0 ? QVariant(c.movimento) : QVariant()});
}

QStringList documentos(const QList<SlipCheque>& cheques) {
    QStringList docs;
    for (const SlipCheque& c : cheques)
        docs << c.documento;
    return docs;
}

// The list as the main window filters it: open cheques due in June.
std::unique_ptr<tv::Table> juneList(tv::Database& db) {
    auto t = MainDatabase::table(db, "cheque");
    t->setView("vencimento", "vencimento>='2024-06-01' and vencimento<='2024-06-30'", true);
    t->open();
    return t;
}

// Status of every cheque, by document, and how many events the database holds.
QString stored(tv::Database& db) {
    QStringList s;
    for (const QVariantList& r : db.select("SELECT documento, status FROM cheque ORDER BY documento"))
        s << r.at(0).toString() + r.at(1).toString();
    return s.join(' ') +
           QString(" / %1 events").arg(db.selectValue("SELECT count(*) FROM ocorrencia").toInt());
}

} // namespace

class TestDepositSlip : public QObject {
    Q_OBJECT

private slots:
    // A slip takes the cheques of the list's filter that are in the shop's hands, by due date:
    // neither the deposited nor the returned one, nor one the filter leaves out.
    void theOpenChequesOfTheFilter_data() { addBackends(); }
    void theOpenChequesOfTheFilter() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        addCheques(*d.db);
        auto list = juneList(*d.db);
        QCOMPARE(list->recordCount(), 5);
        DepositSlip slip(*d.db);
        const QList<SlipCheque> open = slip.openCheques(*list);
        QCOMPARE(documentos(open), (QStringList{"000011", "000010", "000015"}));
        QCOMPARE(DepositSlip::totalCents(open), 15050 + 4999 + 2001);
        QCOMPARE(open.first().nome, QString("TITULAR 000011"));
        QCOMPARE(open.first().vencimento, QDate(2024, 6, 5));
        // By movement numbers, as a slip started elsewhere gives them: the open ones only.
        QCOMPARE(documentos(slip.openCheques(QList<double>{14, 12, 10, 13})),
                 (QStringList{"000010", "000014"}));
        // Without a filter, every open cheque.
        list->setFiltered(false);
        QCOMPARE(slip.openCheques(*list).size(), 4);
    }

    // The slip deposits its cheques under one batch number, each with its event, and reads back as
    // it was written; the next slip gets the next number.
    void aSlipDepositsItsChequesUnderOneBatch_data() { addBackends(); }
    void aSlipDepositsItsChequesUnderOneBatch() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        addCheques(*d.db);
        auto list = juneList(*d.db);
        DepositSlip slip(*d.db);
        const qint64 lote = slip.deposit(slip.openCheques(*list), "BB AG 1234 CC 5678-9", 4);
        QCOMPARE(lote, 1);
        QCOMPARE(stored(*d.db), QString("000010D 000011D 000012D 000013A 000014A 000015D / 3 events"));
        const auto events = d.db->select("SELECT tipo, destino, quem, lote, situacao, data FROM ocorrencia");
        for (const QVariantList& e : events) {
            QCOMPARE(e.at(0).toString(), QString("D"));
            QCOMPARE(e.at(1).toString(), QString("BB AG 1234 CC 5678-9"));
            QCOMPARE(e.at(2).toInt(), 4);
            QCOMPARE(e.at(3).toLongLong(), lote);
            QCOMPARE(e.at(4).toString(), QString("Depositado"));
            QCOMPARE(d.db->fromStorage(e.at(5), tv::FieldType::Date).toDate(), QDate::currentDate());
        }
        // The cheque without a movement number got one, and its history holds the deposit.
        QVERIFY(d.db->selectValue("SELECT count(*) FROM cheque WHERE movimento IS NULL").toInt() == 0);
        QVERIFY(list->locate("documento", "000015"));
        list->rereadCurrent();
        QCOMPARE(ChequeLife(*list).history().size(), 1);
        QCOMPARE(ChequeLife(*list).situation(), ChequeSituation::Deposited);

        const std::optional<DepositSlipRecord> read = slip.slip(lote);
        QVERIFY(read);
        QCOMPARE(read->conta, QString("BB AG 1234 CC 5678-9"));
        QCOMPARE(read->data, QDate::currentDate());
        QCOMPARE(documentos(read->cheques), (QStringList{"000011", "000010", "000015"}));
        QCOMPARE(DepositSlip::totalCents(read->cheques), 22050);
        QVERIFY(!slip.slip(lote + 1));

        // Nothing of June is left to deposit; the next slip takes July's and the next number.
        QVERIFY(slip.openCheques(*list).isEmpty());
        QCOMPARE(slip.deposit(slip.openCheques(QList<double>{14}), "BB AG 1234 CC 5678-9", 4), lote + 1);
    }

    // What a slip needs is asked before anything is written.
    void aSlipWithoutWhatItNeedsIsRefused() {
        MainDatabase d(Backend::Local);
        addCheques(*d.db);
        auto list = juneList(*d.db);
        DepositSlip slip(*d.db);
        QVERIFY_THROWS_EXCEPTION(ChequeEventRefused, slip.deposit({}, "BB", 1));
        QVERIFY_THROWS_EXCEPTION(ChequeEventRefused, slip.deposit(slip.openCheques(*list), "  ", 1));
        QCOMPARE(stored(*d.db), QString("000010A 000011A 000012D 000013A 000014A 000015A / 0 events"));
    }

    // Two workstations write slips of different cheques at the same moment: each gets a batch
    // number of its own.
    void twoWorkstationsWriteSlipsAtOnce_data() { addBackends(); }
    void twoWorkstationsWriteSlipsAtOnce() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        addCheques(*d.db);
        std::atomic<int> ready = 0;
        qint64 lotes[2] = {0, 0};
        QString errors[2];
        const QList<double> movimentos[2] = {{10, 11}, {14}};
        std::thread workstations[2];
        for (int w = 0; w < 2; ++w)
            workstations[w] = std::thread([&, w] {
                try {
                    tv::Session session(QString("caixa%1").arg(w));
                    auto db = d.connectAgain(session);
                    DepositSlip slip(*db);
                    const QList<SlipCheque> cheques = slip.openCheques(movimentos[w]);
                    ++ready;
                    while (ready < 2)
                        std::this_thread::yield();
                    lotes[w] = slip.deposit(cheques, "CAIXA AG 1", w);
                } catch (const tv::Error& e) {
                    errors[w] = e.text();
                }
            });
        for (std::thread& t : workstations)
            t.join();
        QCOMPARE(errors[0], QString());
        QCOMPARE(errors[1], QString());
        QCOMPARE(QList<qint64>({qMin(lotes[0], lotes[1]), qMax(lotes[0], lotes[1])}), (QList<qint64>{1, 2}));
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM ocorrencia WHERE lote = ?", {lotes[0]}).toInt(), 2);
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM ocorrencia WHERE lote = ?", {lotes[1]}).toInt(), 1);
    }

    // A failure in the middle of a slip (a cheque another workstation deposited or deleted since
    // the slip was shown, the commit refused as a full disk refuses it, the server gone after some
    // cheques were written) leaves every cheque and the history as they were, and says why.
    void nothingHalfWritten_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("failure");
        for (Backend b : tv::test::kBackends)
            for (const char* failure :
                 {"changed elsewhere", "deleted elsewhere", "commit refused", "connection lost"})
                if (b == Backend::Server || QString(failure) != "connection lost")
                    QTest::addRow("%s, %s", backendName(b), failure) << b << failure;
    }
    void nothingHalfWritten() {
        QFETCH(Backend, backend);
        QFETCH(QString, failure);
        MainDatabase d(backend);
        addCheques(*d.db);
        tv::Session other("outraestacao");
        auto second = d.connectAgain(other);
        auto list = juneList(*second);
        DepositSlip slip(*second);
        const QList<SlipCheque> cheques = slip.openCheques(*list);
        QCOMPARE(cheques.size(), 3);
        const QString before = stored(*d.db);
        std::unique_ptr<tv::test::CommitRefusal> refusal;
        std::unique_ptr<tv::test::ConnectionLossOnInsert> loss;
        if (failure == "changed elsewhere")
            d.db->exec("UPDATE cheque SET status = 'D' WHERE documento = '000010'");
        else if (failure == "deleted elsewhere")
            d.db->exec("DELETE FROM cheque WHERE documento = '000010'");
        else if (failure == "commit refused")
            refusal = std::make_unique<tv::test::CommitRefusal>(*second, "UPDATE");
        else
            loss = std::make_unique<tv::test::ConnectionLossOnInsert>(*d.db, "ocorrencia", 2);
        const QString after = stored(*d.db);
        try {
            slip.deposit(cheques, "BB AG 1234", 4);
            QFAIL("the slip went through");
        } catch (const tv::DbError& e) {
            QVERIFY2(e.text().startsWith("Os cheques não foram depositados: nada foi gravado."),
                     qPrintable(e.text()));
            if (failure == "changed elsewhere") {
                QCOMPARE(e.fault(), tv::DbFault::Changed);
                QVERIFY2(e.text().contains("O cheque 000010 de TITULAR 000010 não está mais em aberto"),
                         qPrintable(e.text()));
            } else if (failure == "deleted elsewhere") {
                QCOMPARE(e.fault(), tv::DbFault::Vanished);
                QVERIFY2(
                    e.text().contains("O cheque 000010 de TITULAR 000010 foi excluído por outra estação"),
                    qPrintable(e.text()));
            } else if (failure == "commit refused") {
                QVERIFY2(e.text().contains(refusal->engineText()), qPrintable(e.text()));
            } else {
                QCOMPARE(e.fault(), tv::DbFault::ConnectionLost);
            }
        }
        refusal.reset();
        loss.reset();
        QCOMPARE(stored(*d.db), after);
        QVERIFY(after.endsWith("/ 0 events"));
        if (failure == "commit refused" || failure == "connection lost")
            QCOMPARE(after, before);
    }
};

QTEST_GUILESS_MAIN(TestDepositSlip)
#include "test_depositslip.moc"
