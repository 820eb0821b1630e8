// The cheque entry form worked as a user works it: the form opened from the list with INS or
// ENTER, real keys in real boxes, the demo working directory on SQLite and on PostgreSQL.
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/ubuscabanco.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "platform/dberror.h"
#include "platform/widgets/formconventions.h"
#include "tests/common/commitrefusal.h"
#include "tests/common/demoprogram.h"
#include "tests/common/diskfull.h"
#include "tests/common/failurebox.h"
#include "tests/common/modal.h"
#include "tests/common/otherworkstation.h"
#include "tests/common/situationcolumn.h"
#include "ui_ubuscabanco.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::DemoProgram;

namespace {

// The form on the main window, shown as the list's commands show it but without a nested event
// loop, so the test can press keys on it step by step.
class Form {
public:
    explicit Form(bool novo) : form_(new Tfrmcheque(frmprinc)) {
        frmprinc->preparacheque(*form_, novo);
        form_->show();
        activate();
    }
    ~Form() { delete form_.data(); }
    void activate() const {
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_))
            throw std::runtime_error("the cheque form did not become active");
    }
    Tfrmcheque* operator->() const { return form_; }
    Ui::Tfrmcheque& ui() const { return *form_->ui(); }
    QWidget* focused() const { return form_->focusWidget(); }
    void enter() const { QTest::keyClick(focused(), Qt::Key_Return); }
    void type(const QString& text) const { tv::test::typeInto(focused(), text); }
    // A date box: from its first position, as a user types over the mask.
    void typeDate(const QString& digits) const {
        QTest::keyClick(focused(), Qt::Key_Home);
        type(digits);
    }

private:
    QPointer<Tfrmcheque> form_;
};

struct Client {
    qint64 codigo = 0;
    QString cnpj, ie, nome, endereco, fone;
};

// A registered client, neither blocked nor under an alert, whose CPF/CNPJ is stored in the form
// the form writes, so typing its digits alone finds it.
Client registeredClient() {
    for (const QVariantList& r : dm->dbdados.select("select codigo, cnpj, ie, nome, endereco, fone from "
                                                    "cliente where codigo not in (4, 6) order by codigo")) {
        const QString cnpj = r.at(1).toString();
        if (Tfrmcheque::formatacpfcnpj(sonumeros(cnpj)) == cnpj && !cnpj.isEmpty())
            return {r.at(0).toLongLong(), cnpj, r.at(2).toString(), r.at(3).toString(), r.at(4).toString(),
                    r.at(5).toString()};
    }
    throw std::runtime_error("the demo has no client with a formatted CPF/CNPJ");
}

qint64 movementCounter() {
    return dm->dbdados.selectValue("select movimento from sistema").toLongLong();
}

int chequeCount() {
    return dm->dbdados.selectValue("select count(*) from cheque").toInt();
}

// What the list shows: its rows in order, its selected cheque and the order it is in.
struct ListShown {
    QStringList rows;
    int recNo = 0;
    qint64 key = 0;
    QString index;
    int orderItem = -1;
};

ListShown listShown() {
    tv::Table& t = *dm->tblcheque;
    ListShown shown{{}, t.recNo(), t.recordKey(), t.indexName(), frmprinc->ui()->rgc->itemIndex()};
    const int columns[] = {t.field("documento").index(), t.field("nome").index(), t.field("valor").index(),
                           t.field("vencimento").index()};
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << t.textAt(r, c);
        shown.rows << row.join('|');
    }
    return shown;
}

// Where the list differs from what it showed; empty when it shows the same.
QString listDiffers(const ListShown& before, const ListShown& after) {
    QStringList what;
    if (after.rows != before.rows)
        what << QString("rows (%1 before, %2 now)").arg(before.rows.size()).arg(after.rows.size());
    if (after.recNo != before.recNo || after.key != before.key)
        what << QString("selected cheque (record %1 key %2 before, record %3 key %4 now)")
                    .arg(before.recNo)
                    .arg(before.key)
                    .arg(after.recNo)
                    .arg(after.key);
    if (after.index != before.index || after.orderItem != before.orderItem)
        what << QString("order (%1 item %2 before, %3 item %4 now)")
                    .arg(before.index)
                    .arg(before.orderItem)
                    .arg(after.index)
                    .arg(after.orderItem);
    return what.join("; ");
}

// ENTER from box to box, as a cashier walks the form, until the focus reaches `box`.
bool walkTo(const Form& f, const QWidget* box) {
    for (int i = 0; i < 20 && f.focused() != box; ++i)
        f.enter();
    return f.focused() == box;
}

// A cheque to change whose look-ups walk by ENTER without a window or a message: its holder is
// no registered client and has no earlier cheque, its client is neither blocked nor under an
// alert, and its bank code is a known bank.
qint64 chequeToChange() {
    const QVariant rid = dm->dbdados.selectValue(
        "select rid from cheque c where cnpj is not null and cnpj <> '' and documento is not null and "
        "documento <> '' and cnpj not in (select cnpj from cliente where cnpj is not null) and "
        "rid = (select min(rid) from cheque o where o.cnpj = c.cnpj) and "
        "(ie is null or ie = '' or rid = (select min(rid) from cheque o where o.ie = c.ie)) and "
        "codigo in (select codigo from cliente where (bloqueio is null or not bloqueio) and "
        "(alerta is null or not alerta)) and codigobanco in (select codigo from banco) order by rid limit 1");
    if (rid.isNull())
        throw std::runtime_error("the demo has no cheque that walks by ENTER alone");
    return rid.toLongLong();
}

QVariant storedField(qint64 rid, const char* field) {
    return dm->dbdados.selectValue(QString("select %1 from cheque where rid = ?").arg(field), {rid});
}

// Types a new cheque from the first box to the bank's name, by keys alone: holder's name, client 1
// found by its code, cheque number, value and bank 341.
void typeNewCheque(const Form& f, const QString& nome, const QString& documento) {
    f.ui().edtcnpj->setFocus();
    f.enter(); // no CPF/CNPJ, no RG/IE
    f.enter();
    f.type(nome);
    for (int i = 0; i < 5; ++i) // address, district, city, telephone, to the client
        f.enter();
    f.type("1");
    f.enter();                  // the client look-up goes on to the date
    for (int i = 0; i < 4; ++i) // date, description, account, agency
        f.enter();
    f.type(documento);
    f.enter();
    f.type("10,5");
    f.enter();
    f.enter(); // due date
    f.type("341");
    f.enter(); // the bank look-up goes on to the bank's name
}

} // namespace

