// The client register without a window, on a main database made as the tools make it, on both
// engines: a new client's number and identifier (also when another workstation takes the number
// foreseen), a change that writes only what changed, and the refusal of a change over another
// workstation's.
#include "clients/clientregister.h"
#include "platform/dberror.h"
#include "tests/common/maindatabase.h"
#include "util/ufuncoes.h"

#include <QTest>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::MainDatabase;

namespace {

// A client as the form is filled for a new one.
ClientFields aClient(const QString& nome) {
    ClientFields c;
    c.nome = nome;
    c.fantasia = "MERCEARIA";
    c.endereco = "RUA DAS FLORES";
    c.numero = "10";
    c.bairro = "CENTRO";
    c.idcidade = "3106200";
    c.cidade = "BELO HORIZONTE";
    c.uf = "MG";
    c.cnpj = "431.733.144-68";
    c.fone = "3333-4444";
    c.email = "compras@mercearia.com.br";
    c.datacadastro = "15/03/2024";
    c.dtnascim = "  /  /    ";
    c.limite = "      1.500,50";
    c.limitar = true;
    c.obs = "linha um\nlinha dois";
    c.cliente = true;
    return c;
}

QVariant stored(tv::Database& db, qint64 codigo, const QString& field) {
    return db.selectValue("SELECT " + field + " FROM cliente WHERE codigo = ?", {codigo});
}

// One client saved by the other software, with its code, and no identifier or flags.
qint64 insertedByTheOtherSoftware(tv::Database& db, const QString& nome) {
    db.exec("INSERT INTO cliente (nome, fone, email) VALUES (?, '1111-2222', 'antigo@x.com')", {nome});
    return db.selectValue("SELECT max(codigo) FROM cliente").toLongLong();
}

} // namespace

