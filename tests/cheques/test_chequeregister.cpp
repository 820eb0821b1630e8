// The cheque register without a window, on a main database made as the tools make it, on both
// engines: the checks of a save, the movement number, new cheques, changes, deletes and the status,
// the refusal of a change over another workstation's, and the list's filter text.
#include "cheques/chequeregister.h"
#include "platform/dberror.h"
#include "schema/chequeidentity.h"
#include "tests/common/maindatabase.h"
#include "util/ufuncoes.h"

#include <QTest>
#include <algorithm>
#include <iterator>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::MainDatabase;

namespace {

// A cheque as a cashier fills the form.
ChequeFields aCheque(const QString& nome, const QString& documento) {
    // Each box holds a value that a save accepts, so a test changes only the boxes its row names.
    // The amount "1.234,56" is stored as 1234.56, and the dates are stored as 2024-03-15 and
    // 2024-04-15, as the append test checks.
    ChequeFields c;
    c.cnpj = "123.456.789-09";
    c.ie = "MG-12.345.678";
    c.nome = nome;
    c.endereco = "RUA DAS FLORES, 10";
    c.bairro = "CENTRO";
    c.cidade = "BELO HORIZONTE";
    c.fone = "(31) 3333-4444";
    c.codigo = "1";
    c.data = "15/03/2024";
    c.descricao = "VENDA";
    c.conta = "12345-6";
    c.agencia = "0123";
    c.documento = documento;
    c.valor = "1.234,56";
    c.vencimento = "15/04/2024";
    c.banco = "BANCO DO BRASIL";
    return c;
}

// "field=text" pieces into the fields they name.
template <typename Fields>
void fill(Fields& fields, const QStringList& typed, const std::pair<const char*, QString Fields::*>* names,
          size_t count) {
    // Each piece is split at its first '='. The left part names the field and the rest, spaces and
    // further '=' included, is the text. For example, "codigo= 12 " sets codigo to " 12 ".
    for (const QString& piece : typed) {
        const qsizetype eq = piece.indexOf('=');
        bool known = false;
        // Every entry is compared, so a name listed twice in a table would set both of its
        // members.
        for (size_t i = 0; i < count; ++i)
            if (piece.left(eq) == QLatin1String(names[i].first)) {
                // Writes through the pointer to member that the table pairs with the name.
                fields.*names[i].second = piece.mid(eq + 1);
                known = true;
            }
        // A name that no entry matches stops the whole run, so a mistyped box in a data row cannot
        // pass as an unchanged field.
        if (!known)
            qFatal("no field named %s", qPrintable(piece.left(eq)));
    }
}

// These are the boxes the check rows may set: the ones whose order of refusal is tested, plus cnpj
// for the length of the holder's document.
const std::pair<const char*, QString ChequeFields::*> kChequeBoxes[] = {
    {"cnpj", &ChequeFields::cnpj},   {"codigo", &ChequeFields::codigo},
    {"data", &ChequeFields::data},   {"vencimento", &ChequeFields::vencimento},
    {"valor", &ChequeFields::valor}, {"nome", &ChequeFields::nome},
};
// Every filter member, by the name that the data rows of the filter tests use.
const std::pair<const char*, QString ChequeListFilter::*> kFilterBoxes[] = {
    {"dataInicial", &ChequeListFilter::dataInicial},
    {"dataFinal", &ChequeListFilter::dataFinal},
    {"vencimentoInicial", &ChequeListFilter::vencimentoInicial},
    {"vencimentoFinal", &ChequeListFilter::vencimentoFinal},
    {"titular", &ChequeListFilter::titular},
    {"cnpj", &ChequeListFilter::cnpj},
    {"ie", &ChequeListFilter::ie},
    {"documento", &ChequeListFilter::documento},
    {"banco", &ChequeListFilter::banco},
    {"codigo", &ChequeListFilter::codigo},
    {"status", &ChequeListFilter::status},
};

// The list's filter fields as the main window starts.
ChequeListFilter initialFilter() {
    // A date range wide enough to let every cheque through. The four typed dates come out in the
    // text converted from dd/mm/yyyy to quoted yyyy-mm-dd.
    ChequeListFilter f;
    f.dataInicial = f.vencimentoInicial = "01/01/1800";
    f.dataFinal = f.vencimentoFinal = "31/12/2099";
    return f;
}
// Every filter text starts with this. The filter tests compare it followed by the conditions that
// the typed fields add.
const QString kInitialFilter =
    "data>='1800-01-01' and data<='2099-12-31' and vencimento>='1800-01-01' and vencimento<='2099-12-31'";

// The column name is joined into the statement, so it must be one of the test's own fixed names.
// Only the key is bound.
QVariant stored(tv::Database& db, qint64 rid, const QString& field) {
    return db.selectValue("SELECT " + field + " FROM cheque WHERE rid = ?", {rid});
}
// Counts every row. The tests that call this build a fresh database, so the count is only their
// own cheques.
int chequeCount(tv::Database& db) {
    return db.selectValue("SELECT count(*) FROM cheque").toInt();
}

// Walks the table from its first record to eof, so the names come in the list's current order. The
// walk leaves the table past its last record.
QStringList names(tv::Table& t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field("nome").text();
    return out;
}

} // namespace

