// The deposit slip started from the list with F4, as a user works it: the open cheques of the
// list's filter with their count and total, the bank account, the confirmation, one batch number
// for them all, the slip previewed and read back from its PDF, the list showing them deposited, and
// a slip printed again by its batch number; on SQLite and on PostgreSQL.
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/depositslip.h"
#include "cheques/udeposito.h"
#include "cheques/uprinc.h"
#include "platform/dberror.h"
#include "platform/report/preview.h"
#include "tests/common/connectionloss.h"
#include "tests/common/demoprogram.h"
#include "tests/common/diskfull.h"
#include "tests/common/failurebox.h"
#include "tests/common/modal.h"
#include "tests/common/otherworkstation.h"
#include "tests/common/pdfpages.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cmath>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::DemoProgram;
using tv::test::listGrid;
using tv::test::SeenModal;
using tv::test::startAs;

namespace {

// The list filtered as a user does it: open cheques due from today to a month ahead.
void filterOpenDueThisMonth() {
    Ui::Tfrmprinc& ui = *frmprinc->ui();
    ui.edtdtiv->setText(datatexto(QDate::currentDate()));
    ui.edtdtfv->setText(datatexto(QDate::currentDate().addDays(30)));
    ui.RadioGroup1->setItemIndex(1); // "Abertos"
    QTest::mouseClick(ui.btok, Qt::LeftButton);
    listGrid()->setFocus();
}

struct Listed {
    QStringList documentos;
    qint64 cents = 0;
};

// The cheques the list shows that are in the shop's hands (status not D, `bom` not false), read
// from the list itself.
Listed openChequesOfTheList() {
    tv::Table& t = *dm->tblcheque;
    Listed listed;
    const int status = t.field("status").index(), bom = t.field("bom").index(),
              documento = t.field("documento").index(), valor = t.field("valor").index();
    for (int row = 0; row < t.recordCount(); ++row) {
        const QVariant b = t.valueAt(row, bom);
        if (t.textAt(row, status) == "D" || (!b.isNull() && !b.toBool()))
            continue;
        listed.documentos << t.textAt(row, documento).trimmed();
        listed.cents += std::llround(t.valueAt(row, valor).toDouble() * 100);
    }
    return listed;
}

// What the slip window showed and did.
struct SlipSeen {
    bool opened = false;
    int rows = -1;
    QString total;
    QString confirmation;
    QString previewTitle;
    bool pdfSaved = false;
};

// In the open slip window: types the account and ENTER, answers the confirmation with `answer`,
// and saves the preview that follows as a PDF before closing it.
SlipSeen depositWithKeys(const QString& conta, Qt::Key answer, const QString& pdf) {
    SlipSeen seen;
    tv::test::ModalWatch confirm, preview;
    auto window = tv::test::whenModal([&](QWidget* modal) {
        auto* deposito = qobject_cast<Tfrmdeposito*>(modal);
        if (!deposito)
            return;
        seen.opened = true;
        seen.rows = deposito->gridcheques->rowCount();
        seen.total = deposito->lbtotal->text();
        tv::test::typeText(deposito, conta);
        confirm = tv::test::whenModal([&](QWidget* box) {
            if (auto* label = box->findChild<QLabel*>("lbalerta"))
                seen.confirmation = label->text();
            preview = tv::test::whenModal([&](QWidget* shown) {
                seen.previewTitle = shown->windowTitle();
                if (auto* p = qobject_cast<tv::report::PreviewDialog*>(shown))
                    seen.pdfSaved = p->savePdfTo(pdf);
                qobject_cast<QDialog*>(shown)->reject();
            });
            tv::test::pressKey(box, answer);
        });
        tv::test::pressKey(deposito, Qt::Key_Return);
        if (deposito->isVisible()) // given up at the confirmation
            tv::test::pressKey(deposito, Qt::Key_Escape);
    });
    QTest::keyClick(listGrid(), Qt::Key_F4);
    return seen;
}

// Every cheque, every event and the counters, as stored now: what a slip that failed must leave
// as it found it.
QList<QList<QVariantList>> storedSlipData(tv::Database& db) {
    return {db.select("SELECT * FROM cheque ORDER BY rid"),
            db.select("SELECT * FROM ocorrencia ORDER BY codigo"), db.select("SELECT * FROM sistema")};
}

// In the open slip window: ENTER on the account, the confirmation answered with 1, and the box that
// follows read and closed: the error box or the system's box for a failure, the preview for a
// slip written. Gives the box's text, or the preview's title.
QString depositOnce(QWidget* deposito) {
    QString shown;
    tv::test::ModalWatch confirm, after;
    confirm = tv::test::whenModal([&](QWidget* box) {
        after = tv::test::whenModal([&](QWidget* next) {
            shown = tv::test::readFailureBox(next);
            if (shown.isEmpty()) { // the preview
                shown = next->windowTitle();
                qobject_cast<QDialog*>(next)->reject();
            }
        });
        tv::test::pressKey(box, Qt::Key_1);
    });
    tv::test::pressKey(deposito, Qt::Key_Return);
    return shown;
}

QStringList words(const tv::test::Page& page) {
    QStringList w;
    for (const tv::test::Word& word : page)
        w << word.text;
    return w;
}

} // namespace