class TestCheque : public QObject {
    Q_OBJECT

private slots:
    void cpfAndCnpjDigitsAreFormatted_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cpf") << "12345678909"
                             << "123.456.789-09";
        QTest::newRow("cnpj") << "11222333000181"
                              << "11.222.333/0001-81";
        QTest::newRow("cpf with punctuation") << "123.456.789-09"
                                              << "123.456.789-09";
        QTest::newRow("twelve digits") << "123456789012"
                                       << "123456789012";
        QTest::newRow("letters") << "MG123"
                                 << "MG123";
    }
    void cpfAndCnpjDigitsAreFormatted() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DemoProgram program;
        Form f(true);
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        f.type(typed);
        f.enter();
        QCOMPARE(f.ui().edtcnpj->text(), shown);
        QCOMPARE(f.focused(), f.ui().edtie);         // the focus moved on before the look-up
        QCOMPARE(f.ui().edtnome->text(), QString()); // nobody holds these numbers
    }

    // From the first box to the save by ENTER alone: the holder and the responsible client from
    // the register, the bank by its code.
    void entersANewChequeByEnterAlone_data() { addBackends(); }
    void entersANewChequeByEnterAlone() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        const int listed = dm->tblcheque->recordCount();
        const int before = chequeCount();
        const qint64 counter = movementCounter();
        const Client c = registeredClient();

        Form f(true);
        QCOMPARE(f.ui().edtvalor->text(), QString("          0,00"));
        QCOMPARE(tv::maskText(f.ui().edtdata), QDate::currentDate().toString("dd/MM/yyyy"));
        f.type(sonumeros(c.cnpj));
        f.enter();
        QCOMPARE(f.ui().edtcnpj->text(), c.cnpj);
        QCOMPARE(f.ui().edtnome->text(), c.nome);
        QCOMPARE(f.ui().edtcodigo->text(), QString::number(c.codigo));
        QCOMPARE(f.ui().edtnomecli->text(), c.nome);
        QCOMPARE(f.ui().edtfone->text(), c.fone);
        for (int i = 0; i < 6; ++i) // RG/IE, name, address, district, city, telephone
            f.enter();
        QCOMPARE(f.focused(), f.ui().edtcodigo);
        f.enter(); // the client look-up goes on to the date
        QCOMPARE(f.focused(), f.ui().edtdata);
        f.enter();
        f.type("compra de material");
        f.enter();
        f.type("12345-6");
        f.enter();
        f.type("0123");
        f.enter();
        f.type("000777");
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtvalor);
        f.type("1.234,5"); // the full stop becomes a comma
        QCOMPARE(f.ui().edtvalor->text(), QString("1,234,5"));
        f.ui().edtvalor->setText("1234,5");
        f.enter();
        QCOMPARE(f.ui().edtvalor->text(), QString("      1.234,50"));
        const QDate vencimento = QDate::currentDate().addDays(30);
        f.typeDate(vencimento.toString("ddMMyyyy"));
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtcodbanco);
        f.type("341");
        f.enter();
        QCOMPARE(f.ui().edtbanco->text(), QString("ITAU UNIBANCO S.A."));
        QCOMPARE(f.focused(), f.ui().edtbanco);
        f.enter(); // saves

        QCOMPARE(chequeCount(), before + 1);
        QCOMPARE(movementCounter(), counter + 1);
        const auto rows = dm->dbdados.select("select cnpj, nome, codigo, descricao, conta, agencia, "
                                             "documento, valor, vencimento, banco, status, "
                                             "movimento, data from cheque where documento = '000777'");
        QCOMPARE(rows.size(), 1);
        const QVariantList& r = rows.first();
        QCOMPARE(r.at(0).toString(), c.cnpj);
        QCOMPARE(r.at(1).toString(), c.nome);
        QCOMPARE(r.at(2).toLongLong(), c.codigo);
        QCOMPARE(r.at(3).toString(), QString("COMPRA DE MATERIAL"));
        QCOMPARE(r.at(4).toString(), QString("12345-6"));
        QCOMPARE(r.at(5).toString(), QString("0123"));
        QCOMPARE(r.at(7).toDouble(), 1234.5);
        QCOMPARE(dm->dbdados.fromStorage(r.at(8), tv::FieldType::Date).toDate(), vencimento);
        QCOMPARE(r.at(9).toString(), QString("ITAU UNIBANCO S.A."));
        QCOMPARE(r.at(10).toString(), QString("A"));
        QCOMPARE(r.at(11).toLongLong(), counter + 1);
        QCOMPARE(dm->dbdados.fromStorage(r.at(12), tv::FieldType::Date).toDate(), QDate::currentDate());

        // Cleared for the next cheque: account, agency and bank code stay, the bank's name goes.
        QVERIFY(f->novo);
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        QCOMPARE(f.ui().edtcnpj->text(), QString());
        QCOMPARE(f.ui().edtdocumento->text(), QString());
        QCOMPARE(f.ui().edtconta->text(), QString("12345-6"));
        QCOMPARE(f.ui().edtagencia->text(), QString("0123"));
        QCOMPARE(f.ui().edtcodbanco->text(), QString("341"));
        QCOMPARE(f.ui().edtbanco->text(), QString());
        QCOMPARE(f.ui().edtvalor->text(), QString("          0,00"));
        QCOMPARE(dm->tblcheque->recordCount(), listed + 1); // the list shows it at once
    }

    // A saved cheque comes into the list's page beside the rows it showed: the situation column
    // reads the words of the new cheque alone, and every row still shows its own.
    void aSaveReadsOnlyTheNewChequesSituation_data() { addBackends(); }
    void aSaveReadsOnlyTheNewChequesSituation() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        tv::Table& t = *dm->tblcheque;
        // The list shows its first page, the cheque saved next lands in it, and a cheque there has
        // a history.
        QCOMPARE(t.indexName(), QString("vencimento"));
        t.first();
        const double movimento = 900001;
        dm->dbdados.exec("update cheque set movimento = ? where rid = ?", {movimento, t.recordKey()});
        dm->dbdados.exec("insert into ocorrencia (movimento, tipo, situacao) values (?, 'S', 'Repassado')",
                         {movimento});
        t.refresh();
        const QStringList before = tv::test::shownSituations();
        QVERIFY(before.contains("Repassado"));

        Form f(true);
        typeNewCheque(f, "TITULAR DA PAGINA", "P00001");
        f.ui().edtvencimento->setText(t.field("vencimento").text());
        QCOMPARE(f.focused(), f.ui().edtbanco);
        QStringList after;
        {
            tv::test::EventReads read(dm->dbdados);
            f.enter(); // saves
            after = tv::test::shownSituations();
            QCOMPARE(read.statements(), 1);
        }
        QCOMPARE(t.field("documento").text(), QString("P00001"));
        QCOMPARE(after.size(), before.size());
        QVERIFY(after.contains("Repassado"));
        QCOMPARE(after, tv::test::storedSituations());
    }

    // A holder known only from an earlier cheque: name, address, RG/IE, CPF/CNPJ and the bank's
    // name come from it, the telephone and the client do not; the client is pre-filled from the
    // list's client field and the bank is picked in the bank window.
    void fillsTheHolderFromAnEarlierCheque_data() { addBackends(); }
    void fillsTheHolderFromAnEarlierCheque() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        const auto earlier = dm->dbdados.select(
            "select cnpj, ie, nome, endereco, banco from cheque where cnpj is not null and cnpj <> '' and "
            "cnpj not in (select cnpj from cliente where cnpj is not null) order by rid limit 1");
        QCOMPARE(earlier.size(), 1);
        const QVariantList& e = earlier.first();
        const auto client = dm->dbdados.select("select codigo, nome from cliente where codigo = 2");
        frmprinc->ui()->edtcodigo->setText("2");
        frmprinc->ui()->edtnome->setText(client.first().at(1).toString());
        const qint64 selected = dm->tblcheque->recordKey();

        Form f(true);
        QCOMPARE(f.ui().edtcodigo->text(), QString("2"));
        QCOMPARE(f.ui().edtnomecli->text(), client.first().at(1).toString());
        f.ui().edtfone->setText("3232-0000");
        f.type(e.at(0).toString());
        f.enter();
        QCOMPARE(f.ui().edtnome->text(), e.at(2).toString());
        QCOMPARE(f.ui().edtie->text(), e.at(1).toString());
        QCOMPARE(f.ui().edtendereco->text(), e.at(3).toString());
        QCOMPARE(f.ui().edtbanco->text(), e.at(4).toString());
        QCOMPARE(f.ui().edtfone->text(), QString("3232-0000"));
        QCOMPARE(f.ui().edtcodigo->text(), QString("2"));
        // The list keeps its order and its cheque.
        QCOMPARE(dm->tblcheque->indexName(), QString("vencimento"));
        QCOMPARE(dm->tblcheque->recordKey(), selected);

        // The bank window: typed letters find the bank, ENTER takes it.
        f.ui().edtcodbanco->setFocus();
        auto watch = tv::test::whenModal([](QWidget* modal) {
            auto* janela = qobject_cast<Tfrmbuscabanco*>(modal);
            QVERIFY(janela);
            QTest::keyClicks(janela->ui()->dbgridpgto, "BRADESCO");
            QTest::keyClick(janela->ui()->dbgridpgto, Qt::Key_Return);
        });
        f.enter();
        QVERIFY(watch->seen);
        QVERIFY(!watch->leftOpen);
        QVERIFY(f.ui().edtbanco->text().contains("BRADESCO"));
        QVERIFY(!f.ui().edtcodbanco->text().isEmpty());
        QCOMPARE(f.focused(), f.ui().edtbanco);
    }

    // ENTER in an empty client box opens the client search: the chosen client fills the boxes,
    // an abandoned search is a client not found.
    void anEmptyClientBoxOpensTheClientSearch() {
        DemoProgram program;
        Form f(true);
        f.ui().edtcodigo->setFocus();
        auto abandoned = tv::test::answerNextModal(Qt::Key_Escape);
        auto notFound = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QVERIFY(abandoned->seen);
        QCOMPARE(notFound->text, QString("O cadastro solicitado não foi encontrado !"));
        QCOMPARE(f.ui().edtcodigo->text(), QString());
        QCOMPARE(f.ui().edtnomecli->text(), QString());
        QCOMPARE(f.focused(), f.ui().edtcodigo);

        QString chosen;
        auto search = tv::test::whenModal([&chosen](QWidget* modal) {
            tv::Table& cli = *dm->tblcli;
            QVERIFY(cli.locate("codigo", 3));
            chosen = cli.field("nome").text();
            tv::test::pressKey(modal, Qt::Key_Return);
        });
        f.enter();
        QVERIFY(search->seen);
        QCOMPARE(f.ui().edtcodigo->text(), QString("3"));
        QCOMPARE(f.ui().edtnomecli->text(), chosen);
        QCOMPARE(f.focused(), f.ui().edtdata);
    }

    // The RG/IE finds the holder's earlier cheque; a field that cheque lacks leaves its box as
    // typed.
    void fillsTheHolderByRgIe() {
        DemoProgram program;
        const auto rows = dm->dbdados.select(
            "select rid, ie, nome, endereco, cidade from cheque where ie is not null and ie <> '' and "
            "cnpj is not null order by rid limit 1");
        QCOMPARE(rows.size(), 1);
        const QVariantList& c = rows.first();
        dm->dbdados.exec("update cheque set cnpj = null, bairro = null where rid = ?", {c.at(0)});
        Form f(true);
        f.type("99.999.999/9999-99");
        f.ui().edtbairro->setText("BAIRRO DIGITADO");
        f.ui().edtie->setFocus();
        f.type(c.at(1).toString());
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtnome);
        QCOMPARE(f.ui().edtnome->text(), c.at(2).toString());
        QCOMPARE(f.ui().edtendereco->text(), c.at(3).toString());
        QCOMPARE(f.ui().edtcidade->text(), c.at(4).toString());
        QCOMPARE(f.ui().edtcnpj->text(), QString("99.999.999/9999-99"));
        QCOMPARE(f.ui().edtbairro->text(), QString("BAIRRO DIGITADO"));
        // The look-up has a query of its own: the list is neither opened nor ordered by it.
        QVERIFY(!dm->tblcheque->isOpen());
        QCOMPARE(dm->tblcheque->indexName(), QString());
    }

    // What each box lets through.
    void boxesFilterWhatIsTyped_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name: upper case, no double quote") << "edtnome"
                                                           << "joão \"zé\""
                                                           << "JOÃO ZÉ";
        QTest::newRow("CPF/CNPJ: no double quote") << "edtcnpj"
                                                   << "12\"3"
                                                   << "123";
        QTest::newRow("client: everything passes") << "edtcodigo"
                                                   << "a\"b"
                                                   << "A\"B";
        QTest::newRow("bank code: digits only") << "edtcodbanco"
                                                << "3a4.1"
                                                << "341";
        QTest::newRow("value: comma and digits") << "edtvalor"
                                                 << "12a.5"
                                                 << "12,5";
        QTest::newRow("description: 65 characters") << "edtdescricao" << QString(70, 'x') << QString(65, 'X');
    }
    void boxesFilterWhatIsTyped() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DemoProgram program;
        Form f(true);
        auto* edit = f->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        edit->setFocus();
        f.type(typed);
        QCOMPARE(edit->text(), shown);
    }

    void unknownClientAndBankAreRefused() {
        DemoProgram program;
        Form f(true);
        f.ui().edtcodigo->setFocus();
        f.type("987654");
        auto cliente = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QCOMPARE(cliente->text, QString("O cadastro solicitado não foi encontrado !"));
        QCOMPARE(f.ui().edtcodigo->text(), QString());
        QCOMPARE(f.focused(), f.ui().edtcodigo);

        f.ui().edtbanco->setText("MEU BANCO");
        f.ui().edtcodbanco->setFocus();
        f.type("a9x99"); // letters never reach the box
        QCOMPARE(f.ui().edtcodbanco->text(), QString("999"));
        auto banco = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QCOMPARE(banco->text, QString("O banco solicitado não foi encontrado !"));
        QCOMPARE(f.ui().edtcodbanco->text(), QString());
        QCOMPARE(f.ui().edtbanco->text(), QString("MEU BANCO"));
        QCOMPARE(f.focused(), f.ui().edtcodbanco);

        // Abandoning the bank window is a bank not found too.
        auto janela = tv::test::answerNextModal(Qt::Key_Escape);
        auto aviso = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QVERIFY(janela->seen);
        QCOMPARE(aviso->text, QString("O banco solicitado não foi encontrado !"));
    }

    // Saves that cannot convert are refused before anything is written.
    void refusesASaveThatCannotBeConverted_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        for (const auto& [name, backend] :
             {std::pair{"sqlite", Backend::Local}, {"postgres", Backend::Server}}) {
            QTest::addRow("%s no client", name)
                << backend << "edtcodigo"
                << ""
                << "Informe o cliente responsável pelo cheque: código, CPF/CNPJ ou inscrição estadual !";
            QTest::addRow("%s client code", name) << backend << "edtcodigo"
                                                  << "123.456.789-09"
                                                  << "O cliente responsável deve ser o código: tecle ENTER "
                                                     "no campo para localizar o cadastro !";
            QTest::addRow("%s issue date", name) << backend << "edtdata"
                                                 << "31/02/2026"
                                                 << "A data do cheque não é uma data válida !";
            QTest::addRow("%s due date", name) << backend << "edtvencimento"
                                               << "  /  /    "
                                               << "A data de vencimento não é uma data válida !";
            QTest::addRow("%s value", name) << backend << "edtvalor"
                                            << ","
                                            << "O valor do cheque não é um valor válido !";
        }
    }
    void refusesASaveThatCannotBeConverted() {
        QFETCH(Backend, backend);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        DemoProgram program(false, backend);
        const int before = chequeCount();
        const qint64 counter = movementCounter();
        Form f(true);
        f.ui().edtcodigo->setText("1");
        f.ui().edtnome->setText("FULANO");
        auto* edit = f->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        // ENTER in the bank's name saves with the focus there, so no box is left (and repaired)
        // on the way.
        f.ui().edtbanco->setFocus();
        edit->setText(text);
        auto seen = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QCOMPARE(seen->text, message);
        QCOMPARE(f.focused(), edit);
        QCOMPARE(chequeCount(), before);
        QCOMPARE(movementCounter(), counter);
        QVERIFY(!dm->dbdados.inTransaction());
        QVERIFY(f->novo);
    }

    // A holder look-up in the middle of a change: the save writes the cheque opened for change,
    // and only that one.
    void changeWritesTheChequeOpenedForChange_data() { addBackends(); }
    void changeWritesTheChequeOpenedForChange() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        tv::Table& t = *dm->tblcheque;
        // A holder with cheques of his own, and another cheque to change.
        const QString holder =
            dm->dbdados
                .selectValue("select cnpj from cheque where cnpj is not null and cnpj <> '' "
                             "order by rid limit 1")
                .toString();
        int row = 0;
        for (t.first(); !t.eof(); t.next())
            if (t.field("cnpj").text() != holder && t.field("status").text() == "D" &&
                !t.field("codigo").isNull()) {
                row = t.recNo();
                break;
            }
        QVERIFY(row > 0);
        t.setRecNo(row);
        const qint64 rid = t.recordKey();
        const QString bom = t.field("bom").text();
        const QString codigobanco = t.field("codigobanco").text();
        const auto snapshot = [] {
            return dm->dbdados.select(
                "select rid, cnpj, nome, valor, status, movimento from cheque order by rid");
        };
        const auto before = snapshot();

        Form f(false);
        QCOMPARE(f.ui().edtnome->text(), t.field("nome").text());
        QCOMPARE(f.ui().edtvalor->text(), t.field("valor").text());
        f.ui().edtcnpj->selectAll();
        f.type(holder);
        f.enter(); // finds the holder's earlier cheque; the list stays on the cheque being changed
        QCOMPARE(t.recordKey(), rid);
        f.ui().edtvalor->setText("99,99");
        f.ui().btsalva->click();
        QVERIFY(f->novo); // the next save appends

        const auto after = snapshot();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (after[i].at(0).toLongLong() == rid) {
                QCOMPARE(after[i].at(1).toString(), holder);
                QCOMPARE(after[i].at(3).toDouble(), 99.99);
                QCOMPARE(after[i].at(4).toString(), QString("D")); // the status is kept
                QVERIFY(!after[i].at(5).isNull());
            } else {
                QCOMPARE(after[i], before[i]);
            }
        }
        QVERIFY(t.gotoRecordKey(rid));
        QCOMPARE(t.field("bom").text(), bom);
        QCOMPARE(t.field("codigobanco").text(), codigobanco);
    }

    // The holder look-ups read the earlier cheques by a query of their own: the list keeps its
    // order, its rows and its selected cheque, and the first cheque of the holder in the index's
    // order is found whatever the list shows.
    void holderLookupsLeaveTheListAlone_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("box");
        for (const auto& [name, backend] :
             {std::pair{"sqlite", Backend::Local}, {"postgres", Backend::Server}}) {
            QTest::addRow("%s CPF/CNPJ", name) << backend << "edtcnpj";
            QTest::addRow("%s RG/IE", name) << backend << "edtie";
        }
    }
    void holderLookupsLeaveTheListAlone() {
        QFETCH(Backend, backend);
        QFETCH(QString, box);
        DemoProgram program(false, backend);
        // One holder with two cheques, the first one entered first; neither meets the list's
        // filter below.
        const QString insert = "insert into cheque (cnpj, ie, nome, endereco, bairro, cidade, banco, data, "
                               "vencimento, status) values ('12.345.678/0001-95', 'ZE-77.001', ?, ?, "
                               "'CENTRO', 'UBERLANDIA', ?, ?, ?, 'A')";
        const QVariant dia = dm->dbdados.toStorage(QDate(2024, 5, 2), tv::FieldType::Date);
        dm->dbdados.exec(insert, {"ZÉ PRIMEIRO", "RUA UM", "BANCO UM", dia, dia});
        dm->dbdados.exec(insert, {"ZÉ SEGUNDO", "RUA DOIS", "BANCO DOIS", dia, dia});
        frmprinc->show();
        frmprinc->FormActivate();
        frmprinc->ui()->edttitular->setText("A");
        frmprinc->ui()->rgc->setItemIndex(2); // by holder name: the list is filtered again
        tv::Table& t = *dm->tblcheque;
        QVERIFY(t.recordCount() > 5);
        t.setRecNo(4);
        const ListShown before = listShown();
        QCOMPARE(before.index, QString("nome"));

        Form f(true);
        auto* edit = f->findChild<QLineEdit*>(box);
        edit->setFocus();
        f.type(box == "edtcnpj" ? "12.345.678/0001-95" : "ZE-77.001");
        f.enter();
        QCOMPARE(f.ui().edtnome->text(), QString("ZÉ PRIMEIRO"));
        QCOMPARE(f.ui().edtendereco->text(), QString("RUA UM"));
        QCOMPARE(f.ui().edtbanco->text(), QString("BANCO UM"));
        const QString differs = listDiffers(before, listShown());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    // A change is written over the cheque as the form read it: only the boxes the user changed
    // (a value stored with more places than the box shows stays whole), and only while no other
    // workstation saved or deleted the cheque meanwhile. Otherwise nothing is written, the list
    // stays as it was, and the message names the cheque; a changed cheque may be read again.
    void aChangeNeverUndoesAnotherWorkstations_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("meanwhile"); // by the other workstation, on the cheque
        QTest::addColumn<QString>("refusal");   // empty: saved at once
        for (const auto& [name, backend] :
             {std::pair{"sqlite", Backend::Local}, {"postgres", Backend::Server}}) {
            QTest::addRow("%s nothing meanwhile", name) << backend << ""
                                                        << "";
            QTest::addRow("%s value changed meanwhile", name)
                << backend << "update cheque set valor = 999 where rid = ?"
                << "foi alterado por outra estação depois de aberto aqui: a alteração não foi gravada.\n"
                   "Carregar o cheque como está gravado agora, descartando o que foi digitado ?!";
            QTest::addRow("%s deleted meanwhile", name)
                << backend << "delete from cheque where rid = ?"
                << "foi excluído por outra estação depois de aberto aqui: a alteração não foi gravada !";
        }
    }
    void aChangeNeverUndoesAnotherWorkstations() {
        QFETCH(Backend, backend);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        DemoProgram program(false, backend);
        const qint64 rid = chequeToChange();
        dm->dbdados.exec("update cheque set valor = 1234.567 where rid = ?", {rid});
        frmprinc->show();
        frmprinc->FormActivate();
        tv::Table& t = *dm->tblcheque;
        QVERIFY(t.gotoRecordKey(rid));
        const QString descricao = storedField(rid, "descricao").toString();
        const QString naming = QString("O cheque nº %1 de %2, no valor de R$ 1.234,57, ")
                                   .arg(t.field("documento").text(), t.field("nome").text());
        const qint64 counter = movementCounter();

        Form f(false);
        QCOMPARE(f.ui().edtvalor->text(), QString("      1.234,57"));
        tv::test::OtherWorkstation other;
        if (!meanwhile.isEmpty())
            other.db().exec(meanwhile, {rid});
        const int stored = chequeCount();
        // The holder look-ups run on the way; the value box is left with its text reformatted.
        QVERIFY(walkTo(f, f.ui().edtdescricao));
        f.type("TROCA DE MERCADORIA");
        QVERIFY(walkTo(f, f.ui().edtbanco));
        const ListShown before = listShown();

        auto answer = tv::test::answerNextModal(refusal.endsWith("?!") ? Qt::Key_2 : Qt::Key_Return);
        f.enter(); // saves
        if (refusal.isEmpty()) {
            QVERIFY(!answer->seen);
            QVERIFY(f->novo);
            QCOMPARE(storedField(rid, "descricao").toString(), QString("TROCA DE MERCADORIA"));
            QCOMPARE(storedField(rid, "valor").toDouble(), 1234.567); // not written again as 1234.57
            QCOMPARE(storedField(rid, "movimento").toLongLong(), counter + 1);
            return;
        }
        QVERIFY(answer->seen);
        QCOMPARE(answer->text, naming + refusal);
        QVERIFY(!f->novo);
        QCOMPARE(f.ui().edtdescricao->text(), QString("TROCA DE MERCADORIA")); // as typed
        QCOMPARE(chequeCount(), stored);
        QVERIFY(!dm->dbdados.inTransaction());
        QCOMPARE(t.state(), tv::Table::State::Browse);
        // The list shows the cheque as the database holds it now, and no other change.
        ListShown expected = before;
        const int row = before.recNo - 1;
        if (meanwhile.startsWith("delete")) {
            expected.rows.removeAt(row);
            const ListShown after = listShown();
            QCOMPARE(after.rows, expected.rows);
            QCOMPARE(after.index, expected.index);
            QCOMPARE(dm->dbdados.selectValue("select count(*) from cheque where rid = ?", {rid}).toInt(), 0);
            return;
        }
        QStringList cells = expected.rows[row].split('|');
        cells[2] = formatavalor(999);
        expected.rows[row] = cells.join('|');
        const QString differs = listDiffers(expected, listShown());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QCOMPARE(storedField(rid, "valor").toDouble(), 999.0);
        QCOMPARE(storedField(rid, "descricao").toString(), descricao);

        // Read again: the boxes show the cheque as it is now, and the change goes over it.
        auto reload = tv::test::answerNextModal(Qt::Key_1);
        f.enter();
        QCOMPARE(reload->text, naming + refusal);
        QCOMPARE(f.ui().edtvalor->text(), formatavalor(999));
        QCOMPARE(f.ui().edtdescricao->text(), descricao);
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        f.activate(); // the offscreen platform has no window manager to give it back
        QVERIFY(walkTo(f, f.ui().edtdescricao));
        f.type("TROCA DE MERCADORIA");
        QVERIFY(walkTo(f, f.ui().edtbanco));
        auto none = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QVERIFY(!none->seen);
        QVERIFY(f->novo);
        QCOMPARE(storedField(rid, "valor").toDouble(), 999.0);
        QCOMPARE(storedField(rid, "descricao").toString(), QString("TROCA DE MERCADORIA"));
    }

    // A save that fails leaves nothing behind: the list as it was, the boxes as typed, the reason
    // in a cashier's words with the database's text; once the cause is gone, the next save works
    // and the list holds each cheque once.
    void aFailedSaveLeavesNothingBehind_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("failure");
        QTest::newRow("sqlite disk full") << Backend::Local << "disk full";
        QTest::newRow("sqlite refused at commit") << Backend::Local << "refused at commit";
        QTest::newRow("postgres refused at commit") << Backend::Server << "refused at commit";
        QTest::newRow("postgres connection lost") << Backend::Server << "connection lost";
    }
    void aFailedSaveLeavesNothingBehind() {
        QFETCH(Backend, backend);
        QFETCH(QString, failure);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        tv::Table& t = *dm->tblcheque;
        t.setRecNo(3);
        tv::test::OtherWorkstation other;
        std::unique_ptr<tv::test::CommitRefusal> refusal;
        std::unique_ptr<tv::test::DiskFull> full;
        QString why; // what the message must say of the cause
        if (failure == "disk full") {
            // The first cheque that needs one more page does not fit.
            full = std::make_unique<tv::test::DiskFull>(dm->dbdados);
            why = tv::faultText(tv::DbFault::DiskFull);
        } else if (failure == "refused at commit") {
            refusal = std::make_unique<tv::test::CommitRefusal>(dm->dbdados, "INSERT");
            why = refusal->engineText();
        } else {
            why = tv::faultText(tv::DbFault::ConnectionLost);
        }

        Form f(true);
        QString message, documento;
        ListShown before;
        for (int i = 1; i <= 300 && message.isEmpty(); ++i) {
            documento = QString("F%1").arg(i, 5, 10, QChar('0'));
            typeNewCheque(f, "TITULAR " + documento, documento);
            QCOMPARE(f.focused(), f.ui().edtbanco);
            before = listShown();
            if (failure == "connection lost")
                other.cutProgramsConnection();
            // A lost connection is said in the system's box, other failures in the error box.
            auto box = tv::test::whenModal(
                [&message](QWidget* modal) { message = tv::test::readFailureBox(modal, Qt::Key_1); });
            f.enter(); // saves, or fails
            QVERIFY(!box->leftOpen);
        }
        QVERIFY2(message.startsWith("O cheque não foi gravado."), qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QVERIFY2(!message.contains("desfazer"), qPrintable(message));
        const QString differs = listDiffers(before, listShown());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QCOMPARE(t.state(), tv::Table::State::Browse);
        QVERIFY(!dm->dbdados.inTransaction());
        const auto saved = [&documento] {
            return dm->dbdados.selectValue("select count(*) from cheque where documento = ?", {documento})
                .toInt();
        };
        QCOMPARE(saved(), 0);
        QVERIFY(f->novo);
        QCOMPARE(f.ui().edtnome->text(), "TITULAR " + documento);
        QCOMPARE(f.ui().edtdocumento->text(), documento);
        QCOMPARE(f.ui().edtvalor->text(), QString("         10,50"));

        // The cause gone, the same cheque is saved once and listed once.
        if (full)
            full->lift();
        if (refusal)
            refusal->lift();
        f.ui().edtbanco->setFocus();
        auto none = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QVERIFY(!none->seen);
        QCOMPARE(saved(), 1);
        const ListShown after = listShown();
        QCOMPARE(after.rows.filter(documento + "|").size(), 1);
        QStringList listed, stored;
        for (const QString& row : after.rows)
            listed << row.section('|', 0, 0);
        for (const QVariantList& r : dm->dbdados.select("select documento from cheque"))
            stored << r.first().toString();
        listed.sort();
        stored.sort();
        QCOMPARE(listed, stored); // every cheque once, and no row the database does not hold
    }

    // The buttons take ENTER and SPACE as a press; ESC on them, as in any box, is the form's own:
    // close unsaved.
    void buttonKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("open"); // the form stays open (a save clears it for the next cheque)
        QTest::newRow("ENTER on Salvar") << "btsalva" << int(Qt::Key_Return) << true << true;
        QTest::newRow("SPACE on Salvar") << "btsalva" << int(Qt::Key_Space) << true << true;
        QTest::newRow("ESC on Salvar") << "btsalva" << int(Qt::Key_Escape) << false << false;
        QTest::newRow("ENTER on Voltar") << "btcancela" << int(Qt::Key_Return) << false << false;
        QTest::newRow("ESC on Voltar") << "btcancela" << int(Qt::Key_Escape) << false << false;
        QTest::newRow("ESC in the responsible's name")
            << "edtnomecli" << int(Qt::Key_Escape) << false << false;
    }
    void buttonKeys() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(bool, saved);
        QFETCH(bool, open);
        DemoProgram program;
        const int before = chequeCount();
        Form f(true);
        f.ui().edtcodigo->setText("2");
        f.ui().edtnome->setText("PELAS TECLAS DOS BOTOES");
        f.ui().edtdocumento->setText("000999");
        f.ui().edtbanco->setFocus();
        QTest::keyClick(f.focused(), Qt::Key_Down);            // from the bank's name to "&Salvar"
        for (const char* next : {"btcancela", "edtnomecli"}) { // TAB on from "&Salvar"
            if (f.focused()->objectName() == button)
                break;
            QTest::keyClick(f.focused(), Qt::Key_Tab);
            QCOMPARE(f.focused()->objectName(), QString(next));
        }
        QWidget* target = f->findChild<QWidget*>(button);
        QCOMPARE(f.focused(), target);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(chequeCount(), before + (saved ? 1 : 0));
        QCOMPARE(f->isVisible(), open);
        if (saved) {
            QCOMPARE(dm->dbdados.selectValue("select nome from cheque where documento = '000999'").toString(),
                     QString("PELAS TECLAS DOS BOTOES"));
            QCOMPARE(f.ui().edtnome->text(), QString()); // cleared for the next cheque
        } else {
            QCOMPARE(f->result(), int(QDialog::Rejected));
        }
    }

    void escapeClosesWithoutSaving() {
        DemoProgram program;
        const int before = chequeCount();
        Form f(true);
        f.type("12345678909");
        f.ui().edtnome->setFocus();
        f.type("ALGUEM");
        QTest::keyClick(f.focused(), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->result(), int(QDialog::Rejected));
        QCOMPARE(chequeCount(), before);
    }

    // Two workstations saving at the same time on the server never draw the same movement number.
    void twoWorkstationsDrawDistinctMovementNumbers() {
        DemoProgram program(false, Backend::Server);
        const qint64 counter = movementCounter();
        constexpr int perWorkstation = 150;
        QList<QProcess*> workstations;
        for (const char* tag : {"CAIXA UM", "CAIXA DOIS"}) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--workstation", program.workDir(), QString::number(perWorkstation), tag});
            workstations << p;
        }
        for (QProcess* p : workstations) {
            QVERIFY(p->waitForFinished(300000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            delete p;
        }
        const auto counts = dm->dbdados.select(
            "select count(*), count(distinct movimento), min(movimento), max(movimento) from cheque "
            "where nome in ('CAIXA UM', 'CAIXA DOIS')");
        QCOMPARE(counts.first().at(0).toInt(), 2 * perWorkstation);
        QCOMPARE(counts.first().at(1).toInt(), 2 * perWorkstation);
        QCOMPARE(counts.first().at(2).toLongLong(), counter + 1);
        QCOMPARE(counts.first().at(3).toLongLong(), counter + 2 * perWorkstation);
        QCOMPARE(movementCounter(), counter + 2 * perWorkstation);
    }

    // Leaving a date, the value or the bank code repairs both dates and reformats the value.
    void leavingTheBoxesRepairsDatesAndValue() {
        DemoProgram program;
        Form f(true);
        const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
        f.ui().edtdata->setText("99/99/9999");
        f.ui().edtvencimento->setText("01/01/2020"); // before the issue date: accepted
        f.ui().edtvalor->setFocus();
        f.type("1234567,8");
        QCOMPARE(f.ui().edtvalor->text(), QString("1234567,8"));
        f.type("9"); // ten typed characters at most
        QCOMPARE(f.ui().edtvalor->text(), QString("1234567,89"));
        f.type("1");
        QCOMPARE(f.ui().edtvalor->text(), QString("1234567,89"));
        f.enter();
        QCOMPARE(f.ui().edtvalor->text(), QString("  1.234.567,89"));
        QCOMPARE(tv::maskText(f.ui().edtdata), hoje);
        QCOMPARE(tv::maskText(f.ui().edtvencimento), QString("01/01/2020"));
    }

    // A CMC-7 line passed through a reader (or typed) into the first box fills the bank, agency,
    // account and cheque number, goes with the cheque into `cmc7`, and leaves the box empty for the
    // holder's CPF/CNPJ.
    void readsTheCmc7Line_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("linha");
        for (const Backend backend : tv::test::kBackends) {
            const char* nome = tv::test::backendName(backend);
            QTest::addRow("%s, reader", nome) << backend << "<34109127<0188500425>400001234574:";
            QTest::addRow("%s, by hand", nome) << backend << "341091270188500425400001234574";
        }
    }
    void readsTheCmc7Line() {
        QFETCH(Backend, backend);
        QFETCH(QString, linha);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        Form f(true);
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        f.type(linha);
        QCOMPARE(f.ui().edtcnpj->text(), linha); // longer than a document: the box takes it whole
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        QCOMPARE(f.ui().edtcnpj->text(), QString());
        QCOMPARE(f.ui().edtcodbanco->text(), QString("341"));
        QCOMPARE(f.ui().edtbanco->text(), QString("ITAU UNIBANCO S.A."));
        QCOMPARE(f.ui().edtagencia->text(), QString("0912"));
        QCOMPARE(f.ui().edtconta->text(), QString("123457"));
        QCOMPARE(f.ui().edtdocumento->text(), QString("850042"));

        f.enter(); // no CPF/CNPJ
        f.enter(); // no RG/IE
        f.type("TITULAR DO CMC7");
        for (int i = 0; i < 5; ++i) // address, district, city, telephone, to the client
            f.enter();
        f.type("1");
        f.enter();                  // the client look-up goes on to the date
        for (int i = 0; i < 5; ++i) // date, description, account, agency, cheque number
            f.enter();
        f.type("10,5");
        f.enter();
        f.enter(); // due date
        f.enter(); // the bank look-up goes on to the bank's name
        QCOMPARE(f.focused(), f.ui().edtbanco);
        f.enter(); // saves
        const auto rows = dm->dbdados.select(
            "select cmc7, agencia, conta, documento, banco from cheque where nome = 'TITULAR DO CMC7'");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), QString("341091270188500425400001234574"));
        QCOMPARE(rows.first().at(1).toString(), QString("0912"));
        QCOMPARE(rows.first().at(2).toString(), QString("123457"));
        QCOMPARE(rows.first().at(3).toString(), QString("850042"));
        QCOMPARE(rows.first().at(4).toString(), QString("ITAU UNIBANCO S.A."));

        // The next cheque, typed without a reader, has no line of its own.
        f.enter();
        f.enter();
        f.type("TITULAR SEM CMC7");
        for (int i = 0; i < 5; ++i)
            f.enter();
        f.type("1");
        f.enter();
        for (int i = 0; i < 4; ++i)
            f.enter();
        f.type("850043");
        f.enter();
        f.type("10,5");
        f.enter();
        f.enter();
        f.enter();
        f.enter();
        const auto sem = dm->dbdados.select("select cmc7 from cheque where nome = 'TITULAR SEM CMC7'");
        QCOMPARE(sem.size(), 1);
        QVERIFY(sem.first().at(0).isNull());
    }

    // A cheque read again by the reader, or typed again by hand with other zeros and punctuation, is
    // refused with the system's box naming the stored cheque: nothing is saved, no number is drawn,
    // and the boxes keep what was typed for the cashier to see.
    void refusesACopyOfAStoredCheque_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("readAgain");
        for (const Backend backend : tv::test::kBackends) {
            QTest::addRow("%s, read again", tv::test::backendName(backend)) << backend << true;
            QTest::addRow("%s, typed by hand", tv::test::backendName(backend)) << backend << false;
        }
    }
    void refusesACopyOfAStoredCheque() {
        QFETCH(Backend, backend);
        QFETCH(bool, readAgain);
        const QString linha = "<34109127<0188500425>400001234574:";
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        Form f(true);
        const auto typeHolderAndClient = [&](const QString& nome) {
            f.enter(); // no CPF/CNPJ
            f.enter(); // no RG/IE
            f.type(nome);
            for (int i = 0; i < 5; ++i) // address, district, city, telephone, to the client
                f.enter();
            f.type("1");
            f.enter(); // the client look-up goes on to the date
            f.enter();
            f.enter(); // to the account
        };
        f.type(linha);
        f.enter();
        typeHolderAndClient("PRIMEIRA VEZ");
        for (int i = 0; i < 3; ++i) // account, agency, cheque number
            f.enter();
        f.type("10,5");
        f.enter();
        f.enter(); // due date
        f.enter(); // the bank look-up goes on to the bank's name
        f.enter(); // saves
        QCOMPARE(dm->dbdados.selectValue("select count(*) from cheque where nome = 'PRIMEIRA VEZ'").toInt(),
                 1);
        const qint64 movimento = movementCounter();
        const int before = chequeCount();

        if (readAgain) {
            f.type(linha);
            f.enter();
        }
        typeHolderAndClient("SEGUNDA VEZ");
        QCOMPARE(f.focused(), f.ui().edtconta);
        if (!readAgain)
            f.type("12345-7"); // the line's account "123457"
        f.enter();
        if (!readAgain)
            f.type("912"); // the line's agency "0912"
        f.enter();
        if (!readAgain)
            f.type("850042");
        f.enter();
        f.type("20");
        f.enter();
        f.enter(); // due date
        if (!readAgain)
            f.type("341");
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtbanco);
        auto aviso = tv::test::answerNextModal(Qt::Key_Return);
        f.enter(); // saves
        QTRY_VERIFY(aviso->seen);
        QCOMPARE(aviso->text,
                 QString("Este cheque já está cadastrado no movimento %1, emitido em %2, no valor de "
                         "R$ 10,50, titular PRIMEIRA VEZ !")
                     .arg(movimento)
                     .arg(QDate::currentDate().toString("dd/MM/yyyy")));
        QCOMPARE(chequeCount(), before);
        QCOMPARE(movementCounter(), movimento);
        QCOMPARE(f.focused(), readAgain ? f.ui().edtcnpj : f.ui().edtdocumento);
        QCOMPARE(f.ui().edtnome->text(), QString("SEGUNDA VEZ"));
        QCOMPARE(f.ui().edtdocumento->text(), QString("850042"));
    }

    // A change that makes a cheque into another stored one is refused naming that one; the cheque
    // itself does not count, so changing only its value is saved.
    void refusesAChangeIntoAnotherStoredCheque_data() { addBackends(); }
    void refusesAChangeIntoAnotherStoredCheque() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        const auto cheques = dm->dbdados.select(
            "select rid, banco, agencia, conta, documento, nome, data, valor from cheque where documento <> "
            "'' "
            "and conta <> '' and banco <> '' and valor is not null and nome <> '' order by rid limit 2");
        QCOMPARE(cheques.size(), 2);
        const qint64 rid = cheques.at(0).at(0).toLongLong();
        const QVariantList& other = cheques.at(1);
        dm->dbdados.exec("update cheque set movimento = 4242 where rid = ?", {other.at(0)});
        tv::Table& t = *dm->tblcheque;
        QVERIFY(t.gotoRecordKey(rid));
        const QVariant valor = storedField(rid, "valor");
        {
            Form f(false);
            const std::pair<QLineEdit*, QString> boxes[] = {{f.ui().edtconta, other.at(3).toString()},
                                                            {f.ui().edtagencia, other.at(2).toString()},
                                                            {f.ui().edtdocumento, other.at(4).toString()},
                                                            {f.ui().edtbanco, other.at(1).toString()}};
            for (const auto& [box, text] : boxes) {
                box->setFocus();
                box->selectAll();
                f.type(text);
            }
            QCOMPARE(f.focused(), f.ui().edtbanco);
            auto aviso = tv::test::answerNextModal(Qt::Key_Return);
            f.enter(); // saves
            QTRY_VERIFY(aviso->seen);
            QCOMPARE(
                aviso->text,
                QString("Este cheque já está cadastrado no movimento 4242, emitido em %1, no valor de R$ %2, "
                        "titular %3 !")
                    .arg(dm->dbdados.fromStorage(other.at(6), tv::FieldType::Date)
                             .toDate()
                             .toString("dd/MM/yyyy"),
                         formatavalor(other.at(7).toDouble()).trimmed(), other.at(5).toString().trimmed()));
            QCOMPARE(storedField(rid, "documento").toString(), cheques.at(0).at(4).toString());
            QCOMPARE(storedField(rid, "valor"), valor);
            QCOMPARE(f.focused(), f.ui().edtdocumento);
        }
        QVERIFY(dm->tblcheque->gotoRecordKey(rid));
        Form again(false);
        again.ui().edtvalor->setFocus();
        again.type("77");
        again.ui().edtbanco->setFocus();
        again.enter(); // saves: the cheque's own number, account and bank are no copy
        QCOMPARE(storedField(rid, "valor").toDouble(), 77.0);
    }

    // A line whose check digits fail, or that misses a digit, is refused with a beep and its reason;
    // nothing is filled and nothing typed before is lost.
    void refusesAWrongCmc7Line_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("erro");
        QTest::newRow("account digits swapped")
            << "<34109127<0188500425>400002134574:"
            << "CMC-7 inválido: o 3º grupo não confere com o seu dígito verificador !";
        QTest::newRow("wrong cheque number, by hand")
            << "341091270188504525400001234574"
            << "CMC-7 inválido: o 2º grupo não confere com o seu dígito verificador !";
        QTest::newRow("a digit missing") << "<3410912<0188500425>400001234574:"
                                         << "CMC-7 inválido: a linha lida tem 29 dígitos, e não 30 !";
    }
    void refusesAWrongCmc7Line() {
        QFETCH(QString, linha);
        QFETCH(QString, erro);
        DemoProgram program;
        Form f(true);
        f.ui().edtagencia->setText("0123");
        f.ui().edtconta->setText("12345-6");
        f.ui().edtcodbanco->setText("1");
        f.type(linha);
        auto aviso = tv::test::answerNextModal(Qt::Key_Return);
        f.enter();
        QCOMPARE(aviso->text, erro);
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        QCOMPARE(f.ui().edtcnpj->text(), QString());
        QCOMPARE(f.ui().edtagencia->text(), QString("0123"));
        QCOMPARE(f.ui().edtconta->text(), QString("12345-6"));
        QCOMPARE(f.ui().edtcodbanco->text(), QString("1"));
        QCOMPARE(f.ui().edtdocumento->text(), QString());
    }

    // Only what may be a CMC-7 line goes past the box's 20 characters; a document stops there, and
    // a long text saved without ENTER is refused instead of being cut.
    void theFirstBoxTakesLongTextOnlyForACmc7Line() {
        DemoProgram program;
        Form f(true);
        f.type("123.456.789-09/123456789");
        QCOMPARE(f.ui().edtcnpj->text(), QString("123.456.789-09/12345"));
        f.ui().edtcnpj->clear();
        f.type("3410912701885004254000012345749");
        QCOMPARE(f.ui().edtcnpj->text(), QString("3410912701885004254000012345749"));
        f.ui().edtcodigo->setText("1");
        auto aviso = tv::test::answerNextModal(Qt::Key_Return);
        QTest::keyClick(f.focused(), Qt::Key_S, Qt::AltModifier); // the mnemonic clicks it shortly
        QTRY_VERIFY(aviso->seen);
        QCOMPARE(aviso->text, QString("O CPF/CNPJ do titular tem mais de 20 caracteres !"));
        QCOMPARE(f.focused(), f.ui().edtcnpj);
        QCOMPARE(f.ui().edtcnpj->text(), QString("3410912701885004254000012345749"));
    }
};

// A second workstation: saves `count` cheques through the form, as fast as it can, on the working
// directory `dir`.
int runWorkstation(const QString& dir, int count, const QString& tag) {
    QDir::setCurrent(dir);
    Login login;
    frmprinc = new Tfrmprinc(login);
    dm = new Tdm;
    int result = 0;
    try {
        dm->DataModuleCreate();
        dm->tblcheque->open();
        Tfrmcheque form(frmprinc);
        for (int i = 0; i < count; ++i) {
            form.limpa();
            form.ui()->edtcodigo->setText("1");
            form.ui()->edtnome->setText(tag);
            form.ui()->edtdocumento->setText(QString("%1%2").arg(tag).arg(i));
            form.ui()->edtvalor->setText("10,00");
            form.btsalvaClick();
        }
    } catch (const std::exception& e) {
        qCritical("%s", e.what());
        result = 1;
    }
    delete frmprinc;
    delete dm;
    return result;
}

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    if (argc == 5 && QByteArray(argv[1]) == "--workstation")
        return runWorkstation(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                              QString::fromLocal8Bit(argv[4]));
    TestCheque test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cheque.moc"
