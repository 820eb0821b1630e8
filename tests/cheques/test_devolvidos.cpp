// The returned cheques as a user meets them, on SQLite and on PostgreSQL: the window of those not
// resolved yet opened from the list with F3, with its totals and its report read back from the
// PDF; the warning at the counter when the cheque form finds a holder or a responsible client with
// returned cheques; and the same warning when a client is chosen in the client search.
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/chequelife.h"
#include "cheques/returnedcheques.h"
#include "cheques/ucheque.h"
#include "cheques/udevolvidos.h"
#include "cheques/uprinc.h"
#include "platform/report/preview.h"
#include "tests/common/demoprogram.h"
#include "tests/common/modal.h"
#include "tests/common/pdfpages.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::DemoProgram;
using tv::test::listGrid;
using tv::test::SeenModal;
using tv::test::startAs;

namespace {

// A CPF nobody of the demo has.
const QString kCpf = QStringLiteral("529.982.247-25");

struct Returned {
    qint64 rid;
    QString documento;
    qint64 cents;
};

// Two open cheques of the list, given the holder kCpf and the responsible client `codigo`,
// deposited and returned with alínea 11 through the register, as the history window records them.
QList<Returned> returnTwoCheques(int codigo) {
    tv::Table& t = *dm->tblcheque;
    QList<Returned> returned;
    QList<qint64> rids;
    for (const QVariantList& r :
         dm->dbdados.select("select rid from cheque where status = 'A' and valor is not "
                            "null and (bom is null or bom = ?) order by rid limit 2",
                            {dm->dbdados.toStorage(true, tv::FieldType::Boolean)}))
        rids << r.at(0).toLongLong();
    for (qint64 rid : rids) {
        dm->dbdados.exec("update cheque set cnpj = ?, ie = null, codigo = ? where rid = ?",
                         {kCpf, codigo, rid});
        t.refresh();
        if (!t.gotoRecordKey(rid))
            throw std::runtime_error("the cheque is not on the list");
        ChequeLife life(t);
        ChequeEvent e;
        e.kind = ChequeEventKind::Deposited;
        e.destino = "BB AG 1";
        life.apply(e);
        e.kind = ChequeEventKind::Returned;
        e.alinea = 11;
        life.apply(e);
        returned << Returned{rid, t.field("documento").text().trimmed(),
                             qRound64(t.field("valor").value().toDouble() * 100)};
    }
    return returned;
}

QString warningFor(const QList<Returned>& returned) {
    ReturnedSummary s;
    for (const Returned& r : returned) {
        s.rids << r.rid;
        s.cents += r.cents;
    }
    s.oldest = QDate::currentDate();
    return ReturnedCheques::warningText(s);
}

// The form on the main window without a nested event loop, as the cheque form's tests use it.
class Form {
public:
    explicit Form(bool novo = true) : form_(new Tfrmcheque(frmprinc)) {
        frmprinc->preparacheque(*form_, novo);
        form_->show();
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_))
            throw std::runtime_error("the cheque form did not become active");
    }
    ~Form() { delete form_.data(); }
    Ui::Tfrmcheque& ui() const { return *form_->ui(); }
    QWidget* focused() const { return form_->focusWidget(); }
    void enter() const { QTest::keyClick(focused(), Qt::Key_Return); }
    void type(const QString& text) const { tv::test::typeInto(focused(), text); }

private:
    QPointer<Tfrmcheque> form_;
};

} // namespace

class TestDevolvidos : public QObject {
    Q_OBJECT

private slots:
    // F3 shows the returned cheques not resolved yet, the oldest first, with the totals per client;
    // F5 prints them.
    void theReturnedChequesWindow_data() { addBackends(); }
    void theReturnedChequesWindow() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs();
        QCOMPARE(frmprinc->ui()->btdevolvidos->text(), QString("F3 - Devolvidos"));
        const QList<Returned> returned = returnTwoCheques(1);
        const QList<ReturnedCheque> unresolved = ReturnedCheques(dm->dbdados).unresolved();
        QVERIFY(unresolved.size() >= 2);
        listGrid()->setFocus();

