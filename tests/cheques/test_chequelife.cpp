// The cheque's life after the counter without a window, on a main database made as the tools make
// it, on both engines: every kind of event from every situation (accepted with the status, `bom`
// and words it leaves, or refused saying why, writing nothing), the history in order and across a
// change of the cheque, two workstations recording events on the same cheque at once, and a failure
// in the middle of an event leaving nothing half-written.
#include "cheques/chequelife.h"
#include "cheques/chequeregister.h"
#include "platform/dberror.h"
#include "platform/transaction.h"
#include "tests/common/commitrefusal.h"
#include "tests/common/connectionloss.h"
#include "tests/common/maindatabase.h"

#include <QTest>
#include <atomic>
#include <map>
#include <thread>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::MainDatabase;
using Kind = ChequeEventKind;

namespace {

// A few of the Central Bank's return reasons, as the shipped table holds them.
void addReturnReasons(tv::Database& db) {
    for (const auto& [code, text, again] : {std::tuple{11, "Cheque sem fundos - 1ª apresentação", true},
                                            std::tuple{12, "Cheque sem fundos - 2ª apresentação", false},
                                            std::tuple{21, "Cheque sustado ou revogado", true}})
        db.exec("INSERT INTO alinea (codigo, descricao, reapresenta) VALUES (?, ?, ?)",
                {code, QString::fromUtf8(text), db.toStorage(again, tv::FieldType::Boolean)});
}

// A cheque as a situation leaves it: its status, its `bom` and the events that brought it there
// ("D", "V11", ...), written straight into the database.
struct Setup {
    const char* name;
    const char* status;
    QVariant bom;
    QStringList events;
};
const Setup kSetups[] = {
    {"em aberto", "A", QVariant(), {}},
    {"depositado", "D", QVariant(), {"D"}},
    {"reapresentado", "D", false, {"D", "V11", "R"}},
    {"compensado", "D", true, {"D", "C"}},
    {"devolvido 11", "A", false, {"D", "V11"}},
    {"devolvido 12", "A", false, {"D", "V11", "R", "V12"}},
    {"devolvido sem alínea", "A", false, {}}, // marked by the business's other software
    {"repassado", "D", QVariant(), {"P"}},
    {"resgatado", "D", true, {"D", "V11", "G"}},
    {"baixado", "D", false, {"D", "V21", "B"}},
};

const Kind kKinds[] = {Kind::Deposited,  Kind::Compensated, Kind::Returned,   Kind::PresentedAgain,
                       Kind::HandedOver, Kind::Redeemed,    Kind::WrittenOff, Kind::StatusSwitched};

// What each kind does from each situation, one line per situation in the order of kSetups and one
// column per kind in the order of kKinds: the words it leaves, with the status and `bom` after
// ("Depositado D -": `bom` kept null), or "x" for a refusal.
const char* const kExpected[][8] = {
    // D                C                    V                   R                    P               G B S
    {"Depositado D -", "x", "x", "x", "Repassado D -", "Resgatado D 1", "Baixado D -", "Depositado D -"},
    {"x", "Compensado D 1", "Devolvido 11 A 0", "x", "x", "x", "x", "Em aberto A -"},
    {"x", "Compensado D 1", "Devolvido 11 A 0", "x", "x", "x", "x", "Devolvido A 0"},
    {"x", "x", "x", "x", "x", "x", "x", "Em aberto A 1"},
    {"x", "x", "x", "Reapresentado D 0", "x", "Resgatado D 1", "Baixado D 0", "Depositado D 0"},
    {"x", "x", "x", "x", "x", "Resgatado D 1", "Baixado D 0", "Depositado D 0"},
    {"x", "x", "x", "x", "x", "Resgatado D 1", "Baixado D 0", "Depositado D 0"},
    {"x", "x", "x", "x", "x", "x", "x", "Em aberto A -"},
    {"x", "x", "x", "x", "x", "x", "x", "Em aberto A 1"},
    {"x", "x", "x", "x", "x", "x", "x", "Devolvido A 0"},
};

ChequeEvent eventOf(Kind kind) {
    ChequeEvent e;
    e.kind = kind;
    e.quem = 7;
    if (kind == Kind::Returned)
        e.alinea = 11;
    if (kind == Kind::Deposited || kind == Kind::PresentedAgain)
        e.destino = "ITAU AG 1234 CC 56789-0";
    if (kind == Kind::HandedOver) {
        e.destino = "DISTRIBUIDORA BOA VISTA";
        e.destinoCnpj = "11.222.333/0001-81";
    }
    return e;
}

// The `bom` as the table of expectations writes it.
QString bomText(const QVariant& bom) {
    return bom.isNull() ? "-" : bom.toBool() ? "1" : "0";
}

// A new cheque of the situation, written straight into the database; returns its key.
qint64 addCheque(tv::Database& db, const Setup& setup, double movimento) {
    db.exec("INSERT INTO cheque (nome, documento, valor, status, bom, movimento) VALUES (?, ?, ?, ?, ?, ?)",
            {QString("TITULAR ") + setup.name, "000123", 150.0, setup.status,
             setup.bom.isNull() ? QVariant() : db.toStorage(setup.bom, tv::FieldType::Boolean), movimento});
    const qint64 rid = db.selectValue("SELECT max(rid) FROM cheque").toLongLong();
    for (const QString& event : setup.events)
        db.exec("INSERT INTO ocorrencia (movimento, tipo, alinea) VALUES (?, ?, ?)",
                {movimento, event.left(1), event.size() > 1 ? QVariant(event.mid(1).toInt()) : QVariant()});
    return rid;
}

struct Stored {
    QString status;
    QVariant bom;
    int events = 0;
    bool operator==(const Stored&) const = default;
};

Stored storedCheque(tv::Database& db, qint64 rid) {
    const auto rows = db.select("SELECT status, bom, movimento FROM cheque WHERE rid = ?", {rid});
    if (rows.isEmpty())
        return {};
    const QVariantList& r = rows.first();
    return {r.at(0).toString(), db.fromStorage(r.at(1), tv::FieldType::Boolean),
            db.selectValue("SELECT count(*) FROM ocorrencia WHERE movimento = ?", {r.at(2)}).toInt()};
}

char* toString(const Stored& s) {
    return QTest::toString(QString("%1 %2 %3 events").arg(s.status, bomText(s.bom)).arg(s.events));
}

// One workstation's event on a cheque, on a connection of its own in a thread of its own.
class WorkstationThread {
public:
    WorkstationThread(const MainDatabase& d, qint64 rid, ChequeEvent event, const QString& name) {
        thread_ = std::thread([&d, rid, event, name, this] {
            try {
                tv::Session session(name);
                auto db = d.connectAgain(session);
                auto table = MainDatabase::table(*db, "cheque");
                table->open();
                if (!table->gotoRecordKey(rid))
                    throw tv::DbError("cheque não encontrado");
                started_ = true;
                ChequeLife(*table).apply(event);
            } catch (const tv::Error& e) {
                error_ = e.text();
            }
        });
    }
    ~WorkstationThread() {
        if (thread_.joinable())
            thread_.join();
    }
    QString finish() {
        thread_.join();
        return error_;
    }
    bool started() const { return started_; }

private:
    std::thread thread_;
    std::atomic<bool> started_ = false;
    QString error_;
};

} // namespace

