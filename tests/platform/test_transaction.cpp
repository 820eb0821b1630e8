// The transaction guard: a change commits only when it says so, and any other way out of its scope
// rolls it back, with the cursor showing what it showed before and the first error kept.
#include "platform/dberror.h"
#include "platform/table.h"
#include "platform/transaction.h"
#include "tests/common/testsupport.h"
#include "tests/platform/platformtables.h"

#include <QTest>
#include <stdexcept>

using namespace tv;
using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::PlatformTables;

namespace {

std::unique_ptr<Table> fichaTable(Database& db) {
    auto t = std::make_unique<Table>(db, "ficha");
    t->addField("nome", FieldType::String, 20);
    t->addField("codigo", FieldType::Integer);
    t->setIndexName("nome");
    t->open();
    return t;
}

void fill(Database& db) {
    for (const char* nome : {"ANA", "BRUNO", "CARLA", "DANIEL"})
        db.exec("INSERT INTO ficha (nome, codigo) VALUES (?, 1)", {nome});
}

QStringList names(Table& t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field("nome").asString();
    return out;
}

int stored(Database& db, const QString& nome) {
    return db.selectValue("SELECT count(*) FROM ficha WHERE nome = ?", {nome}).toInt();
}

// What a change meets after it began writing.
struct Fault : std::runtime_error {
    Fault() : std::runtime_error("falha do teste") {}
};

} // namespace