        const QString pdf = program.tempPath("devolvidos.pdf");
        int rows = -1, clients = -1;
        QList<QStringList> shown;
        QString total, previewTitle;
        bool saved = false;
        auto window = tv::test::whenModal([&](QWidget* modal) {
            auto* devolvidos = qobject_cast<Tfrmdevolvidos*>(modal);
            if (!devolvidos)
                return;
            rows = devolvidos->gridcheques->rowCount();
            clients = devolvidos->gridclientes->rowCount();
            for (int r = 0; r < rows; ++r) {
                QStringList row;
                for (int c = 0; c < devolvidos->gridcheques->columnCount(); ++c)
                    row << devolvidos->gridcheques->item(r, c)->text();
                shown << row;
            }
            total = devolvidos->lbtotal->text();
            auto preview = tv::test::whenModal([&](QWidget* shown) {
                previewTitle = shown->windowTitle();
                if (auto* p = qobject_cast<tv::report::PreviewDialog*>(shown))
                    saved = p->savePdfTo(pdf);
                qobject_cast<QDialog*>(shown)->reject();
            });
            tv::test::pressKey(devolvidos, Qt::Key_F5);
            tv::test::pressKey(devolvidos, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_F3);
        QVERIFY(window->seen);
        QVERIFY(!window->leftOpen);
        QCOMPARE(rows, unresolved.size());
        QCOMPARE(clients, ReturnedCheques::totalsByClient(unresolved).size());
        // The oldest return first; the two returned today with their reason and client.
        int ours = 0;
        for (int r = 0; r < shown.size(); ++r) {
            if (r > 0 && !shown[r].at(0).isEmpty())
                QVERIFY2(textodata(shown[r - 1].at(0)) <= textodata(shown[r].at(0)),
                         qPrintable(shown[r].join('|')));
            if (shown[r].at(4) != kCpf)
                continue;
            ++ours;
            QCOMPARE(shown[r].at(0), datatexto(QDate::currentDate()));
            QCOMPARE(shown[r].at(1), QString("0"));
            QCOMPARE(shown[r].at(2), QString("11"));
            QVERIFY(shown[r].at(8).startsWith("1 - "));
        }
        QCOMPARE(ours, 2);
        qint64 cents = 0;
        for (const ReturnedCheque& c : unresolved)
            cents += qRound64(c.valor * 100);
        QCOMPARE(total, QString("%1 cheque(s) - Total R$ %2")
                            .arg(unresolved.size())
                            .arg(formatavalor(double(cents) / 100).trimmed()));

        QCOMPARE(previewTitle, QString("Cheques devolvidos"));
        QVERIFY(saved);
        const QList<tv::test::Page> pages = tv::test::readPdf(pdf);
        QVERIFY(!pages.isEmpty());
        QVERIFY(tv::test::findPhrase(pages.first(), "Cheques devolvidos"));
        QStringList words;
        for (const tv::test::Page& page : pages)
            for (const tv::test::Word& w : page)
                words << w.text;
        for (const Returned& r : returned)
            QVERIFY2(words.contains(r.documento), qPrintable(r.documento));
        QVERIFY(tv::test::findPhrase(pages.last(), "TOTAIS POR CLIENTE"));
        QVERIFY(
            tv::test::findPhrase(pages.last(), QString("Quantidade de cheques: %1").arg(unresolved.size())));
    }

    // The holder's CPF typed into a new cheque finds her returned cheques: the system's box says
    // how many, their total and the oldest return, and the cashier goes on; the same client as the
    // responsible one is not told twice; a holder without any is not told at all.
    void theWarningAtTheCounter_data() { addBackends(); }
    void theWarningAtTheCounter() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs();
        const int cliente =
            dm->dbdados
                .selectValue("select min(codigo) from cliente where (alerta is null or alerta = ?) "
                             "and (bloqueio is null or bloqueio = ?)",
                             {dm->dbdados.toStorage(false, tv::FieldType::Boolean),
                              dm->dbdados.toStorage(false, tv::FieldType::Boolean)})
                .toInt();
        // The client answers for no other returned cheque.
        dm->dbdados.exec("update cheque set bom = null where codigo = ?", {cliente});
        const QList<Returned> returned = returnTwoCheques(cliente);
        const QString expected = warningFor(returned);
        {
            Form f;
            QList<SeenModal> seen;
            tv::test::answerModals(&seen, 1, Qt::Key_Return);
            f.type(sonumeros(kCpf));
            f.enter();
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen[0].text, expected);
            QCOMPARE(f.ui().edtcnpj->text(), kCpf);
            QVERIFY(f.focused() != f.ui().edtcnpj); // the cashier goes on

            // The same cheques through the responsible client are not told twice.
            f.ui().edtcodigo->setFocus();
            f.type(QString::number(cliente));
            {
                auto none = tv::test::answerNextModal(Qt::Key_Return);
                f.enter();
                QTest::qWait(300);
                QVERIFY2(!none->seen, qPrintable(none->title + ": " + none->text));
            }
            QCOMPARE(f.ui().edtcodigo->text(), QString::number(cliente));

            // Another holder, with nothing returned.
            f.ui().edtcnpj->setFocus();
            f.ui().edtcnpj->clear();
            f.ui().edtcodigo->clear();
            f.type("11144477735");
            auto none = tv::test::answerNextModal(Qt::Key_Return);
            f.enter();
            QTest::qWait(300);
            QVERIFY2(!none->seen, qPrintable(none->title + ": " + none->text));
        }
        // A new cheque with the responsible client alone.
        Form f;
        QList<SeenModal> seen;
        tv::test::answerModals(&seen, 1, Qt::Key_Return);
        f.ui().edtcodigo->setFocus();
        f.type(QString::number(cliente));
        f.enter();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, expected);
        QCOMPARE(f.focused(), f.ui().edtdata);
    }

    // The demo's returned cheque: a new cheque of its holder is warned of; the returned cheque
    // itself, opened to be changed, is not (nobody stands at the counter then).
    void onlyANewChequeIsWarnedOf() {
        DemoProgram program;
        startAs();
        const QString holder = QStringLiteral("731.849.260-87");
        {
            Form f;
            QList<SeenModal> seen;
            tv::test::answerModals(&seen, 1, Qt::Key_Return);
            f.type(sonumeros(holder));
            f.enter();
            QVERIFY2(seen[0].text.startsWith("ATENÇÃO: 1 cheque(s) devolvido(s) sem solução"),
                     qPrintable(seen[0].text));
        }
        QVERIFY(dm->tblcheque->locate("cnpj", holder));
        Form f(false);
        QCOMPARE(f.ui().edtcnpj->text(), holder);
        auto none = tv::test::answerNextModal(Qt::Key_Return);
        f.ui().edtcnpj->setFocus();
        f.enter();
        QTest::qWait(300);
        QVERIFY2(!none->seen, qPrintable(none->text));
    }

    // A client chosen in the client search is told of with its returned cheques.
    void theClientSearchTellsOfReturns_data() { addBackends(); }
    void theClientSearchTellsOfReturns() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs();
        const QList<Returned> returned = returnTwoCheques(7);
        dm->dbdados.exec("update cliente set alerta = ?, bloqueio = ? where codigo = 7",
                         {dm->dbdados.toStorage(false, tv::FieldType::Boolean),
                          dm->dbdados.toStorage(false, tv::FieldType::Boolean)});
        const ReturnedSummary s =
            ReturnedCheques(dm->dbdados)
                .of(dm->dbdados.selectValue("select cnpj from cliente where codigo = 7").toString(),
                    dm->dbdados.selectValue("select ie from cliente where codigo = 7").toString(), 7);
        QVERIFY(s.count() >= 2);

        QString told;
        auto search = tv::test::whenModal([&](QWidget* modal) {
            tv::Table& cli = *dm->tblcli;
            QVERIFY(cli.locate("codigo", 7));
            auto box = tv::test::whenModal([&](QWidget* shown) {
                if (auto* label = shown->findChild<QLabel*>("lbalerta"))
                    told = label->text();
                tv::test::pressKey(shown, Qt::Key_Return);
            });
            tv::test::pressKey(modal, Qt::Key_Return);
        });
        QLineEdit* codigo = frmprinc->ui()->edtcodigo;
        codigo->setFocus();
        QTest::keyClicks(codigo, "0");
        QTest::keyClick(codigo, Qt::Key_Return);
        QVERIFY(search->seen);
        QCOMPARE(told, ReturnedCheques::warningText(s));
        QCOMPARE(codigo->text(), QString("7"));
    }
};

QTEST_MAIN(TestDevolvidos)
#include "test_devolvidos.moc"