class TestClientRegister : public QObject {
    Q_OBJECT

private slots:
    // "5", the code in 11 digits and the EAN-13 check digit.
    void identifierRule_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("one") << qint64(1) << "5000000000012";
        QTest::newRow("forty-two") << qint64(42) << "5000000000425";
        QTest::newRow("eleven digits") << qint64(99999999999) << "5999999999998";
    }
    void identifierRule() {
        QFETCH(qint64, code);
        QFETCH(QString, identifier);
        QCOMPARE(ClientRegister::identifier(code), identifier);
    }

    // A new client gets the next number and the identifier made from it; the fields are converted
    // as the form's boxes hold them; the table shows every client, on the one saved.
    void newClientGetsItsNumberAndIdentifier_data() { addBackends(); }
    void newClientGetsItsNumberAndIdentifier() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        const qint64 earlier = insertedByTheOtherSoftware(*d.db, "ANTIGO");
        auto t = d.table("cliente");
        t->setView("", "codigo<0", true); // a search left the table filtered
        t->open();
        ClientRegister r(*t);
        const qint64 code = r.save(aClient("JOANA D'ARC"), std::nullopt, ClientFields());
        QCOMPARE(code, earlier + 1);
        QVERIFY(!t->filtered());
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(t->field("codigo").asInteger(), code);
        QCOMPARE(stored(*d.db, code, "id").toString(), ClientRegister::identifier(code));
        QCOMPARE(stored(*d.db, code, "nome").toString(), QString("JOANA D'ARC"));
        QCOMPARE(stored(*d.db, code, "obs").toString(), QString("linha um\nlinha dois"));
        QCOMPARE(stored(*d.db, code, "limite").toDouble(), 1500.5);
        QCOMPARE(d.db->fromStorage(stored(*d.db, code, "datacadastro"), tv::FieldType::Date).toDate(),
                 QDate(2024, 3, 15));
        QVERIFY(stored(*d.db, code, "dtnascim").isNull()); // a blank date stores no date
        QVERIFY(d.db->fromStorage(stored(*d.db, code, "limitar"), tv::FieldType::Boolean).toBool());
        QVERIFY(d.db->fromStorage(stored(*d.db, code, "cliente"), tv::FieldType::Boolean).toBool());
        QVERIFY(!d.db->fromStorage(stored(*d.db, code, "fornecedor"), tv::FieldType::Boolean).toBool());
        QVERIFY(!d.db->inTransaction());
    }

    // Another workstation takes the number this one foresaw, between the foresight and the insert:
    // the identifier follows the number the client really got. The other workstation's insert in
    // that moment is played by the database itself, which gives the row one number more.
    void identifierFollowsTheNumberReceived_data() { addBackends(); }
    void identifierFollowsTheNumberReceived() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        insertedByTheOtherSoftware(*d.db, "ANTIGO");
        if (backend == Backend::Local) {
            // The counter SQLite keeps lags one behind the rows: the number foreseen is taken.
            d.db->exec("UPDATE sqlite_sequence SET seq = seq - 1 WHERE name = 'cliente'");
        } else {
            d.db->exec(
                "CREATE FUNCTION tv_outra_estacao() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "NEW.codigo := nextval(pg_get_serial_sequence('cliente', 'codigo')); RETURN NEW; END $$");
            d.db->exec(
                "CREATE TRIGGER tv_outra_estacao BEFORE INSERT ON cliente FOR EACH ROW EXECUTE FUNCTION "
                "tv_outra_estacao()");
        }
        auto t = d.table("cliente");
        t->open();
        const qint64 foreseen = t->lastAutoIncValue() + 1;
        ClientRegister r(*t);
        const qint64 code = r.save(aClient("JOANA"), std::nullopt, ClientFields());
        QCOMPARE(code, foreseen + 1);
        QCOMPARE(stored(*d.db, code, "id").toString(), ClientRegister::identifier(code));
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM cliente WHERE id = ?",
                                   {ClientRegister::identifier(foreseen)})
                     .toInt(),
                 0);
        QCOMPARE(t->field("id").text(), ClientRegister::identifier(code));
    }

    // A change writes what the user changed and nothing else: what the other software left empty
    // stays empty, and a missing identifier is filled; an identifier there is kept.
    void aChangeWritesOnlyWhatChanged_data() { addBackends(); }
    void aChangeWritesOnlyWhatChanged() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        const qint64 code = insertedByTheOtherSoftware(*d.db, "ANTIGO");
        auto t = d.table("cliente");
        t->open();
        QVERIFY(t->findKey({code}));
        ClientRegister r(*t);
        std::optional<ClientRegister::Opened> opened = r.readCurrent();
        QVERIFY(opened);
        QCOMPARE(opened->codigo, QString::number(code));
        QCOMPARE(opened->fields.nome, QString("ANTIGO"));
        QCOMPARE(opened->fields.fone, QString("1111-2222"));
        QVERIFY(!opened->fields.cliente);
        // The form shows the dates' masks; the shown fields are what its boxes hold.
        ClientFields shown = opened->fields;
        shown.datacadastro = shown.dtnascim = "  /  /    ";
        ClientFields typed = shown;
        typed.fone = "9999-0000";
        QCOMPARE(r.save(typed, opened, shown), code);
        QCOMPARE(stored(*d.db, code, "fone").toString(), QString("9999-0000"));
        QCOMPARE(stored(*d.db, code, "email").toString(), QString("antigo@x.com"));
        for (const char* flag : {"cliente", "fornecedor", "limitar", "limite", "obs", "datacadastro"})
            QVERIFY2(stored(*d.db, code, flag).isNull(), flag);
        QCOMPARE(stored(*d.db, code, "id").toString(), ClientRegister::identifier(code));

        d.db->exec("UPDATE cliente SET id = 'PROPRIO' WHERE codigo = ?", {code});
        t->refresh();
        opened = r.readCurrent();
        shown = opened->fields;
        typed = shown;
        typed.cliente = true;
        r.save(typed, opened, shown);
        QCOMPARE(stored(*d.db, code, "id").toString(), QString("PROPRIO"));
        QVERIFY(d.db->fromStorage(stored(*d.db, code, "cliente"), tv::FieldType::Boolean).toBool());
        QCOMPARE(stored(*d.db, code, "fone").toString(), QString("9999-0000"));
    }

    // Another workstation changed the client after it was read: the save is refused and writes
    // nothing; read again, the change goes over the other's and both are kept.
    void aChangeNeverUndoesAnotherWorkstations_data() { addBackends(); }
    void aChangeNeverUndoesAnotherWorkstations() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        const qint64 code = insertedByTheOtherSoftware(*d.db, "MERCEARIA CASTRO LTDA");
        auto t = d.table("cliente");
        t->open();
        QVERIFY(t->findKey({code}));
        ClientRegister r(*t);
        const std::optional<ClientRegister::Opened> opened = r.readCurrent();
        tv::Session other("outraestacao");
        d.connectAgain(other)->exec("UPDATE cliente SET fone = '3232-0000' WHERE codigo = ?", {code});

        ClientFields typed = opened->fields;
        typed.email = "compras@mercearia.com.br";
        try {
            r.save(typed, opened, opened->fields);
            QFAIL("a change over another workstation's went through");
        } catch (const tv::DbError& e) {
            QCOMPARE(e.fault(), tv::DbFault::Changed);
            QCOMPARE(e.text(),
                     QString("O cadastro de MERCEARIA CASTRO LTDA (código %1) foi alterado por outra "
                             "estação depois de aberto aqui: a alteração não foi gravada.")
                         .arg(code));
        }
        QVERIFY(!d.db->inTransaction());
        QCOMPARE(t->state(), tv::Table::State::Browse);
        QCOMPARE(stored(*d.db, code, "email").toString(), QString("antigo@x.com"));
        QCOMPARE(stored(*d.db, code, "fone").toString(), QString("3232-0000"));

        const ClientRegister::Opened again = r.readAgain(*opened);
        QCOMPARE(again.fields.fone, QString("3232-0000"));
        typed = again.fields;
        typed.email = "compras@mercearia.com.br";
        r.save(typed, again, again.fields);
        QCOMPARE(stored(*d.db, code, "email").toString(), QString("compras@mercearia.com.br"));
        QCOMPARE(stored(*d.db, code, "fone").toString(), QString("3232-0000"));
    }

    // A client that another workstation deleted after it was read is saved again as a new client,
    // under a new number.
    void aDeletedClientIsSavedAsANewOne_data() { addBackends(); }
    void aDeletedClientIsSavedAsANewOne() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        const qint64 code = insertedByTheOtherSoftware(*d.db, "ANTIGO");
        auto t = d.table("cliente");
        t->open();
        QVERIFY(t->findKey({code}));
        ClientRegister r(*t);
        const std::optional<ClientRegister::Opened> opened = r.readCurrent();
        tv::Session other("outraestacao");
        d.connectAgain(other)->exec("DELETE FROM cliente WHERE codigo = ?", {code});
        ClientFields typed = opened->fields;
        typed.fone = "9999-0000";
        const qint64 saved = r.save(typed, opened, opened->fields);
        QCOMPARE(saved, code + 1);
        QCOMPARE(stored(*d.db, saved, "nome").toString(), QString("ANTIGO"));
        QCOMPARE(stored(*d.db, saved, "fone").toString(), QString("9999-0000"));
        QCOMPARE(stored(*d.db, saved, "id").toString(), ClientRegister::identifier(saved));
        QVERIFY_THROWS_EXCEPTION(tv::DbError, r.readAgain(*opened));
    }

    // A limit that is not an amount is refused before anything is written.
    void aLimitThatIsNotAnAmountSavesNothing_data() { addBackends(); }
    void aLimitThatIsNotAnAmountSavesNothing() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        auto t = d.table("cliente");
        t->open();
        ClientRegister r(*t);
        ClientFields typed = aClient("JOANA");
        typed.limite = "1,,2";
        try {
            r.save(typed, std::nullopt, ClientFields());
            QFAIL("a limit that is not an amount was saved");
        } catch (const tv::ConversionError& e) {
            QVERIFY2(e.text().contains("1,,2"), qPrintable(e.text()));
        }
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM cliente").toInt(), 0);
        QVERIFY(!d.db->inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestClientRegister)
#include "test_clientregister.moc"
