// The cheque's history window opened from the list with F12, and the events added in it with its
// keys, as a user works them: what each asks, its confirmation, the access that guards a return,
// and the refusals; on SQLite and on PostgreSQL.
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/uhistorico.h"
#include "cheques/uocorrencia.h"
#include "cheques/uprinc.h"
#include "tests/common/demoprogram.h"
#include "tests/common/modal.h"
#include "ui_uprinc.h"

#include <QLabel>
#include <QListWidget>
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

// An open cheque of the list without a history, selected; as the demo's, it has no movement
// number yet, which its first event gives it.
qint64 selectOpenCheque() {
    tv::Table& t = *dm->tblcheque;
    if (!t.locate("status", "A"))
        throw std::runtime_error("the demo has no open cheque");
    const qint64 rid = t.recordKey();
    dm->dbdados.exec("update cheque set bom = null, movimento = null where rid = ?", {rid});
    t.refresh();
    t.gotoRecordKey(rid);
    listGrid()->setFocus();
    return rid;
}

// What one event's keys showed: the asking window's title, the confirmation's text, and what
// the history window showed after it.
struct Added {
    bool asked = false;
    QString askTitle;
    QString confirmation;
    QString message; // a refusal or a notice instead of the asking window
};

// In the open history window: presses the event's key, types each box's text followed by ENTER
// in the window that asks, and answers the confirmation with `answer`. A refusal said before
// anything is asked is answered with ENTER.
Added addEvent(QWidget* historico, Qt::Key key, const QStringList& boxes, Qt::Key answer = Qt::Key_1) {
    Added added;
    tv::test::ModalWatch confirm;
    auto ask = tv::test::whenModal(
        [&](QWidget* modal) {
            if (!qobject_cast<Tfrmocorrencia*>(modal)) { // the system's box said no first
                if (auto* label = modal->findChild<QLabel*>("lbalerta"))
                    added.message = label->text();
                tv::test::pressKey(modal, Qt::Key_Return);
                return;
            }
            added.asked = true;
            added.askTitle = modal->windowTitle();
            for (int i = 0; i < boxes.size(); ++i) {
                tv::test::typeText(modal, boxes.at(i));
                if (i == boxes.size() - 1)
                    confirm = tv::test::answerNextModal(answer);
                tv::test::pressKey(modal, Qt::Key_Return);
            }
        },
        5000);
    tv::test::pressKey(historico, key);
    if (confirm && confirm->seen)
        added.confirmation = confirm->text;
    return added;
}

struct Event {
    QString tipo;
    int alinea;
    QString destino;
    QString situacao;
    int quem;
};

// The cheque's events, by its movement number as stored now.
QList<Event> storedEvents(qint64 rid) {
    const QVariant movimento = dm->dbdados.selectValue("select movimento from cheque where rid = ?", {rid});
    QList<Event> events;
    for (const QVariantList& r : dm->dbdados.select(
             "select tipo, alinea, destino, situacao, quem from ocorrencia where movimento = ? "
             "order by codigo",
             {movimento}))
        events << Event{r.at(0).toString(), r.at(1).toInt(), r.at(2).toString(), r.at(3).toString(),
                        r.at(4).toInt()};
    return events;
}

QString shownSituation() {
    QAbstractItemModel* model = listGrid()->model();
    return model->data(model->index(listGrid()->currentIndex().row(), model->columnCount() - 1)).toString();
}

} // namespace

class TestHistorico : public QObject {
    Q_OBJECT

private slots:
    void theCommandShowsOnTheList() {
        DemoProgram program;
        startAs(1, false);
        QCOMPARE(frmprinc->ui()->bthistorico->text(), QString("F12 - Histórico"));
        // An empty list has no history to show.
        frmprinc->ui()->edttitular->setText("NINGUEM COM ESTE NOME");
        frmprinc->btokClick();
        QList<SeenModal> seen;
        tv::test::answerModals(&seen, 1, Qt::Key_Return);
        QTest::keyClick(listGrid(), Qt::Key_F12);
        QCOMPARE(seen[0].text, QString("Não existe ítem para ver o histórico !"));
    }

    // Deposit, return with alínea 11 chosen by a word of its text, a new presentation: each asks,
    // confirms and shows in the history, the list's column and the database.
    void depositReturnAndPresentAgainWithKeys_data() { addBackends(); }
    void depositReturnAndPresentAgainWithKeys() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs(1, false);
        const qint64 rid = selectOpenCheque();