class TestTransaction : public QObject {
    Q_OBJECT

private slots:
    void commitKeepsTheChange_data() { addBackends(); }
    void commitKeepsTheChange() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(*b.db);
        auto t = fichaTable(*b.db);
        {
            Transaction transaction(*t);
            QVERIFY(b.db->inTransaction());
            t->append();
            t->field("nome").setValue("BEATRIZ");
            t->post();
            transaction.commit();
            QVERIFY(!b.db->inTransaction());
        } // leaving after the commit undoes nothing
        QCOMPARE(names(*t), (QStringList{"ANA", "BEATRIZ", "BRUNO", "CARLA", "DANIEL"}));
        Session other("outra");
        QCOMPARE(stored(*b.connectAgain(other), "BEATRIZ"), 1);
    }

    // However the change stops, nothing of it stays: not in the database, not in the cursor (its
    // rows, its order, the record it was on when the change began writing), not as an open edit;
    // and the error that stopped it is the one raised. A first write that is refused has placed
    // nothing: the guard itself takes the table out of its edit.
    void leavingWithoutCommitRollsBack_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("stop");
        for (Backend kind : tv::test::kBackends)
            for (const char* stop : {"error after the writes", "error inside an edit", "later write refused",
                                     "first write refused", "no commit"})
                QTest::addRow("%s %s", backendName(kind), stop) << kind << stop;
    }
    void leavingWithoutCommitRollsBack() {
        QFETCH(Backend, backend);
        QFETCH(QString, stop);
        PlatformTables b(backend);
        fill(*b.db);
        auto t = fichaTable(*b.db);
        const QStringList before = names(*t);
        QVERIFY(t->locate("nome", "BRUNO"));
        const qint64 bruno = t->recordKey();
        const Table::RecordImage read = t->currentImage(); // as a form reads it before the save
        QVERIFY(t->locate("nome", "CARLA"));
        const qint64 carla = t->recordKey();
        Session other("outra");
        auto second = b.connectAgain(other);
        const bool refused = stop.endsWith("refused");
        if (refused) // before the save's transaction, which holds SQLite's write lock
            second->exec("UPDATE ficha SET codigo = 2 WHERE nome = 'BRUNO'");

        QString raised;
        try {
            Transaction transaction(*t);
            if (stop != "first write refused") {
                t->append();
                t->field("nome").setValue("ZECA");
                t->post();
                QVERIFY(t->locate("nome", "ANA"));
                t->remove();
            }
            QVERIFY(t->locate("nome", "BRUNO"));
            t->edit(read);
            t->field("nome").setValue("BRUNA");
            if (stop == "error inside an edit")
                throw Fault();
            t->post();
            if (stop == "error after the writes")
                throw Fault();
        } catch (const Fault& e) {
            raised = e.what();
        } catch (const DbError& e) {
            QCOMPARE(e.fault(), DbFault::Changed);
            raised = "alterado";
        }
        QCOMPARE(raised, stop == "no commit" ? QString()
                         : refused           ? QString("alterado")
                                             : QString("falha do teste"));
        QVERIFY(!b.db->inTransaction());
        QCOMPARE(t->state(), Table::State::Browse);
        QCOMPARE(t->recordKey(), stop == "first write refused" ? bruno : carla);
        QCOMPARE(names(*t), before);
        for (const char* nome : {"ZECA", "BRUNA"})
            QCOMPARE(stored(*second, nome), 0);
        QCOMPARE(stored(*second, "ANA"), 1);
        t->refresh();
        QCOMPARE(names(*t), before); // what the cursor shows is what the database holds

        // The next change works.
        Transaction next(*t);
        t->append();
        t->field("nome").setValue("DEPOIS");
        t->post();
        next.commit();
        QCOMPARE(stored(*second, "DEPOIS"), 1);
    }

    // A commit that fails raises its own error and has rolled back: leaving the scope afterwards
    // changes nothing and raises nothing. The deferred constraint refuses at the commit only.
    void failedCommitRaisesItsOwnError_data() { addBackends(); }
    void failedCommitRaisesItsOwnError() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(*b.db);
        if (backend == Backend::Local) {
            b.db->exec("PRAGMA foreign_keys = ON");
            b.db->exec("CREATE TABLE nota (rid INTEGER PRIMARY KEY AUTOINCREMENT, pessoa INTEGER "
                       "REFERENCES pessoa(codigo) DEFERRABLE INITIALLY DEFERRED)");
        } else {
            b.db->exec("CREATE TABLE nota (rid bigserial PRIMARY KEY, pessoa integer "
                       "REFERENCES pessoa(codigo) DEFERRABLE INITIALLY DEFERRED)");
        }
        auto t = fichaTable(*b.db);
        const QStringList before = names(*t);
        try {
            Transaction transaction(*t);
            t->append();
            t->field("nome").setValue("RECUSADO");
            t->post();
            b.db->exec("INSERT INTO nota (pessoa) VALUES (999)"); // no such person
            transaction.commit();
            QFAIL("the commit broke a constraint and went through");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains("foreign key", Qt::CaseInsensitive), qPrintable(e.text()));
        }
        QVERIFY(!b.db->inTransaction());
        QCOMPARE(names(*t), before);
        QCOMPARE(stored(*b.db, "RECUSADO"), 0);
    }

    // Only one transaction at a time: a second one is refused and leaves the first as it was.
    void oneTransactionAtATime_data() { addBackends(); }
    void oneTransactionAtATime() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        auto t = fichaTable(*b.db);
        Transaction first(*b.db);
        t->append();
        t->field("nome").setValue("PRIMEIRA");
        t->post();
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            Transaction second(*t);
        }());
        QVERIFY(b.db->inTransaction());
        first.commit();
        QCOMPARE(stored(*b.db, "PRIMEIRA"), 1);
    }

    // A connection lost inside the transaction ends it with the connection: the statement that met
    // the loss says so, leaving the scope raises nothing more, the cursor takes back what it placed,
    // and the next transaction connects again.
    void lostConnectionEndsTheTransaction() {
        PlatformTables b(Backend::Server);
        fill(*b.db);
        auto t = fichaTable(*b.db);
        const QStringList before = names(*t);
        try {
            Transaction transaction(*t);
            t->append();
            t->field("nome").setValue("PERDIDO");
            t->post();
            tv::test::pgAdminExec(
                QString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                    .arg(b.location()));
            t->append();
            t->field("nome").setValue("NUNCA");
            t->post();
            transaction.commit();
            QFAIL("a lost connection went unnoticed");
        } catch (const DbError& e) {
            QCOMPARE(e.fault(), DbFault::ConnectionLost);
        }
        QVERIFY(!b.db->inTransaction());
        QCOMPARE(t->state(), Table::State::Browse);
        QCOMPARE(names(*t), before);

        Transaction next(*t);
        t->append();
        t->field("nome").setValue("RECONECTADO");
        t->post();
        next.commit();
        QCOMPARE(stored(*b.db, "RECONECTADO"), 1);
        QCOMPARE(stored(*b.db, "PERDIDO"), 0);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "test_transaction.moc"