class TestDeposito : public QObject {
    Q_OBJECT

private slots:
    // The command shows on the list; a list without open cheques has nothing to deposit.
    void theCommandShowsOnTheList() {
        DemoProgram program;
        startAs();
        QCOMPARE(frmprinc->ui()->btdeposito->text(), QString("F4 - Depósito"));
        frmprinc->ui()->RadioGroup1->setItemIndex(0); // "Depositados"
        frmprinc->btokClick();
        QVERIFY(dm->tblcheque->recordCount() > 0);
        QList<SeenModal> seen;
        tv::test::answerModals(&seen, 1, Qt::Key_Return);
        QTest::keyClick(listGrid(), Qt::Key_F4);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QString("Não há cheques em aberto na lista para depositar !"));
    }

    // A slip over the filtered list: its cheques and total, one batch for them all, the slip's
    // PDF, and the list showing them deposited.
    void aSlipOverTheFilteredList_data() { addBackends(); }
    void aSlipOverTheFilteredList() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs();
        filterOpenDueThisMonth();
        const Listed open = openChequesOfTheList();
        QVERIFY(open.documentos.size() >= 3);
        const int before = dm->tblcheque->recordCount();
        const int events = dm->dbdados.selectValue("select count(*) from ocorrencia").toInt();
        const int lote = dm->dbdados.selectValue("select coalesce(max(lote), 0) + 1 from ocorrencia").toInt();
        const QString total = formatavalor(double(open.cents) / 100).trimmed();

        // ESC at the confirmation deposits nothing.
        const SlipSeen givenUp = depositWithKeys("BB AG 1234 CC 5678-9", Qt::Key_Escape, QString());
        QVERIFY(givenUp.opened);
        QCOMPARE(dm->dbdados.selectValue("select count(*) from ocorrencia").toInt(), events);

        const QString pdf = program.tempPath("bordero.pdf");
        const SlipSeen seen = depositWithKeys("BB AG 1234 CC 5678-9", Qt::Key_1, pdf);
        QVERIFY(seen.opened);
        QCOMPARE(seen.rows, open.documentos.size());
        QCOMPARE(seen.total, QString("%1 cheque(s) - Total R$ %2").arg(open.documentos.size()).arg(total));
        QCOMPARE(seen.confirmation,
                 QString("Depositar %1 cheque(s), total R$ %2, na conta BB AG 1234 CC 5678-9 ?!")
                     .arg(open.documentos.size())
                     .arg(total));
        QCOMPARE(seen.previewTitle, QString("Borderô de depósito %1").arg(lote));
        QVERIFY(seen.pdfSaved);

        // One new batch, one event per cheque, every cheque deposited.
        QCOMPARE(dm->dbdados.selectValue("select count(*) from ocorrencia").toInt(),
                 events + open.documentos.size());
        const auto written = dm->dbdados.select("select c.documento, c.status, o.lote, o.destino from "
                                                "ocorrencia o join cheque c on c.movimento = "
                                                "o.movimento where o.lote = ? order by c.documento",
                                                {lote});
        QCOMPARE(written.size(), open.documentos.size());
        QStringList deposited;
        for (const QVariantList& e : written) {
            deposited << e.at(0).toString().trimmed();
            QCOMPARE(e.at(1).toString(), QString("D"));
            QCOMPARE(e.at(2).toInt(), lote);
            QCOMPARE(e.at(3).toString(), QString("BB AG 1234 CC 5678-9"));
        }
        QStringList expected = open.documentos;
        expected.sort();
        QCOMPARE(deposited, expected);
        // The list of open cheques no longer holds them.
        QCOMPARE(dm->tblcheque->recordCount(), before - open.documentos.size());

        // The slip as printed: header, batch, account, one line per cheque, count and total.
        const QList<tv::test::Page> pages = tv::test::readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        const tv::test::Page& page = pages.first();
        QVERIFY(tv::test::findPhrase(page, "Borderô de depósito"));
        QVERIFY(tv::test::findPhrase(page, QString("Lote nº %1").arg(lote)));
        QVERIFY(tv::test::findPhrase(page, "Conta: BB AG 1234 CC 5678-9"));
        QVERIFY(tv::test::findPhrase(page, "Depositado em " + datatexto(QDate::currentDate())));
        QVERIFY(tv::test::findPhrase(page, dm->qrsistema.text("fantasia").trimmed()));
        const QStringList all = words(page);
        for (const QString& documento : open.documentos)
            QVERIFY2(all.contains(documento), qPrintable(documento));
        QVERIFY(tv::test::findPhrase(page, QString("Quantidade de cheques: %1").arg(open.documentos.size())));
        const std::optional<tv::test::Word> totalLabel = tv::test::findPhrase(page, "Total R$");
        QVERIFY(totalLabel);
        QVERIFY(tv::test::findPhrase(page, total, totalLabel->top));
    }

    // A slip that cannot be written whole (the SQLite file full, the server's connection lost after
    // some cheques were written, one of its cheques deposited by another workstation since the
    // window opened) deposits nothing: no cheque, no event, no movement or batch number taken. The
    // window says why and stays open; once the cause is gone, the same slip goes through under the
    // batch number it would have had, and the other workstation's deposit stays as it was.
    void aSlipThatCannotBeWrittenDepositsNothing_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("failure");
        QTest::newRow("sqlite disk full") << Backend::Local << "disk full";
        QTest::newRow("sqlite deposited elsewhere") << Backend::Local << "deposited elsewhere";
        QTest::newRow("postgres connection lost") << Backend::Server << "connection lost";
        QTest::newRow("postgres deposited elsewhere") << Backend::Server << "deposited elsewhere";
    }
    void aSlipThatCannotBeWrittenDepositsNothing() {
        QFETCH(Backend, backend);
        QFETCH(QString, failure);
        DemoProgram program(false, backend);
        startAs();
        filterOpenDueThisMonth();
        const Listed open = openChequesOfTheList();
        QVERIFY(open.documentos.size() >= 3);
        if (failure == "disk full") // every page packed, so that the slip's writes need new ones
            dm->dbdados.exec("VACUUM");
        tv::test::OtherWorkstation other;
        std::unique_ptr<tv::test::ConnectionLossOnInsert> loss;
        std::unique_ptr<tv::test::DiskFull> full;
        QString why; // what the message must say of the cause
        qint64 theirLote = 0;
        QString theirs; // the cheque the other workstation deposited
        QList<QList<QVariantList>> before, afterFailure;
        QString failed, retried;
        bool openAfterFailure = false;
        auto window = tv::test::whenModal([&](QWidget* modal) {
            auto* deposito = qobject_cast<Tfrmdeposito*>(modal);
            if (!deposito)
                return;
            // The cause comes while the window shows the slip.
            if (failure == "disk full") {
                full = std::make_unique<tv::test::DiskFull>(dm->dbdados);
                why = tv::faultText(tv::DbFault::DiskFull);
            } else if (failure == "connection lost") {
                loss = std::make_unique<tv::test::ConnectionLossOnInsert>(other.db(), "ocorrencia", 2);
                why = tv::faultText(tv::DbFault::ConnectionLost);
            } else {
                DepositSlip elsewhere(other.db());
                const QList<SlipCheque> first = elsewhere.openCheques(*dm->tblcheque).mid(0, 1);
                theirs = first.value(0).documento.trimmed();
                theirLote = elsewhere.deposit(first, "CAIXA DA OUTRA ESTACAO", 2);
                why = QString("não está mais em aberto: outra estação mudou a sua situação.");
            }
            before = storedSlipData(other.db());
            tv::test::typeText(deposito, "BB AG 1234");
            failed = depositOnce(deposito);
            afterFailure = storedSlipData(other.db());
            openAfterFailure = deposito->isVisible();
            if (failure == "deposited elsewhere") {
                tv::test::pressKey(deposito, Qt::Key_Escape);
                return;
            }
            // The cause gone, the same slip again.
            full.reset();
            loss.reset();
            retried = depositOnce(deposito);
            if (deposito->isVisible())
                tv::test::pressKey(deposito, Qt::Key_Escape);
        });
        const qint64 lote =
            dm->dbdados.selectValue("select coalesce(max(lote), 0) + 1 from ocorrencia").toLongLong();
        QTest::keyClick(listGrid(), Qt::Key_F4);
        QVERIFY(window->seen);
        QVERIFY(!window->leftOpen);

        QVERIFY2(failed.startsWith("Os cheques não foram depositados: nada foi gravado."),
                 qPrintable(failed));
        QVERIFY2(failed.contains(why), qPrintable(failed));
        QVERIFY(openAfterFailure);
        QCOMPARE(afterFailure, before);
        QVERIFY(!dm->dbdados.inTransaction());
        const auto depositedInto = [](const QString& conta) {
            return dm->dbdados.selectValue("select count(*) from ocorrencia where destino = ?", {conta})
                .toInt();
        };
        if (failure == "deposited elsewhere") {
            QCOMPARE(theirLote, lote);
            QCOMPARE(depositedInto("BB AG 1234"), 0);
            const auto their =
                dm->dbdados.select("select c.documento, c.status from ocorrencia o join cheque c "
                                   "on c.movimento = o.movimento where o.lote = ?",
                                   {theirLote});
            QCOMPARE(their.size(), 1);
            QCOMPARE(their.first().at(0).toString().trimmed(), theirs);
            QCOMPARE(their.first().at(1).toString(), QString("D"));
            return;
        }
        // Written at the second try, under the batch number the failure did not take.
        QCOMPARE(retried, QString("Borderô de depósito %1").arg(lote));
        QCOMPARE(depositedInto("BB AG 1234"), open.documentos.size());
        QStringList deposited;
        for (const QVariantList& r :
             dm->dbdados.select("select c.documento from ocorrencia o join cheque c on "
                                "c.movimento = o.movimento where o.lote = ? and "
                                "c.status = 'D' order by c.documento",
                                {lote}))
            deposited << r.first().toString().trimmed();
        QStringList expected = open.documentos;
        expected.sort();
        QCOMPARE(deposited, expected);
    }

    // A slip printed again by its batch number, from the slip window, without depositing
    // anything; an unknown number is said so.
    void aSlipPrintedAgainByItsBatch() {
        DemoProgram program;
        startAs();
        tv::Table& t = *dm->tblcheque;
        DepositSlip slip(t.database());
        QList<SlipCheque> open = slip.openCheques(t);
        QVERIFY(open.size() >= 3);
        const qint64 lote = slip.deposit(open.mid(0, 2), "CEF AG 9", 1);
        t.refresh();
        const int events = dm->dbdados.selectValue("select count(*) from ocorrencia").toInt();

        QString unknown, previewTitle;
        auto window = tv::test::whenModal([&](QWidget* modal) {
            auto* deposito = qobject_cast<Tfrmdeposito*>(modal);
            if (!deposito)
                return;
            tv::test::pressKey(deposito, Qt::Key_Down);
            auto box = tv::test::whenModal([&](QWidget* shown) {
                if (auto* label = shown->findChild<QLabel*>("lbalerta"))
                    unknown = label->text();
                tv::test::pressKey(shown, Qt::Key_Return);
            });
            tv::test::typeText(deposito, "999");
            tv::test::pressKey(deposito, Qt::Key_Return);
            deposito->edtlote->clear();
            auto preview = tv::test::whenModal([&](QWidget* shown) {
                previewTitle = shown->windowTitle();
                qobject_cast<QDialog*>(shown)->reject();
            });
            tv::test::typeText(deposito, QString::number(lote));
            tv::test::pressKey(deposito, Qt::Key_Return);
            tv::test::pressKey(deposito, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_F4);
        QVERIFY(window->seen);
        QCOMPARE(unknown, QString("O lote 999 não foi encontrado !"));
        QCOMPARE(previewTitle, QString("Borderô de depósito %1").arg(lote));
        QCOMPARE(dm->dbdados.selectValue("select count(*) from ocorrencia").toInt(), events);
    }
};

QTEST_MAIN(TestDeposito)
#include "test_deposito.moc"