        Added deposit, returned, again, cancelled;
        QString title, situation, lastRow;
        int rows = -1;
        auto history = tv::test::whenModal([&](QWidget* modal) {
            auto* historico = qobject_cast<Tfrmhistorico*>(modal);
            if (!historico)
                return;
            title = historico->windowTitle();
            deposit = addEvent(historico, Qt::Key_F2, {"ITAU 0123 45678-9", ""});
            // ESC at the confirmation records nothing.
            cancelled = addEvent(historico, Qt::Key_F3, {""}, Qt::Key_Escape);
            returned = addEvent(historico, Qt::Key_F4, {"FUNDOS", "CLIENTE AVISADO"});
            again = addEvent(historico, Qt::Key_F5, {"ITAU 0123 45678-9", ""});
            situation = historico->lbsituacao->text();
            rows = historico->gridocorrencias->rowCount();
            if (rows > 0)
                lastRow = historico->gridocorrencias->item(rows - 1, 2)->text();
            tv::test::pressKey(historico, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_F12);
        QVERIFY(history->seen);
        QVERIFY(!history->leftOpen);
        QCOMPARE(title, QString("Histórico do cheque"));

        QVERIFY(deposit.asked);
        QCOMPARE(deposit.askTitle, QString("Depósito do cheque"));
        QCOMPARE(deposit.confirmation, QString("Depositar o cheque na conta ITAU 0123 45678-9 ?!"));
        QVERIFY(cancelled.asked);
        QCOMPARE(cancelled.confirmation, QString("Registrar a compensação do cheque ?!"));
        QCOMPARE(
            returned.confirmation,
            QString(
                "Registrar a devolução do cheque pela alínea 11 (Cheque sem fundos - 1ª apresentação) ?!"));
        QCOMPARE(again.confirmation, QString("Reapresentar o cheque na conta ITAU 0123 45678-9 ?!"));

        const QList<Event> events = storedEvents(rid);
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].tipo, QString("D"));
        QCOMPARE(events[0].destino, QString("ITAU 0123 45678-9"));
        QCOMPARE(events[1].tipo, QString("V"));
        QCOMPARE(events[1].alinea, 11);
        QCOMPARE(events[1].situacao, QString("Devolvido 11"));
        QCOMPARE(events[2].tipo, QString("R"));
        for (const Event& e : events)
            QCOMPARE(e.quem, 1);
        QCOMPARE(rows, 3);
        QCOMPARE(lastRow, QString("Reapresentação"));
        QCOMPARE(situation, QString("Situação: Reapresentado"));
        QCOMPARE(dm->dbdados.selectValue("select status from cheque where rid = ?", {rid}).toString(),
                 QString("D"));
        // The list stays on the cheque and shows where it stands.
        QCOMPARE(dm->tblcheque->recordKey(), rid);
        QCOMPARE(shownSituation(), QString("Reapresentado"));
        QVERIFY(!dm->dbdados.inTransaction());
    }

    // An event that takes the cheque out of the list's filter (a deposit of a list of open
    // cheques) leaves the window on it: the next key records on that cheque, never on the one the
    // list moved to, and the list shows it again with where it stands.
    void theWindowStaysOnAChequeThatLeavesTheFilter_data() { addBackends(); }
    void theWindowStaysOnAChequeThatLeavesTheFilter() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs(1, false);
        frmprinc->ui()->RadioGroup1->setItemIndex(1); // "Abertos"
        frmprinc->btokClick();
        QVERIFY(dm->tblcheque->recordCount() >= 2);
        const qint64 rid = selectOpenCheque();
        const qint64 eventsBefore = dm->dbdados.selectValue("select count(*) from ocorrencia").toLongLong();

        QString titleAtOpen, titleAfterDeposit, situation;
        Added deposit, returned;
        auto history = tv::test::whenModal([&](QWidget* modal) {
            auto* historico = qobject_cast<Tfrmhistorico*>(modal);
            if (!historico)
                return;
            titleAtOpen = historico->lbcheque->text();
            deposit = addEvent(historico, Qt::Key_F2, {"ITAU 0123 45678-9", ""});
            titleAfterDeposit = historico->lbcheque->text();
            returned = addEvent(historico, Qt::Key_F4, {"11", ""});
            situation = historico->lbsituacao->text();
            tv::test::pressKey(historico, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_F12);
        QVERIFY(history->seen);
        QVERIFY(!history->leftOpen);
        QVERIFY(deposit.asked);
        QCOMPARE(titleAfterDeposit, titleAtOpen);
        QVERIFY2(returned.asked, qPrintable(returned.message));
        QCOMPARE(situation, QString("Situação: Devolvido 11"));

        const QList<Event> events = storedEvents(rid);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].tipo, QString("D"));
        QCOMPARE(events[1].tipo, QString("V"));
        // Nothing was recorded on any other cheque.
        QCOMPARE(dm->dbdados.selectValue("select count(*) from ocorrencia").toLongLong(), eventsBefore + 2);
        QCOMPARE(dm->tblcheque->recordKey(), rid);
        QCOMPARE(shownSituation(), QString("Devolvido 11"));
    }

    // A return, a redemption and a write-off change money: access 182, asked as the delete asks
    // for 181; a deposit needs none.
    void moneyEventsNeedTheirAccess_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("login"); // empty: the user holds the access
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<int>("quem");
        for (Backend b : tv::test::kBackends) {
            const QString engine = tv::test::backendName(b);
            QTest::newRow(qPrintable(engine + ", supervisor logged in")) << b << "" << 1 << true << 1;
            QTest::newRow(qPrintable(engine + ", supervisor's login")) << b << "supervisor" << 2 << true << 1;
            QTest::newRow(qPrintable(engine + ", cashier refused")) << b << "caixa" << 2 << false << 0;
        }
    }
    void moneyEventsNeedTheirAccess() {
        QFETCH(Backend, backend);
        QFETCH(QString, login);
        QFETCH(int, user);
        QFETCH(bool, recorded);
        QFETCH(int, quem);
        DemoProgram program(true, backend);
        startAs(user, true);
        const qint64 rid = selectOpenCheque();

        Added deposit;
        QString loginTitle, refusal, confirmation;
        auto history = tv::test::whenModal([&](QWidget* modal) {
            deposit = addEvent(modal, Qt::Key_F2, {"BRADESCO 1", ""});
            tv::test::ModalWatch loginWatch, confirm;
            tv::test::ModalWatch ask;
            if (!login.isEmpty()) {
                loginWatch = tv::test::whenModal([&](QWidget* dialog) {
                    loginTitle = dialog->windowTitle();
                    tv::test::typeText(dialog, login);
                    tv::test::pressKey(dialog, Qt::Key_Return);
                    tv::test::typeText(dialog, "123");
                    if (login == "caixa") {
                        confirm = tv::test::answerNextModal(Qt::Key_Return);
                    } else {
                        ask = tv::test::whenModal([&](QWidget* asking) {
                            tv::test::typeText(asking, "12");
                            tv::test::pressKey(asking, Qt::Key_Return);
                            confirm = tv::test::answerNextModal(Qt::Key_1);
                            tv::test::pressKey(asking, Qt::Key_Return);
                        });
                    }
                    tv::test::pressKey(dialog, Qt::Key_Return);
                });
                tv::test::pressKey(modal, Qt::Key_F4);
                if (confirm)
                    (login == "caixa" ? refusal : confirmation) = confirm->text;
            } else {
                const Added returned = addEvent(modal, Qt::Key_F4, {"12", ""});
                confirmation = returned.confirmation;
            }
            tv::test::pressKey(modal, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_F12);
        QVERIFY(history->seen);
        QVERIFY(!history->leftOpen);
        QVERIFY(deposit.asked);
        if (!login.isEmpty())
            QCOMPARE(loginTitle, QString("Segurança"));
        const QList<Event> events = storedEvents(rid);
        QCOMPARE(events.size(), recorded ? 2 : 1);
        QCOMPARE(events[0].quem, user); // the deposit is the logged-in user's
        if (recorded) {
            QCOMPARE(confirmation, QString("Registrar a devolução do cheque pela alínea 12 (Cheque sem "
                                           "fundos - 2ª apresentação) ?!"));
            QCOMPARE(events[1].tipo, QString("V"));
            QCOMPARE(events[1].alinea, 12);
            QCOMPARE(events[1].quem, quem); // who authorised it
        } else {
            QCOMPARE(refusal, QString("Usuário não autorizado a efetuar a operação !"));
        }
    }

    // What the cheque's situation does not allow is said before anything is asked, and nothing is
    // recorded: a return of a cheque never deposited, a new presentation after alínea 12, a return
    // reason the table does not hold.
    void refusedEventsSayWhy_data() { addBackends(); }
    void refusedEventsSayWhy() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs(1, false);
        const qint64 rid = selectOpenCheque();
        Added notDeposited, deposit, returned, again;
        QString notFound;
        bool stillAsking = false;
        auto history = tv::test::whenModal([&](QWidget* modal) {
            notDeposited = addEvent(modal, Qt::Key_F4, {});
            deposit = addEvent(modal, Qt::Key_F2, {"CAIXA 9", ""});
            auto ask = tv::test::whenModal([&](QWidget* asking) {
                auto box = tv::test::answerNextModal(Qt::Key_Return);
                tv::test::typeText(asking, "99");
                tv::test::pressKey(asking, Qt::Key_Return);
                notFound = box->text;
                stillAsking = asking->isVisible();
                tv::test::pressKey(asking, Qt::Key_Escape);
            });
            tv::test::pressKey(modal, Qt::Key_F4);
            returned = addEvent(modal, Qt::Key_F4, {"12", ""});
            again = addEvent(modal, Qt::Key_F5, {});
            tv::test::pressKey(modal, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_F12);
        QVERIFY(history->seen);
        QVERIFY(!history->leftOpen);
        QVERIFY(!notDeposited.asked);
        QCOMPARE(
            notDeposited.message,
            QString("O cheque está em aberto: só um cheque depositado ou reapresentado volta do banco !"));
        QVERIFY(deposit.asked);
        QCOMPARE(notFound, QString("Alínea não encontrada na tabela do Banco Central !"));
        QVERIFY(stillAsking);
        QVERIFY(returned.asked);
        QVERIFY(!again.asked);
        QCOMPARE(again.message, QString("O cheque foi devolvido pela alínea 12 (Cheque sem fundos - 2ª "
                                        "apresentação), que não permite reapresentá-lo !"));
        const QList<Event> events = storedEvents(rid);
        QCOMPARE(events.size(), 2); // the deposit and the return only
        QCOMPARE(events[0].tipo, QString("D"));
        QCOMPARE(events[1].alinea, 12);
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestHistorico test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_historico.moc"