class TestChequeLife : public QObject {
    Q_OBJECT

    // One database per engine for the table of transitions: each case has a cheque of its own.
    std::map<Backend, std::unique_ptr<MainDatabase>> shared_;
    double nextMovimento_ = 1000;

    MainDatabase& sharedDatabase(Backend backend) {
        auto& d = shared_[backend];
        if (!d) {
            d = std::make_unique<MainDatabase>(backend);
            addReturnReasons(*d->db);
        }
        return *d;
    }

private slots:
    void cleanupTestCase() { shared_.clear(); }

    void transitions_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        for (Backend b : tv::test::kBackends)
            for (int s = 0; s < int(std::size(kSetups)); ++s)
                for (int k = 0; k < int(std::size(kKinds)); ++k)
                    QTest::addRow("%s, %s, %s", backendName(b), kSetups[s].name,
                                  qPrintable(ChequeLife::kindWords(kKinds[k])))
                        << b << s << k << QString(kExpected[s][k]);
    }
    void transitions() {
        QFETCH(Backend, backend);
        QFETCH(int, setup);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        MainDatabase& d = sharedDatabase(backend);
        const double movimento = ++nextMovimento_;
        const qint64 rid = addCheque(*d.db, kSetups[setup], movimento);
        auto t = d.table("cheque");
        t->open();
        QVERIFY(t->gotoRecordKey(rid));
        ChequeLife life(*t);
        const Stored before = storedCheque(*d.db, rid);
        const QString fromWords = ChequeLife::situationWords(life.situation());

        if (expected == "x") {
            try {
                life.apply(eventOf(kKinds[kind]));
                QFAIL("a transition that the situation does not allow went through");
            } catch (const ChequeEventRefused& e) {
                const bool byReason = kKinds[kind] == Kind::PresentedAgain && fromWords == "Devolvido" &&
                                      QString(kSetups[setup].name) == "devolvido sem alínea";
                if (kKinds[kind] == Kind::PresentedAgain && QString(kSetups[setup].name) == "devolvido 12")
                    QVERIFY2(e.text().contains("alínea 12 (Cheque sem fundos - 2ª apresentação), que não "
                                               "permite reapresentá-lo"),
                             qPrintable(e.text()));
                else if (byReason)
                    QVERIFY2(e.text().contains("sem uma alínea"), qPrintable(e.text()));
                else
                    QVERIFY2(e.text().startsWith("O cheque está " + fromWords.toLower() + ": só um cheque "),
                             qPrintable(e.text()));
            }
            QCOMPARE(storedCheque(*d.db, rid), before);
            QCOMPARE(t->field("status").asString(), before.status);
            QVERIFY(!d.db->inTransaction());
            return;
        }
        const QStringList parts = expected.split(' ');
        const QString words = parts.mid(0, parts.size() - 2).join(' ');
        const ChequeSituation after = life.apply(eventOf(kKinds[kind]));
        const Stored now = storedCheque(*d.db, rid);
        QCOMPARE(now.status, parts.at(parts.size() - 2));
        QCOMPARE(bomText(now.bom), parts.last());
        QCOMPARE(now.events, before.events + 1);
        QCOMPARE(ChequeLife::situationWords(after, kKinds[kind] == Kind::Returned ? 11 : 0), words);
        // The list shows the cheque as it is now, and the event says what it left.
        QCOMPARE(t->recordKey(), rid);
        QCOMPARE(t->field("status").asString(), now.status);
        const ChequeEventRecord last = life.history().last();
        QCOMPARE(char(last.kind), char(kKinds[kind]));
        QCOMPARE(last.situacao, words);
        QCOMPARE(last.quem, 7);
        QCOMPARE(last.data, QDate::currentDate());
        QCOMPARE(last.destino, eventOf(kKinds[kind]).destino);
        QCOMPARE(last.alinea, kKinds[kind] == Kind::Returned ? 11 : 0);
        QCOMPARE(ChequeLife::listWords(now.status, now.bom, last.situacao), words);
    }

    // What an event needs is asked before anything is read or written.
    void anEventWithoutWhatItNeedsIsRefused_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("deposit without an account")
            << int(Kind::Deposited) << "Informe a conta bancária em que o cheque é depositado !";
        QTest::newRow("new presentation without an account")
            << int(Kind::PresentedAgain) << "Informe a conta bancária em que o cheque é depositado !";
        QTest::newRow("hand-over without a supplier")
            << int(Kind::HandedOver) << "Informe o fornecedor a quem o cheque é repassado !";
        QTest::newRow("return without a reason") << int(Kind::Returned) << "Informe a alínea da devolução !";
    }
    void anEventWithoutWhatItNeedsIsRefused() {
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        MainDatabase& d = sharedDatabase(Backend::Local);
        const qint64 rid = addCheque(*d.db, kSetups[1], ++nextMovimento_);
        auto t = d.table("cheque");
        t->open();
        QVERIFY(t->gotoRecordKey(rid));
        ChequeEvent e;
        e.kind = Kind(kind);
        const Stored before = storedCheque(*d.db, rid);
        try {
            ChequeLife(*t).apply(e);
            QFAIL("an event without what it needs went through");
        } catch (const ChequeEventRefused& refused) {
            QCOMPARE(refused.text(), refusal);
        }
        QCOMPARE(storedCheque(*d.db, rid), before);
    }

    // A return for a reason the table does not hold is refused.
    void aReturnNeedsAReasonOfTheTable_data() { addBackends(); }
    void aReturnNeedsAReasonOfTheTable() {
        QFETCH(Backend, backend);
        MainDatabase& d = sharedDatabase(backend);
        const qint64 rid = addCheque(*d.db, kSetups[1], ++nextMovimento_);
        auto t = d.table("cheque");
        t->open();
        QVERIFY(t->gotoRecordKey(rid));
        ChequeEvent e = eventOf(Kind::Returned);
        e.alinea = 99;
        const Stored before = storedCheque(*d.db, rid);
        QVERIFY_THROWS_EXCEPTION(ChequeEventRefused, ChequeLife(*t).apply(e));
        QCOMPARE(storedCheque(*d.db, rid), before);
    }

    // The history in the order it happened, kept when a change gives the cheque a new movement
    // number; the status command is an event of it.
    void theHistoryFollowsTheCheque_data() { addBackends(); }
    void theHistoryFollowsTheCheque() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        addReturnReasons(*d.db);
        auto t = d.table("cheque");
        t->open();
        ChequeRegister r(*t);
        ChequeFields c;
        c.codigo = "1";
        c.data = "15/03/2024";
        c.vencimento = "15/04/2024";
        c.valor = "100,00";
        c.nome = "ZÉ DA SILVA";
        r.append(c);
        ChequeLife life(*t);
        for (Kind k : {Kind::Deposited, Kind::Returned, Kind::PresentedAgain, Kind::Compensated})
            life.apply(eventOf(k));
        r.switchStatus(3);
        const ChequeRegister::Opened opened = r.readCurrent();
        ChequeFields typed = opened.fields;
        typed.descricao = "TROCA";
        r.change(opened, opened.fields, typed);
        QStringList seen;
        for (const ChequeEventRecord& e : life.history())
            seen << ChequeLife::kindWords(e.kind) + ": " + e.situacao;
        QCOMPARE(seen, (QStringList{"Depósito: Depositado", "Devolução: Devolvido 11",
                                    "Reapresentação: Reapresentado", "Compensação: Compensado",
                                    "Status: Em aberto"}));
        QCOMPARE(life.history().last().quem, 3);
        QCOMPARE(t->field("bom").asBoolean(), true);
    }

    // A cheque entered before the movement counter was kept has no number to tie its events by:
    // its first event draws one, in the same transaction, and the next events and the history
    // follow it; two such cheques never share a history.
    void aChequeWithoutMovementNumberGetsOne_data() { addBackends(); }
    void aChequeWithoutMovementNumberGetsOne() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        addReturnReasons(*d.db);
        const Setup open{"sem movimento", "A", QVariant(), {}};
        const qint64 first = addCheque(*d.db, open, 0);
        const qint64 second = addCheque(*d.db, open, 0);
        d.db->exec("UPDATE cheque SET movimento = NULL");
        auto t = d.table("cheque");
        t->open();
        ChequeLife life(*t);
        for (qint64 rid : {first, second}) {
            QVERIFY(t->gotoRecordKey(rid));
            life.apply(eventOf(Kind::Deposited));
            life.apply(eventOf(Kind::Returned));
        }
        const QVariant a = d.db->selectValue("SELECT movimento FROM cheque WHERE rid = ?", {first});
        const QVariant b = d.db->selectValue("SELECT movimento FROM cheque WHERE rid = ?", {second});
        QVERIFY(!a.isNull() && !b.isNull());
        QVERIFY(a.toDouble() != b.toDouble());
        QCOMPARE(storedCheque(*d.db, first), (Stored{"A", false, 2}));
        QCOMPARE(storedCheque(*d.db, second), (Stored{"A", false, 2}));
        QVERIFY(t->gotoRecordKey(first));
        QCOMPARE(life.history().size(), 2);
        QCOMPARE(life.situation(), ChequeSituation::Returned);
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM ocorrencia WHERE movimento IS NULL").toInt(), 0);
    }

    // The return reasons by code or by the beginning of a word of their text.
    void returnReasonsByCodeOrWord_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("code") << "11" << QList<int>{11};
        QTest::newRow("word") << "fundos" << QList<int>{11, 12};
        QTest::newRow("beginning of a word, any case") << "SUST" << QList<int>{21};
        QTest::newRow("nothing typed") << "" << QList<int>{11, 12, 21};
        QTest::newRow("no such code") << "99" << QList<int>{};
    }
    void returnReasonsByCodeOrWord() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, codes);
        MainDatabase& d = sharedDatabase(Backend::Local);
        auto t = d.table("cheque");
        QList<int> found;
        for (const ReturnReason& reason : ChequeLife(*t).findReturnReasons(typed))
            found << reason.codigo;
        QCOMPARE(found, codes);
    }

    // Two workstations record an event on the same cheque at the same moment, while a third holds
    // the cheque: both wait, both are kept, one after the other, each seeing the other's.
    void twoWorkstationsAtOnce_data() { addBackends(); }
    void twoWorkstationsAtOnce() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        const qint64 rid = addCheque(*d.db, kSetups[0], 500);
        ChequeEvent e;
        e.kind = Kind::StatusSwitched;
        std::unique_ptr<WorkstationThread> first, second;
        {
            tv::Transaction holding(*d.db);
            d.db->exec("UPDATE cheque SET nome = nome WHERE rid = ?", {rid});
            first = std::make_unique<WorkstationThread>(d, rid, e, "caixa1");
            second = std::make_unique<WorkstationThread>(d, rid, e, "caixa2");
            QTRY_VERIFY_WITH_TIMEOUT(first->started() && second->started(), 30000);
            QTest::qWait(300); // both are waiting for the cheque now
            holding.commit();
        }
        QCOMPARE(first->finish(), QString());
        QCOMPARE(second->finish(), QString());
        const auto events =
            d.db->select("SELECT tipo, situacao FROM ocorrencia WHERE movimento = 500 ORDER BY codigo");
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(1).toString(), QString("Depositado"));
        QCOMPARE(events.at(1).at(1).toString(), QString("Em aberto"));
        QCOMPARE(storedCheque(*d.db, rid).status, QString("A"));
    }

    // A failure in the middle of an event (the commit refused, as a full disk refuses it; the
    // cheque deleted by another workstation; the server gone before the event, or after the
    // cheque's status was written and before its event) leaves the cheque and its history as they
    // were, and says what failed.
    void nothingHalfWritten_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("failure");
        for (Backend b : tv::test::kBackends)
            for (const char* failure :
                 {"commit refused", "deleted", "connection lost", "connection lost midway"})
                if (b == Backend::Server || !QString(failure).startsWith("connection lost"))
                    QTest::addRow("%s, %s", backendName(b), failure) << b << failure;
    }
    void nothingHalfWritten() {
        QFETCH(Backend, backend);
        QFETCH(QString, failure);
        MainDatabase d(backend);
        addReturnReasons(*d.db);
        const qint64 rid = addCheque(*d.db, kSetups[1], 700);
        addCheque(*d.db, kSetups[0], 701);
        tv::Session other("outraestacao");
        auto second = d.connectAgain(other);
        auto t = MainDatabase::table(*second, "cheque");
        t->open();
        QVERIFY(t->gotoRecordKey(rid));
        const Stored before = storedCheque(*d.db, rid);
        std::unique_ptr<tv::test::CommitRefusal> refusal;
        std::unique_ptr<tv::test::ConnectionLossOnInsert> loss;
        if (failure == "commit refused")
            refusal = std::make_unique<tv::test::CommitRefusal>(*second, "UPDATE");
        else if (failure == "deleted")
            d.db->exec("DELETE FROM cheque WHERE rid = ?", {rid});
        else if (failure == "connection lost midway")
            loss = std::make_unique<tv::test::ConnectionLossOnInsert>(*d.db, "ocorrencia", 1);
        else
            d.db->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                       "current_database() AND pid <> pg_backend_pid()");
        try {
            ChequeLife(*t).apply(eventOf(Kind::Returned));
            QFAIL("the event went through");
        } catch (const tv::DbError& e) {
            QVERIFY2(e.text().startsWith("A devolução do cheque não foi gravada."), qPrintable(e.text()));
            if (failure == "deleted")
                QCOMPARE(e.fault(), tv::DbFault::Vanished);
            if (failure == "commit refused")
                QVERIFY2(e.text().contains(refusal->engineText()), qPrintable(e.text()));
            if (failure.startsWith("connection lost"))
                QCOMPARE(e.fault(), tv::DbFault::ConnectionLost);
        }
        refusal.reset();
        loss.reset();
        if (failure == "deleted") {
            QCOMPARE(storedCheque(*d.db, rid), Stored{});
            QCOMPARE(t->recordCount(), 1);
        } else {
            QCOMPARE(storedCheque(*d.db, rid), before);
        }
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM ocorrencia WHERE tipo = 'V'").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestChequeLife)
#include "test_chequelife.moc"