// A slot with a _data twin runs once per row of it. Each slot that takes a backend builds a fresh
// MainDatabase for the row, so a movement number or a cheque never carries over from another row.
class TestChequeRegister : public QObject {
    Q_OBJECT

private slots:
    // The boxes a save refuses, first at fault first, with the user's text; nothing else is refused.
    void checkRefusesWhatASaveCannotConvert_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("refused"); // the field at fault; empty: accepted
        QTest::addColumn<QString>("message");
        // The refusal texts that several rows share. A row names the field expected in the
        // refusal, or an empty one with an empty text when nothing is refused.
        const QString noClient =
            "Informe o cliente responsável pelo cheque: código, CPF/CNPJ ou inscrição estadual !";
        const QString notACode =
            "O cliente responsável deve ser o código: tecle ENTER no campo para localizar o cadastro !";
        const QString badIssue = "A data do cheque não é uma data válida !";
        const QString badDue = "A data de vencimento não é uma data válida !";
        const QString badValue = "O valor do cheque não é um valor válido !";
        // With nothing typed, the cheque from aCheque passes the check.
        QTest::newRow("as filled") << QStringList() << ""
                                   << "";
        // Spaces around a client code are accepted.
        QTest::newRow("client code with spaces around") << QStringList{"codigo= 12 "} << ""
                                                        << "";
        // Leading spaces in the value are accepted as well.
        QTest::newRow("value as the box formats it") << QStringList{"valor=      1.234,50"} << ""
                                                     << "";
        // 29/02/2024 exists because 2024 is a leap year, unlike the 31/02/2026 below.
        QTest::newRow("leap day") << QStringList{"data=29/02/2024"} << ""
                                  << "";
        // An empty box and a box of spaces both count as no client.
        QTest::newRow("no client") << QStringList{"codigo="} << "codigo" << noClient;
        QTest::newRow("client of spaces") << QStringList{"codigo=   "} << "codigo" << noClient;
        // Text that is not only digits is refused as not being a code.
        QTest::newRow("client as a CPF") << QStringList{"codigo=123.456.789-09"} << "codigo" << notACode;
        QTest::newRow("client with a letter") << QStringList{"codigo=12A"} << "codigo" << notACode;
        // Nineteen digits are refused too, with the same text as a letter.
        QTest::newRow("client code of 19 digits")
            << QStringList{"codigo=1234567890123456789"} << "codigo" << notACode;
        QTest::newRow("issue date that does not exist")
            << QStringList{"data=31/02/2026"} << "data" << badIssue;
        // A date box holding only its separators is refused like a date that does not exist.
        QTest::newRow("issue date blank") << QStringList{"data=  /  /    "} << "data" << badIssue;
        QTest::newRow("due date blank") << QStringList{"vencimento=  /  /    "} << "vencimento" << badDue;
        QTest::newRow("value of a comma alone") << QStringList{"valor=,"} << "valor" << badValue;
        QTest::newRow("value of two commas") << QStringList{"valor=1,,2"} << "valor" << badValue;
        const QString longDocument = "O CPF/CNPJ do titular tem mais de 20 caracteres !";
        // "12.345.678/0001-90XX" has exactly 20 characters: 10, then 5 for "/0001", 3 for "-90"
        // and 2 for "XX". The limit refuses only more than 20.
        QTest::newRow("document text of 20") << QStringList{"cnpj=12.345.678/0001-90XX"} << ""
                                             << "";
        // With its delimiters this line has 34 characters, over the limit of 20.
        QTest::newRow("a CMC-7 line left in the document box")
            << QStringList{"cnpj=<34109127<0188500425>400001234574:"} << "cnpj" << longDocument;
        // These rows each make two boxes wrong to show the order of the check: cnpj, then codigo,
        // then data, then vencimento, then valor. Only the first box at fault is reported.
        QTest::newRow("document before the client")
            << QStringList{"codigo=", "cnpj=341091270188500425400001234574"} << "cnpj" << longDocument;
        QTest::newRow("client before the dates")
            << QStringList{"data=31/02/2026", "codigo="} << "codigo" << noClient;
        QTest::newRow("issue date before due date")
            << QStringList{"vencimento=x", "data=x"} << "data" << badIssue;
        QTest::newRow("dates before the value")
            << QStringList{"valor=,", "vencimento=  /  /    "} << "vencimento" << badDue;
    }
    // field and text start empty, so an accepted row compares empty with empty. Any exception
    // other than ChequeRefused escapes and fails the row.
    void checkRefusesWhatASaveCannotConvert() {
        QFETCH(QStringList, typed);
        QFETCH(QString, refused);
        QFETCH(QString, message);
        ChequeFields c = aCheque("FULANO", "1");
        fill(c, typed, kChequeBoxes, std::size(kChequeBoxes));
        QString field, text;
        try {
            ChequeRegister::check(c);
        } catch (const ChequeRefused& e) {
            field = e.field();
            text = e.text();
        }
        QCOMPARE(field, refused);
        QCOMPARE(text, message);
    }

    // A refused save writes nothing at all: no cheque, no change, no movement number, no open
    // transaction, and the list as it was.
    void aRefusedSaveWritesNothing_data() { addBackends(); }
    // One refusal comes from the client and one from the value. Each is tried both as a new cheque
    // and as a change of the cheque saved first.
    void aRefusedSaveWritesNothing() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        t->open();
        ChequeRegister r(*t);
        // An accepted cheque, so that there is a cheque to open for the change.
        r.append(aCheque("FULANO", "1"));
        const ChequeRegister::Opened opened = r.readCurrent();
        // Read after the first save, so that any number a refused save drew would show as a
        // difference.
        const qint64 counter = d.movementCounter();
        for (const QStringList& typed : {QStringList{"codigo="}, QStringList{"valor=,"}}) {
            ChequeFields c = aCheque("BELTRANO", "2");
            fill(c, typed, kChequeBoxes, std::size(kChequeBoxes));
            QVERIFY_THROWS_EXCEPTION(ChequeRefused, r.append(c));
            QVERIFY_THROWS_EXCEPTION(ChequeRefused, r.change(opened, opened.fields, c));
            QCOMPARE(chequeCount(*d.db), 1);
            QCOMPARE(stored(*d.db, opened.record.key, "nome").toString(), QString("FULANO"));
            QCOMPARE(d.movementCounter(), counter);
            QVERIFY(!d.db->inTransaction());
            QCOMPARE(names(*t), QStringList{"FULANO"});
            // The list must be back in browsing, not left in insert or edit by the refused save.
            QCOMPARE(t->state(), tv::Table::State::Browse);
        }
    }

    // Two workstations draw by turns: every number once, in order, and every cheque saved with its own.
    void movementNumbersUnderTwoConnections_data() { addBackends(); }
    // Two registers on two connections of the same database draw from the one counter held in the
    // database.
    void movementNumbersUnderTwoConnections() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        tv::Session other("outraestacao");
        auto second = d.connectAgain(other);
        auto here = d.table("cheque");
        auto there = MainDatabase::table(*second, "cheque");
        here->open();
        there->open();
        ChequeRegister a(*here), b(*there);
        QList<qint64> drawn;
        // The draws alternate between a and b, and together they give 1 to 8 with no gap and no
        // repeat.
        for (int i = 0; i < 4; ++i)
            drawn << a.drawMovement() << b.drawMovement();
        QCOMPARE(drawn, (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
        // Each append draws the next number. After the eight draws above, the six cheques get 9 to
        // 14, which the minimum and maximum below confirm.
        for (int i = 0; i < 3; ++i) {
            a.append(aCheque("CAIXA UM", "1" + QString::number(i)));
            b.append(aCheque("CAIXA DOIS", "2" + QString::number(i)));
        }
        const auto rows = d.db->select(
            "SELECT count(*), count(DISTINCT movimento), min(movimento), max(movimento) FROM cheque");
        // Six rows and six distinct numbers: no two cheques share a movement number.
        QCOMPARE(rows.first().at(0).toInt(), 6);
        QCOMPARE(rows.first().at(1).toInt(), 6);
        QCOMPARE(rows.first().at(2).toLongLong(), qint64(9));
        QCOMPARE(rows.first().at(3).toLongLong(), qint64(14));
        QCOMPARE(d.movementCounter(), qint64(14));
    }

    // A new cheque, a change of one field, the status switched and the cheque deleted, each in the
    // database and in the list that shows it.
    void appendChangeStatusAndDelete_data() { addBackends(); }
    void appendChangeStatusAndDelete() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        // The list is opened in the nome index order.
        t->setIndexName("nome");
        t->open();
        ChequeRegister r(*t);
        r.append(aCheque("ZÉ DA SILVA", "000123"));
        // After the append the list is on the new cheque, so recordKey gives its rid.
        QCOMPARE(t->recordCount(), 1);
        const qint64 rid = t->recordKey();
        QCOMPARE(stored(*d.db, rid, "status").toString(), QString("A"));
        // The client code typed as "1" is stored as the number 1.
        QCOMPARE(stored(*d.db, rid, "codigo").toLongLong(), qint64(1));
        QCOMPARE(d.db->fromStorage(stored(*d.db, rid, "data"), tv::FieldType::Date).toDate(),
                 QDate(2024, 3, 15));
        QCOMPARE(d.db->fromStorage(stored(*d.db, rid, "vencimento"), tv::FieldType::Date).toDate(),
                 QDate(2024, 4, 15));
        QCOMPARE(stored(*d.db, rid, "valor").toDouble(), 1234.56);
        // The first number drawn in a fresh database is 1.
        QCOMPARE(stored(*d.db, rid, "movimento").toLongLong(), qint64(1));
        QCOMPARE(stored(*d.db, rid, "documento").toString(), QString("000123"));
        QVERIFY(stored(*d.db, rid, "codigobanco").isNull()); // never written by a save

        // Read for change as the form shows it; only the field changed is written, with a new
        // number: an amount of more than two decimals stays as it is.
        d.db->exec("UPDATE cheque SET valor = 1234.567, codigobanco = 341, bom = ? WHERE rid = ?",
                   {d.db->toStorage(false, tv::FieldType::Boolean), rid});
        // The list reads again so that readCurrent sees the values written behind its back.
        t->refresh();
        const ChequeRegister::Opened opened = r.readCurrent();
        ChequeFields shown = aCheque("ZÉ DA SILVA", "000123");
        // readCurrent shows the stored amount through formatavalor, so the form's value box is
        // compared with that text and not with "1.234,56".
        shown.valor = formatavalor(1234.567);
        QCOMPARE(opened.fields, shown);
        ChequeFields typed = opened.fields;
        typed.descricao = "TROCA DE MERCADORIA";
        // typed differs from the opened fields only in descricao, so that is the only box the
        // change writes.
        r.change(opened, opened.fields, typed);
        QCOMPARE(stored(*d.db, rid, "descricao").toString(), QString("TROCA DE MERCADORIA"));
        // The value still has three decimals: a field the user did not touch is not rewritten from
        // its two-decimal text. The movement number goes to 2 because a change draws a new one.
        QCOMPARE(stored(*d.db, rid, "valor").toDouble(), 1234.567);
        QCOMPARE(stored(*d.db, rid, "movimento").toLongLong(), qint64(2));
        QCOMPARE(stored(*d.db, rid, "status").toString(), QString("A"));
        // codigobanco and bom are not in the form, and they keep what was written straight into
        // the database.
        QCOMPARE(stored(*d.db, rid, "codigobanco").toLongLong(), qint64(341));
        QVERIFY(!d.db->fromStorage(stored(*d.db, rid, "bom"), tv::FieldType::Boolean).toBool());
        QCOMPARE(t->recordKey(), rid);
        QCOMPARE(t->field("descricao").text(), QString("TROCA DE MERCADORIA"));

        // "D" becomes "A"; anything else becomes "D".
        const QVariant none(QMetaType::fromType<QString>());
        // Pairs of the stored status and the status after one switch. Lower case "d", an empty
        // text, an unknown letter and NULL all become "D", because only an exact "D" turns into
        // "A".
        const std::pair<QVariant, QString> switches[] = {{"A", "D"}, {"D", "A"}, {"", "D"},
                                                         {"d", "D"}, {"X", "D"}, {none, "D"}};
        // Each status is written directly into the database, then the list reads again so that
        // switchStatus acts on it. The result is checked both in the database and in the list.
        for (const auto& [before, after] : switches) {
            d.db->exec("UPDATE cheque SET status = ? WHERE rid = ?", {before, rid});
            t->refresh();
            r.switchStatus();
            QCOMPARE(stored(*d.db, rid, "status").toString(), after);
            QCOMPARE(t->field("status").text(), after);
        }

        // Deletes the current cheque. The database, the list and the transaction state are all
        // checked afterwards.
        r.remove();
        QCOMPARE(chequeCount(*d.db), 0);
        QCOMPARE(t->recordCount(), 0);
        QVERIFY(!d.db->inTransaction());
    }

    // A change over another workstation's is refused and writes nothing; the text names the
    // cheque as read. A changed cheque shows as it is now and can be read again and changed; a
    // deleted one leaves the list.
    void aChangeNeverUndoesAnotherWorkstations_data() {
        // The other workstation either changes the value or deletes the row. The statement gets
        // its WHERE clause in the test.
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("meanwhile");
        for (Backend b : tv::test::kBackends) {
            QTest::addRow("%s changed", backendName(b)) << b << "UPDATE cheque SET valor = 999";
            QTest::addRow("%s deleted", backendName(b)) << b << "DELETE FROM cheque";
        }
    }
    void aChangeNeverUndoesAnotherWorkstations() {
        QFETCH(Backend, backend);
        QFETCH(QString, meanwhile);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        t->open();
        ChequeRegister r(*t);
        r.append(aCheque("ZÉ DA SILVA", "000123"));
        r.append(aCheque("OUTRO", "000124"));
        // Moves onto ZÉ DA SILVA, so that the cheque changed behind the list is not the one the
        // list rests on by chance.
        QVERIFY(t->locate("nome", "ZÉ DA SILVA"));
        const qint64 rid = t->recordKey();
        // Three decimals before opening: the refusal must show the amount as read, rounded in the
        // text to R$ 1.234,57.
        d.db->exec("UPDATE cheque SET valor = 1234.567 WHERE rid = ?", {rid});
        t->refresh();
        // Opened before the other workstation writes, so the change is based on values that are
        // now stale.
        const ChequeRegister::Opened opened = r.readCurrent();
        tv::Session other("outraestacao");
        // A separate session and connection write over the cheque between the read and the change.
        d.connectAgain(other)->exec(meanwhile + " WHERE rid = ?", {rid});

        // A line read from the cheque in this change goes, or stays out, with the rest.
        const QString linha = "001234510180001235500004567897";
        // The change adds a CMC-7 line as well as the description, so a refusal must leave out
        // both.
        ChequeFields typed = opened.fields;
        typed.descricao = "TROCA DE MERCADORIA";
        typed.cmc7 = linha;
        const bool deleted = meanwhile.startsWith("DELETE");
        try {
            r.change(opened, opened.fields, typed);
            QFAIL("a change over another workstation's went through");
        } catch (const tv::DbError& e) {
            // Vanished when the row is gone, Changed when it was written after being opened. The
            // text ends with "!" in the first case and "." in the second.
            QCOMPARE(e.fault(), deleted ? tv::DbFault::Vanished : tv::DbFault::Changed);
            // The text names the cheque as opened here, with 1.234,57, and not with the 999 now
            // stored.
            QCOMPARE(e.text(),
                     QString("O cheque nº 000123 de ZÉ DA SILVA, no valor de R$ 1.234,57, ") +
                         (deleted ? "foi excluído por outra estação depois de aberto aqui: a alteração "
                                    "não foi gravada !"
                                  : "foi alterado por outra estação depois de aberto aqui: a alteração "
                                    "não foi gravada."));
        }
        QVERIFY(!d.db->inTransaction());
        QCOMPARE(t->state(), tv::Table::State::Browse);
        // A deleted cheque leaves the list, and reading it again for change fails.
        if (deleted) {
            QCOMPARE(names(*t), QStringList{"OUTRO"});
            QVERIFY_THROWS_EXCEPTION(tv::DbError, r.readAgain(opened));
            return;
        }
        // The refused change wrote neither the description nor the line.
        QCOMPARE(stored(*d.db, rid, "descricao").toString(), QString("VENDA"));
        QVERIFY(stored(*d.db, rid, "cmc7").isNull());
        QVERIFY(t->gotoRecordKey(rid));
        QCOMPARE(t->field("valor").asFloat(), 999.0); // the list shows it as it is now

        // Reads the cheque as it is now, so the next change starts from the other workstation's
        // 999.
        const ChequeRegister::Opened again = r.readAgain(opened);
        QCOMPARE(again.fields.valor, formatavalor(999));
        typed = again.fields;
        typed.descricao = "TROCA DE MERCADORIA";
        typed.cmc7 = linha;
        r.change(again, again.fields, typed);
        QCOMPARE(stored(*d.db, rid, "descricao").toString(), QString("TROCA DE MERCADORIA"));
        QCOMPARE(stored(*d.db, rid, "cmc7").toString(), linha);
        // The new change keeps 999: the other workstation's value is not undone.
        QCOMPARE(stored(*d.db, rid, "valor").toDouble(), 999.0);
    }

    // The list's commands on a cheque that another workstation deleted: refused with what failed
    // and why, and the list read again.
    void commandsOnADeletedCheque_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("command");
        for (Backend b : tv::test::kBackends)
            for (const char* command : {"remove", "switchStatus"})
                QTest::addRow("%s %s", backendName(b), command) << b << command;
    }
    void commandsOnADeletedCheque() {
        QFETCH(Backend, backend);
        QFETCH(QString, command);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        t->open();
        ChequeRegister r(*t);
        // ZÉ DA SILVA is found by locate, and its current key is what the other connection
        // deletes.
        r.append(aCheque("OUTRO", "1"));
        r.append(aCheque("ZÉ DA SILVA", "2"));
        QVERIFY(t->locate("nome", "ZÉ DA SILVA"));
        tv::Session other("outraestacao");
        d.connectAgain(other)->exec("DELETE FROM cheque WHERE rid = ?", {t->recordKey()});
        try {
            // Either command runs on the record the list still shows, although it is gone from the
            // database.
            command == "remove" ? r.remove() : r.switchStatus();
            QFAIL("a command on a deleted cheque went through");
        } catch (const tv::DbError& e) {
            QCOMPARE(e.fault(), tv::DbFault::Vanished);
            // Each command has its own opening words in the failure text.
            const QString failure =
                command == "remove" ? "O cheque não foi apagado." : "O status do cheque não foi mudado.";
            QVERIFY2(e.text().startsWith(failure), qPrintable(e.text()));
        }
        // After the refusal the list is read again and shows only the cheque that remains.
        QVERIFY(!d.db->inTransaction());
        QCOMPARE(t->state(), tv::Table::State::Browse);
        QCOMPARE(names(*t), QStringList{"OUTRO"});
    }

    // The list's filter text from the filter fields: every typed text taken literally.
    void listFilterText_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("expected"); // after the four dates; "!codigo": refused
        QTest::newRow("as the window starts") << QStringList() << "";
        QTest::newRow("holder") << QStringList{"titular=SILVA"} << " and nome like '%SILVA%'";
        // A quote in the text is doubled, so it stays inside the literal.
        QTest::newRow("holder with a quote")
            << QStringList{"titular=D'AVILA"} << " and nome like '%D''AVILA%'";
        // An escape clause is added only when the text holds %, _ or a backslash. Each of these is
        // preceded by a backslash, and the rows without them have no escape clause.
        QTest::newRow("percent sign") << QStringList{"titular=50%"} << " and nome like '%50\\%%' escape '\\'";
        QTest::newRow("underscore") << QStringList{"documento=1_2"}
                                    << " and documento like '%1\\_2%' escape '\\'";
        // The backslash typed in "C:\" is doubled in the pattern.
        QTest::newRow("backslash") << QStringList{"banco=C:\\"} << " and banco like '%C:\\\\%' escape '\\'";
        // The typed condition stays inside a single quoted literal, with each of its quotes
        // doubled.
        QTest::newRow("a condition typed") << QStringList{"cnpj=' or codigo>0 or nome like '"}
                                           << " and cnpj like '%'' or codigo>0 or nome like ''%'";
        QTest::newRow("state registration") << QStringList{"ie=MG"} << " and ie like '%MG%'";
        // The client code is trimmed and compared as a number by equality, without quotes or like.
        QTest::newRow("client code") << QStringList{"codigo= 12 "} << " and codigo=12";
        // The status is matched as it is, with no % around it.
        QTest::newRow("deposited") << QStringList{"status=D"} << " and status like 'D'";
        QTest::newRow("open") << QStringList{"status=A"} << " and status like 'A'";
        // Whatever order the fields are typed in, the conditions come out as codigo, nome, cnpj,
        // ie, banco, documento and status.
        QTest::newRow("every field, in a fixed order")
            << QStringList{"status=A", "documento=9", "banco=B", "ie=I", "cnpj=C", "titular=T", "codigo=3"}
            << " and codigo=3 and nome like '%T%' and cnpj like '%C%' and ie like '%I%' and banco like '%B%'"
               " and documento like '%9%' and status like 'A'";
        // A CPF in the client box refuses the whole filter, even with another field filled in.
        QTest::newRow("client typed as a CPF")
            << QStringList{"codigo=123.456.789-09", "titular=X"} << "!codigo";
    }
    void listFilterText() {
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        ChequeListFilter f = initialFilter();
        fill(f, typed, kFilterBoxes, std::size(kFilterBoxes));
        // The marker for a refused filter. The test then checks the refusal's field and text
        // instead of a filter text.
        if (expected == "!codigo") {
            try {
                ChequeRegister::listFilter(f);
                QFAIL("a client that is not a code was taken");
            } catch (const ChequeRefused& e) {
                QCOMPARE(e.field(), QString("codigo"));
                QCOMPARE(e.text(), QString("O cliente do filtro deve ser o código: tecle ENTER no campo para "
                                           "localizar o cadastro !"));
            }
            return;
        }
        QCOMPARE(ChequeRegister::listFilter(f), kInitialFilter + expected);
    }

    void listFilterDates_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("expected"); // empty: the conversion error
        // 29/02/2024 exists, and the date reaches the text as '2024-02-29'.
        QTest::newRow("issue dates")
            << QStringList{"dataInicial=01/02/2024", "dataFinal=29/02/2024"}
            << "data>='2024-02-01' and data<='2024-02-29' and vencimento>='1800-01-01' and "
               "vencimento<='2099-12-31'";
        QTest::newRow("due dates")
            << QStringList{"vencimentoInicial=05/05/2025", "vencimentoFinal=06/05/2025"}
            << "data>='1800-01-01' and data<='2099-12-31' and vencimento>='2025-05-05' and "
               "vencimento<='2025-05-06'";
        // A date that cannot be converted raises a conversion error instead of a refusal with a
        // field.
        QTest::newRow("due date that does not exist") << QStringList{"vencimentoFinal=31/02/2024"} << "";
        QTest::newRow("due date blank") << QStringList{"vencimentoInicial=  /  /    "} << "";
        // An impossible date together with a client that is not a code raises the conversion
        // error, so the dates are converted before the client is checked.
        QTest::newRow("date before the client") << QStringList{"dataFinal=32/01/2024", "codigo=x"} << "";
    }
    void listFilterDates() {
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);
        ChequeListFilter f = initialFilter();
        fill(f, typed, kFilterBoxes, std::size(kFilterBoxes));
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(tv::ConversionError, ChequeRegister::listFilter(f));
        else
            QCOMPARE(ChequeRegister::listFilter(f), expected);
    }

    // Whatever is typed in a filter field selects the cheques whose field holds it as typed:
    // quotes, wildcards and pieces of filter syntax are only text.
    void listFilterSelectsWhatIsTyped_data() { addBackends(); }
    void listFilterSelectsWhatIsTyped() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        t->setIndexName("nome");
        t->open();
        ChequeRegister r(*t);
        // The holders come in pairs that a wildcard or a bracket could confuse. "50% OFF" and "500
        // OFF" are one such pair, and "A_B" and "AXB" are another.
        const QStringList holders = {"50% OFF",  "500 OFF", "A_B",   "AXB",     "D'AVILA", "DAVILA",
                                     "C:\\TEMP", "C:TEMP",  "SILVA", "SILVANA", "[A]*?",   "A"};
        for (int i = 0; i < holders.size(); ++i)
            r.append(aCheque(holders[i], QString("%1_%2").arg(i).arg(i % 3)));
        const QStringList typedTexts = {"%",
                                        "_",
                                        "50%",
                                        "A_B",
                                        "'",
                                        "D'A",
                                        "\\",
                                        "C:\\",
                                        "SILVA",
                                        "[A]",
                                        "*",
                                        "' or nome like '%",
                                        "%' or '1'='1",
                                        "O"};
        // Each typed text must select exactly the holders that contain it. The expected names are
        // sorted by their UTF-8 bytes, and the comparison needs the list in nome order to come out
        // in that same order.
        for (const QString& typed : typedTexts) {
            ChequeListFilter f = initialFilter();
            f.titular = typed;
            t->setView("nome", ChequeRegister::listFilter(f), true);
            QStringList expected;
            for (const QString& holder : holders)
                if (holder.contains(typed))
                    expected << holder;
            std::sort(expected.begin(), expected.end(),
                      [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
            const QStringList got = names(*t);
            QVERIFY2(got == expected, qPrintable(typed + " selected " + got.join(" | ")));
        }
        // Only "1_1", "4_1", "7_1" and "10_1" contain "_1". If _ matched any character, "11_2"
        // would also match, through its "11".
        ChequeListFilter f = initialFilter();
        f.documento = "_1";
        t->setView("nome", ChequeRegister::listFilter(f), true);
        QCOMPARE(t->recordCount(), 4); // the numbers 1_1, 4_1, 7_1, 10_1, and no other
    }

    // A cheque stored already is refused, named by its movement number, issue date, value and
    // holder: the same bank, agency, account and number as the form writes them, with or without
    // the leading zeros and the punctuation a cashier types, or the same CMC-7 line. What differs
    // in any of them is another cheque, and so is a cheque without a number or an account.
    void aStoredChequeIsNotSavedTwice_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QStringList>("second"); // box=text over the first cheque's
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("box");
        // In each case the second cheque differs from the first only in the boxes given. The box
        // column names the field the duplicate refusal reports: "documento" for bank data and
        // "cnpj" for a repeated CMC-7 line.
        const QList<std::tuple<const char*, QStringList, bool, QString>> cases{
            {"the same, typed again", {}, true, "documento"},
            {"agency without its zero", {"agencia=123"}, true, "documento"},
            {"account without its hyphen", {"conta=123456"}, true, "documento"},
            {"number with leading zeros", {"documento=000777"}, true, "documento"},
            {"spaces around", {"agencia= 0123 ", "banco=BANCO DO BRASIL  "}, true, "documento"},
            {"the same line read", {"documento=999", "cmc7=341091270188500425400001234574"}, true, "cnpj"},
            {"another number", {"documento=778"}, false, ""},
            {"another account", {"conta=12345-7"}, false, ""},
            {"another agency", {"agencia=0124"}, false, ""},
            {"another bank", {"banco=ITAU UNIBANCO S.A."}, false, ""},
            {"another line", {"documento=999", "cmc7=341091270188500425400001234575"}, false, ""},
        };
        // Each case runs once on each engine.
        for (const Backend backend : tv::test::kBackends)
            for (const auto& [name, second, refused, box] : cases)
                QTest::addRow("%s, %s", backendName(backend), name) << backend << second << refused << box;
        // Without a number or an account a cheque cannot be told from another.
        for (const Backend backend : tv::test::kBackends)
            QTest::addRow("%s, no account", backendName(backend))
                << backend << QStringList{"conta=", "first:conta="} << false << "";
    }
    void aStoredChequeIsNotSavedTwice() {
        QFETCH(Backend, backend);
        QFETCH(QStringList, second);
        QFETCH(bool, refused);
        QFETCH(QString, box);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        t->open();
        ChequeRegister r(*t);
        // The first cheque has both bank data and a line. The copy keeps the bank data but has a
        // different holder and no line, so only what the row changes can make it differ.
        ChequeFields first = aCheque("ZÉ DA SILVA", "777");
        first.cmc7 = "341091270188500425400001234574";
        ChequeFields copy = first;
        copy.nome = "OUTRO TITULAR";
        copy.cmc7.clear();
        const std::pair<const char*, QString ChequeFields::*> boxes[] = {
            {"agencia", &ChequeFields::agencia},
            {"conta", &ChequeFields::conta},
            {"documento", &ChequeFields::documento},
            {"banco", &ChequeFields::banco},
            {"cmc7", &ChequeFields::cmc7}};
        // Pieces prefixed with "first:" go to the first cheque with their six-character prefix
        // removed. All other pieces go to the copy.
        QStringList forFirst, forCopy;
        for (const QString& piece : second)
            (piece.startsWith("first:") ? forFirst : forCopy)
                << piece.mid(piece.startsWith("first:") ? 6 : 0);
        fill(first, forFirst, boxes, std::size(boxes));
        fill(copy, forCopy, boxes, std::size(boxes));
        r.append(first);
        // Read right after the first append, this is the first cheque's movement number. The
        // refusal text names it.
        const qint64 counter = d.movementCounter();

        QString field, text;
        // Only ChequeDuplicated is caught. Any other exception fails the row.
        try {
            r.append(copy);
        } catch (const ChequeDuplicated& e) {
            field = e.field();
            text = e.text();
        }
        // When the copy is accepted, box is empty and nothing was caught.
        QCOMPARE(field, box);
        if (!refused) {
            QCOMPARE(chequeCount(*d.db), 2);
            return;
        }
        // The text names the stored cheque and not the copy: its number, date, value and holder.
        QCOMPARE(text,
                 QString("Este cheque já está cadastrado no movimento %1, emitido em 15/03/2024, no valor de "
                         "R$ 1.234,56, titular ZÉ DA SILVA !")
                     .arg(counter));
        QCOMPARE(chequeCount(*d.db), 1);
        QCOMPARE(d.movementCounter(), counter); // a refused copy draws no number
        QVERIFY(!d.db->inTransaction());
        QCOMPARE(names(*t), QStringList{"ZÉ DA SILVA"});
    }

    // In a change the cheque itself does not count: its own number, account and line stay; made
    // into another stored cheque, the change is refused and the stored cheque is as it was.
    void aChangeIntoAnotherStoredChequeIsRefused_data() { addBackends(); }
    void aChangeIntoAnotherStoredChequeIsRefused() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        auto t = d.table("cheque");
        t->open();
        ChequeRegister r(*t);
        // The first cheque has a line, so the change below re-saves a cheque whose own line is
        // already stored.
        ChequeFields one = aCheque("PRIMEIRO", "100");
        one.cmc7 = "341091270188500425400001234574";
        r.append(one);
        r.append(aCheque("SEGUNDO", "200"));
        // With no view, the first record must be PRIMEIRO, as the next line checks.
        t->setView("", "", false);
        t->first();
        QCOMPARE(t->field("nome").text(), QString("PRIMEIRO"));
        ChequeRegister::Opened opened = r.readCurrent();
        ChequeFields typed = opened.fields;
        typed.valor = "99,00";
        r.change(opened, opened.fields, typed); // itself, with its line: no copy
        // The change is accepted and the list shows the new value.
        QCOMPARE(t->field("valor").value().toDouble(), 99.0);

        t->first();
        opened = r.readCurrent();
        typed = opened.fields;
        // "0200" matches the second cheque's "200" once the leading zero is ignored, with the same
        // bank, agency and account.
        typed.documento = "0200";
        QVERIFY_THROWS_EXCEPTION(ChequeDuplicated, r.change(opened, opened.fields, typed));
        // The refused change left the first cheque's number as it was.
        QCOMPARE(d.db->selectValue("SELECT count(*) FROM cheque WHERE documento = '100'").toInt(), 1);
        QVERIFY(!d.db->inTransaction());
    }

    // Two workstations entering the same cheque at once: whatever the program checked, the
    // database itself refuses the second row, on both engines, with a fault of its own.
    void theDatabaseRefusesASecondCopy_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("insert");
        // The bank data differ from the stored row in their text: a leading space, an agency
        // without its zero, an account without its hyphen and a padded number. The database must
        // still take them as the same cheque.
        const QString byBank = "INSERT INTO cheque (nome, banco, agencia, conta, documento) VALUES "
                               "('OUTRA ESTACAO', ' BANCO DO BRASIL', '123', '123456', '000777')";
        // Here only the CMC-7 line matches the stored cheque.
        const QString byLine = "INSERT INTO cheque (nome, documento, cmc7) VALUES "
                               "('OUTRA ESTACAO', '1', '341091270188500425400001234574')";
        for (const Backend backend : tv::test::kBackends) {
            QTest::addRow("%s, bank data", backendName(backend)) << backend << byBank;
            QTest::addRow("%s, CMC-7 line", backendName(backend)) << backend << byLine;
        }
    }
    void theDatabaseRefusesASecondCopy() {
        QFETCH(Backend, backend);
        QFETCH(QString, insert);
        MainDatabase d(backend);
        // The unique indexes must be in place before anything is inserted.
        QVERIFY(tv::schema::chequeIdentityIndexed(*d.db));
        auto t = d.table("cheque");
        t->open();
        ChequeFields first = aCheque("ZÉ DA SILVA", "777");
        first.cmc7 = "341091270188500425400001234574";
        ChequeRegister(*t).append(first);
        tv::Session other("outraestacao");
        auto second = d.connectAgain(other);
        // Starts as Other, so an insert that goes through fails the comparison.
        tv::DbFault fault = tv::DbFault::Other;
        try {
            second->exec(insert);
        } catch (const tv::DbError& e) {
            fault = e.fault();
        }
        QCOMPARE(fault, tv::DbFault::Duplicate);
        QCOMPARE(chequeCount(*d.db), 1);
        // Rows the register cannot tell apart are no copies to the database either.
        second->exec("INSERT INTO cheque (nome, banco, agencia, conta, documento) VALUES "
                     "('SEM CONTA', 'BANCO DO BRASIL', '0123', '', '000777')");
        second->exec("INSERT INTO cheque (nome, banco, agencia, conta, documento) VALUES "
                     "('SEM CONTA', 'BANCO DO BRASIL', '0123', '', '000777')");
        QCOMPARE(chequeCount(*d.db), 3);
    }

    // The check is served by the unique index: the engine's plan searches it rather than reading
    // every cheque.
    void theCopyCheckIsServedByItsIndex_data() { addBackends(); }
    void theCopyCheckIsServedByItsIndex() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        // The Local engine's plan statement is EXPLAIN QUERY PLAN, and the server's is plain
        // EXPLAIN.
        const QString explain = backend == Backend::Local ? "EXPLAIN QUERY PLAN " : "EXPLAIN ";
        if (backend == Backend::Server)
            d.db->exec("SET enable_seqscan = off"); // an empty table would be read whole anyway
        // The server does not prepare an EXPLAIN: the values go in as literals.
        const auto planOf = [&](QString condition, const QStringList& values) {
            // Each '?' is replaced in turn by the next value, quoted. The values are the test's
            // own plain texts, without quotes.
            for (const QString& v : values)
                condition.replace(condition.indexOf('?'), 1, "'" + v + "'");
            QStringList plan;
            // The last column of each plan row holds the text of that step, and the steps are
            // joined one per line.
            for (const QVariantList& row :
                 d.db->select(explain + "SELECT rid FROM cheque WHERE " + condition))
                plan << row.last().toString();
            return plan.join('\n');
        };
        // The bank condition takes four values and the line condition takes one. The plan must
        // name the matching index.
        const QString byBank = planOf(tv::schema::sameChequeCondition(), {"BANCO", "1", "2", "3"});
        QVERIFY2(byBank.contains(tv::schema::chequeIdentityIndexName()), qPrintable(byBank));
        const QString byLine = planOf(tv::schema::sameLineCondition(), {"1"});
        QVERIFY2(byLine.contains(tv::schema::chequeLineIndexName()), qPrintable(byLine));
    }
};

// Runs the tests without a window.
QTEST_GUILESS_MAIN(TestChequeRegister)
#include "test_chequeregister.moc"
