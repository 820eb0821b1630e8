// The commands of the cheque list worked from its grid and buttons: change, new, delete under
// authorisation, the status switch and the grid's keys, on SQLite and on PostgreSQL.
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "platform/dberror.h"
#include "tests/common/commitrefusal.h"
#include "tests/common/demoprogram.h"
#include "tests/common/failurebox.h"
#include "tests/common/modal.h"
#include "tests/common/otherworkstation.h"
#include "tests/common/situationcolumn.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::DemoProgram;
using tv::test::listGrid;
using tv::test::SeenModal;
using tv::test::startAs;

namespace {

// Counts every row of the cheque table straight from the database, whatever the list's filter
// shows, so a test can compare the number before and after a command to prove that nothing was
// written or removed.
int storedCheques() {
    return dm->dbdados.selectValue("select count(*) from cheque").toInt();
}

// True only when exactly one stored row has this rid, which checks the stored side of a delete
// apart from what the list shows.
bool stored(qint64 rid) {
    return dm->dbdados.selectValue("select count(*) from cheque where rid = ?", {rid}).toInt() == 1;
}

// The list's rows as shown, in order.
QStringList listedRows() {
    // Each row becomes "documento|nome|status" in the list's current order, so the cheque the
    // other workstation enters would read "OUTRA|OUTRA ESTACAO|A"; comparing two such lists
    // catches added, dropped or reordered rows.
    tv::Table& t = *dm->tblcheque;
    // Column indexes are looked up by field name once, so the row strings do not depend on where
    // the fields sit in the table.
    const int columns[] = {t.field("documento").index(), t.field("nome").index(), t.field("status").index()};
    QStringList rows;
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList row;
        for (int c : columns)
            row << t.textAt(r, c);
        rows << row.join('|');
    }
    return rows;
}

// Reads the status as stored, not as the list shows it, so a test can tell a written change from a
// change only on screen.
QString storedStatus(qint64 rid) {
    return dm->dbdados.selectValue("select status from cheque where rid = ?", {rid}).toString();
}

} // namespace

// Each test function builds its own DemoProgram and calls startAs before it touches dm or
// frmprinc; modal windows are handled by watches armed before the key or click that opens them,
// because the modal runs inside that call.
class TestComandos : public QObject {
    Q_OBJECT

private slots:
    // The three ways of starting the change command, each expected to open the same form on the
    // same cheque.
    void changeOpensTheFormOnTheSelectedCheque_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("ENTER") << "enter";
        QTest::newRow("double click") << "double click";
        QTest::newRow("button") << "button";
    }
    // The handler records what the form shows and closes it with Escape; the name and value read
    // from the table beforehand must match what the form shows.
    void changeOpensTheFormOnTheSelectedCheque() {
        QFETCH(QString, how);
        DemoProgram program;
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        // Row 2 is a zero-based grid row; the table's record numbers start at one, so the same
        // cheque is record 3.
        const int row = 2;
        const QString nome = t.textAt(row, t.field("nome").index());
        const QString valor = t.textAt(row, t.field("valor").index());
        QString shownName, shownValue;
        // Starts true so that a form never seen, or opened as new, fails the check on novo.
        bool novo = true;
        auto watch = tv::test::whenModal([&](QWidget* modal) {
            auto* form = qobject_cast<Tfrmcheque*>(modal);
            QVERIFY(form);
            novo = form->novo;
            shownName = form->ui()->edtnome->text();
            shownValue = form->ui()->edtvalor->text();
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
        });
        if (how == "double click") {
            const QRect cell = listGrid()->visualRect(listGrid()->model()->index(row, 6));
            // As a real double click arrives: a click, then the second press.
            QTest::mouseClick(listGrid()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(listGrid()->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            // Selects the cheque through the table, not through the grid, before the key or button
            // acts on it.
            t.setRecNo(row + 1);
            if (how == "enter")
                QTest::keyClick(listGrid(), Qt::Key_Return);
            else
                frmprinc->ui()->btaltera->click();
        }
        QVERIFY(watch->seen);
        // leftOpen false shows that the Escape sent from the handler closed the form.
        QVERIFY(!watch->leftOpen);
        QVERIFY(!novo);
        QCOMPARE(shownName, nome);
        QCOMPARE(shownValue, valor);
    }

    // INS opens a new cheque carrying the filter's client code and name, here as typed in the
    // fields, without the filter being applied first.
    void insOpensANewChequeForTheListsClient() {
        DemoProgram program;
        startAs(1, false);
        frmprinc->ui()->edtcodigo->setText("2");
        frmprinc->ui()->edtnome->setText("CLIENTE DO FILTRO");
        // The Insert key is sent to the grid, so the grid has to hold the focus for the shortcut
        // to reach it.
        listGrid()->setFocus();
        // Starts false so that the check fails unless the form reports a new cheque.
        bool novo = false;
        QString codigo, nomecli;
        auto watch = tv::test::whenModal([&](QWidget* modal) {
            auto* form = qobject_cast<Tfrmcheque*>(modal);
            QVERIFY(form);
            novo = form->novo;
            codigo = form->ui()->edtcodigo->text();
            nomecli = form->ui()->edtnomecli->text();
            QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_Insert);
        QVERIFY(watch->seen);
        QVERIFY(novo);
        QCOMPARE(codigo, QString("2"));
        QCOMPARE(nomecli, QString("CLIENTE DO FILTRO"));
    }

    // Each key with the exact message its command gives when there is no row to act on.
    void anEmptyListRefusesChangeDeleteAndStatus_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("ENTER") << int(Qt::Key_Return) << "Não existe ítem para alterar !";
        QTest::newRow("DEL") << int(Qt::Key_Delete) << "Não existe ítem para excluir !";
        QTest::newRow("F11") << int(Qt::Key_F11) << "Não existe ítem para mudar o status !";
    }
    void anEmptyListRefusesChangeDeleteAndStatus() {
        QFETCH(int, key);
        QFETCH(QString, message);
        DemoProgram program;
        startAs(1, false);
        // A holder's name that matches nothing; btokClick applies the filter and leaves the list
        // empty.
        frmprinc->ui()->edttitular->setText("NINGUEM COM ESTE NOME");
        frmprinc->btokClick();
        QCOMPARE(dm->tblcheque->recordCount(), 0);
        const int before = storedCheques();
        QList<SeenModal> seen;
        // Answers one box with Return and records its text in seen, so the message can be compared
        // after the key returns.
        tv::test::answerModals(&seen, 1, Qt::Key_Return);
        QTest::keyClick(listGrid(), Qt::Key(key));
        QCOMPARE(seen[0].text, message);
        // The refusal writes nothing: the stored count is unchanged.
        QCOMPARE(storedCheques(), before);
    }

    // DEL: the authorisation for access 181, the question, then the cheque leaves the list at once
    // while the total keeps the last filtering's value.
    void deleteNeedsAuthorisationAndConfirmation_data() {
        // With passwords off no login is asked; user 1 holds the access and deletes without a
        // login; user 2 needs a login, which "supervisor" passes and "caixa" fails.
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("passwords");
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("login"); // empty: no login dialog expected
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        const Backend local = Backend::Local, server = Backend::Server;
        QTest::newRow("passwords off, ESC keeps it")
            << local << false << 2 << "" << int(Qt::Key_Escape) << false;
        QTest::newRow("passwords off, 2 keeps it") << local << false << 2 << "" << int(Qt::Key_2) << false;
        QTest::newRow("passwords off, 1 deletes") << local << false << 2 << "" << int(Qt::Key_1) << true;
        QTest::newRow("user holding 181") << local << true << 1 << "" << int(Qt::Key_1) << true;
        QTest::newRow("supervisor's login") << local << true << 2 << "supervisor" << int(Qt::Key_1) << true;
        QTest::newRow("refused login") << local << true << 2 << "caixa" << int(Qt::Key_Return) << false;
        QTest::newRow("postgres, passwords off") << server << false << 2 << "" << int(Qt::Key_1) << true;
        QTest::newRow("postgres, supervisor's login")
            << server << true << 2 << "supervisor" << int(Qt::Key_1) << true;
        QTest::newRow("postgres, refused login")
            << server << true << 2 << "caixa" << int(Qt::Key_Return) << false;
    }
    // The answer key decides the question: 1 deletes, 2 or Escape keep the cheque; in the refused
    // rows Return only closes the refusal box.
    void deleteNeedsAuthorisationAndConfirmation() {
        QFETCH(Backend, backend);
        QFETCH(bool, passwords);
        QFETCH(int, user);
        QFETCH(QString, login);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        DemoProgram program(passwords, backend);
        startAs(user, passwords);
        tv::Table& t = *dm->tblcheque;
        // Record 3 is the cheque the DEL acts on; its key, the row count and the total are taken
        // before the command.
        t.setRecNo(3);
        const qint64 rid = t.recordKey();
        const int listed = t.recordCount();
        const QString total = frmprinc->ui()->edttotal->text();

        tv::test::ModalWatch question, loginWatch;
        QString loginTitle;
        if (login.isEmpty()) {
            question = tv::test::answerNextModal(Qt::Key(answer));
        } else {
            // The handler types the login, moves on with Return and types the password.
            loginWatch = tv::test::whenModal([&](QWidget* modal) {
                loginTitle = modal->windowTitle();
                tv::test::typeText(modal, login);
                tv::test::pressKey(modal, Qt::Key_Return);
                tv::test::typeText(modal, "123");
                // The watch for the next box is armed before the last Return, because that Return
                // triggers the question or refusal while this handler is still running.
                question = tv::test::answerNextModal(Qt::Key(answer)); // what follows the login
                tv::test::pressKey(modal, Qt::Key_Return);
            });
        }
        QTest::keyClick(listGrid(), Qt::Key_Delete);
        if (loginWatch) {
            QVERIFY(loginWatch->seen);
            QCOMPARE(loginTitle, QString("Segurança"));
        }
        // In the login rows, question is set only inside the login handler, so a login dialog that
        // never opened leaves it empty and fails here.
        QVERIFY(question && question->seen);
        // For "caixa" the only box after the login is the refusal, and no deletion question
        // follows.
        QCOMPARE(question->text, login == "caixa" ? QString("Usuário não autorizado a efetuar a operação !")
                                                  : QString("Apagar o item selecionado ?!"));
        QCOMPARE(stored(rid), !deleted);
        // The list drops the row at once only when the cheque was deleted; otherwise its count is
        // unchanged.
        QCOMPARE(t.recordCount(), deleted ? listed - 1 : listed);
        QCOMPARE(frmprinc->ui()->edttotal->text(), total);
        // No path, whether it deletes, keeps or refuses, may leave a transaction open.
        QVERIFY(!dm->dbdados.inTransaction());
        // After the supervisor's login the operation is recorded as done by user 1, although the
        // session started as user 2.
        if (login == "supervisor")
            QCOMPARE(frmprinc->login().quemfez, 1);
    }

    void statusSwitchesBothWays_data() { addBackends(); }
    // Works on the first cheque with status "A"; a first answer of 2 must leave it as it is.
    void statusSwitchesBothWays() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        QVERIFY(t.locate("status", "A"));
        const qint64 rid = t.recordKey();
        const auto status = [rid] {
            return dm->dbdados.selectValue("select status from cheque where rid = ?", {rid}).toString();
        };
        QList<SeenModal> seen;
        // Answer 2 declines the question, so the status must stay "A".
        tv::test::answerModals(&seen, 1, Qt::Key_2);
        QTest::keyClick(listGrid(), Qt::Key_F11);
        QCOMPARE(seen[0].text, QString("Mudar o status deste cheque ?!"));
        QCOMPARE(status(), QString("A"));

        // Two accepted switches go A to D and back to A; after each one the table still points at
        // the same cheque.
        for (const char* expected : {"D", "A"}) {
            tv::test::answerModals(&seen, 1, Qt::Key_1);
            QTest::keyClick(listGrid(), Qt::Key_F11);
            QCOMPARE(status(), QString(expected));
            QCOMPARE(t.field("status").text(), QString(expected)); // shown at once
            QCOMPARE(t.recordKey(), rid);
        }

        // An empty or lower-case status becomes "D".
        for (const QVariant& odd : {QVariant(), QVariant("d")}) {
            // The odd value is written behind the list, then the table is refreshed and returned
            // to the cheque so that the command sees it; only an exact "D" turns into "A", so null
            // and "d" both become "D".
            dm->dbdados.exec("update cheque set status = ? where rid = ?", {odd, rid});
            t.refresh();
            QVERIFY(t.gotoRecordKey(rid));
            tv::test::answerModals(&seen, 1, Qt::Key_1);
            QTest::keyClick(listGrid(), Qt::Key_F11);
            QCOMPARE(status(), QString("D"));
        }
        // Neither the declined nor the accepted switches may leave a transaction open.
        QVERIFY(!dm->dbdados.inTransaction());
    }

    // The status switch is an event of the cheque's history, and the list's last column shows the
    // situation it leaves in words at once.
    void statusSwitchShowsInTheSituationColumn_data() { addBackends(); }
    // The situation column is the grid's last one, found through the model rather than a fixed
    // index.
    void statusSwitchShowsInTheSituationColumn() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        QAbstractItemModel* model = listGrid()->model();
        const int last = model->columnCount() - 1;
        QCOMPARE(model->headerData(last, Qt::Horizontal).toString(), QString("Situação"));
        // An open cheque without a history: its situation comes from its status and `bom`.
        QVERIFY(t.locate("status", "A"));
        const qint64 rid = t.recordKey();
        // Entered before the movement counter was kept: its first event gives it its number.
        dm->dbdados.exec("update cheque set bom = null, movimento = null where rid = ?", {rid});
        t.refresh();
        QVERIFY(t.gotoRecordKey(rid));
        // Reads the situation column of the grid's current row, so it follows the cheque the table
        // is on.
        const auto shown = [&] {
            return model->data(model->index(listGrid()->currentIndex().row(), last)).toString();
        };
        // Before any event, an open status and no bom read as "Em aberto".
        QCOMPARE(shown(), QString("Em aberto"));
        QList<SeenModal> seen;
        // Each accepted switch adds an event, and its words appear in the column without a
        // refresh, while the cheque stays selected.
        for (const char* expected : {"Depositado", "Em aberto"}) {
            tv::test::answerModals(&seen, 1, Qt::Key_1);
            QTest::keyClick(listGrid(), Qt::Key_F11);
            QCOMPARE(t.recordKey(), rid);
            QCOMPARE(shown(), QString(expected));
        }
        const double movimento =
            dm->dbdados.selectValue("select movimento from cheque where rid = ?", {rid}).toDouble();
        // The first event has given the cheque a positive number, and the table holds the same
        // value without being refreshed.
        QVERIFY(movimento > 0);
        QCOMPARE(t.field("movimento").asFloat(), movimento);
        // Events are ordered by codigo, so the first is the switch to "Depositado" and the second
        // is the switch back, recorded as done by user 1.
        const auto events = dm->dbdados.select(
            "select tipo, situacao, quem from ocorrencia where movimento = ? order by codigo", {movimento});
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(0).toString(), QString("S"));
        QCOMPARE(events.at(0).at(1).toString(), QString("Depositado"));
        QCOMPARE(events.at(1).at(1).toString(), QString("Em aberto"));
        QCOMPARE(events.at(1).at(2).toInt(), 1);
    }

    // The words of a page's rows are read in one statement, each the situation of the cheque's
    // last event (or of its status where it has none), and read again only when the list is.
    void theSituationColumnReadsAPageAtOnce_data() { addBackends(); }
    // Needs at least six rows, so that grid rows 0, 2 and 4 all lie on the first page.
    void theSituationColumnReadsAPageAtOnce() {
        QFETCH(Backend, backend);
        DemoProgram program(false, backend);
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        auto* model = qobject_cast<tv::GridModel*>(listGrid()->model());
        QVERIFY(model);
        QVERIFY(model->rowCount() >= 6);
        // Three cheques of the page with a history: the first has two events, the last one counts.
        const QStringList events[] = {{"Depositado", "Devolvido 11"}, {"Repassado"}, {"Resgatado"}};
        QList<int> rows;
        for (int i = 0; i < 3; ++i) {
            // Grid rows 0, 2 and 4; for example i = 1 gives row 2, movimento 900002 and the single
            // event "Repassado".
            const int row = 2 * i;
            const double movimento = 900001 + i;
            dm->dbdados.exec("update cheque set movimento = ? where rid = ?",
                             {movimento, t.recordKeyAt(model->recordRow(row))});
            for (const QString& words : events[i])
                dm->dbdados.exec("insert into ocorrencia (movimento, tipo, situacao) values (?, 'S', ?)",
                                 {movimento, words});
            rows << row;
        }
        // The new numbers and events were written behind the list; the refresh makes the table
        // read them again.
        t.refresh();
        QVERIFY(t.recNo() >= 1);

        QStringList shown;
        {
            // The reads of events made on dbdados are counted only while this object lives, which
            // is why it sits in its own braces.
            tv::test::EventReads read(dm->dbdados);
            shown = tv::test::shownSituations();
            QCOMPARE(read.statements(), 1);
        }
        // One situation for every row of the page.
        QCOMPARE(shown.size(), model->rowCount());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shown.at(rows.at(i)), events[i].last());
        // Every row shows its last event's words, or its status's situation where it has none.
        QCOMPARE(shown, tv::test::storedSituations());

        // Painted again, the page reads nothing; read again, it reads once more.
        tv::test::EventReads again(dm->dbdados);
        // Showing the same page again must use what was already read, so the counter stays at
        // zero.
        QCOMPARE(tv::test::shownSituations(), shown);
        QCOMPARE(again.statements(), 0);
        // A refresh rereads the list, and with it the page's situations, in one more statement.
        t.refresh();
        QCOMPARE(tv::test::shownSituations(), shown);
        QCOMPARE(again.statements(), 1);
    }

    // Another workstation removed the cheque: the command is rolled back and says so, and the
    // list goes on working without it.
    void aFailedDeleteOrStatusIsRolledBack_data() {
        // One delete row and one status row for each backend, named with the backend's short name.
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        for (const auto& [name, backend] :
             {std::pair{"sqlite", Backend::Local}, {"postgres", Backend::Server}}) {
            QTest::addRow("%s delete", name) << backend << int(Qt::Key_Delete) << "O cheque não foi apagado.";
            QTest::addRow("%s status", name)
                << backend << int(Qt::Key_F11) << "O status do cheque não foi mudado.";
        }
    }
    void aFailedDeleteOrStatusIsRolledBack() {
        QFETCH(Backend, backend);
        QFETCH(int, key);
        QFETCH(QString, message);
        DemoProgram program(false, backend);
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        t.setRecNo(2);
        const qint64 rid = t.recordKey();
        const int listed = t.recordCount();
        // The cheque is removed behind the list, which still shows it, so the command acts on a
        // row that is no longer stored.
        dm->dbdados.exec("delete from cheque where rid = ?", {rid});

        QList<SeenModal> seen;
        // Key 1 accepts the question, then closes the error box.
        tv::test::answerModals(&seen, 2, Qt::Key_1); // the question, then the error box
        QTest::keyClick(listGrid(), Qt::Key(key));
        // The message has to start with the command's failure text; more detail may follow it.
        QVERIFY2(seen[1].text.startsWith(message), qPrintable(seen[1].text));
        QVERIFY(!dm->dbdados.inTransaction());
        QCOMPARE(t.state(), tv::Table::State::Browse);
        // After the failure the missing cheque leaves the list, and the table is back in Browse
        // with no transaction open.
        QCOMPARE(t.recordCount(), listed - 1);
        QVERIFY(!t.gotoRecordKey(rid));

        // The next command works.
        t.setRecNo(1);
        const qint64 next = t.recordKey();
        tv::test::answerModals(&seen, 1, Qt::Key_1);
        QTest::keyClick(listGrid(), Qt::Key_Delete);
        // The second delete really removed the stored row.
        QVERIFY(!stored(next));
    }

    // A delete or a status switch that fails leaves the list exactly as it was (its rows, their
    // order, the selected cheque), even when another workstation entered a cheque meanwhile, and
    // says what failed and why; once the cause is gone, the command goes through.
    void aFailedCommandLeavesTheListAsItWas_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("failure");
        const std::pair<const char*, Backend> backends[] = {{"sqlite", Backend::Local},
                                                            {"postgres", Backend::Server}};
        for (const auto& [name, backend] : backends) {
            QTest::addRow("%s delete refused at commit", name)
                << backend << int(Qt::Key_Delete) << "refused at commit";
            QTest::addRow("%s status refused at commit", name)
                << backend << int(Qt::Key_F11) << "refused at commit";
        }
        QTest::newRow("postgres delete, connection lost")
            << Backend::Server << int(Qt::Key_Delete) << "connection lost";
        QTest::newRow("postgres status, connection lost")
            << Backend::Server << int(Qt::Key_F11) << "connection lost";
    }
    void aFailedCommandLeavesTheListAsItWas() {
        QFETCH(Backend, backend);
        QFETCH(int, key);
        QFETCH(QString, failure);
        // apaga picks the delete rows; otherwise the command is the status switch.
        const bool apaga = key == Qt::Key_Delete;
        DemoProgram program(false, backend);
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        t.setRecNo(3);
        const qint64 rid = t.recordKey();
        const QString status = storedStatus(rid);
        // The other workstation's cheque, dated today, is written after the list was read, so the
        // list does not show it; rows is taken afterwards, and a reread list would differ from it.
        tv::test::OtherWorkstation other;
        const QVariant hoje = other.db().toStorage(QDate::currentDate(), tv::FieldType::Date);
        other.db().exec("insert into cheque (nome, documento, data, vencimento, valor, status) values "
                        "('OUTRA ESTACAO', 'OUTRA', ?, ?, 5, 'A')",
                        {hoje, hoje});
        const QStringList rows = listedRows();

        // The cause comes after the question, when the command is about to write.
        std::unique_ptr<tv::test::CommitRefusal> refusal;
        QString why, error;
        tv::test::ModalWatch errorBox;
        // The failure is set up only once the question is shown, just before the command writes,
        // and the watch for the error box is armed before key 1 starts the command.
        auto question = tv::test::whenModal([&](QWidget* modal) {
            if (failure == "connection lost") {
                other.cutProgramsConnection();
                why = tv::faultText(tv::DbFault::ConnectionLost);
            } else {
                // The commit is refused for the statement the command runs: DELETE for a delete,
                // UPDATE for a status switch.
                refusal = std::make_unique<tv::test::CommitRefusal>(dm->dbdados, apaga ? "DELETE" : "UPDATE");
                why = refusal->engineText();
            }
            // A lost connection is said in the system's box, other failures in the error box.
            errorBox = tv::test::whenModal(
                [&error](QWidget* box) { error = tv::test::readFailureBox(box, Qt::Key_1); });
            tv::test::pressKey(modal, Qt::Key_1);
        });
        QTest::keyClick(listGrid(), Qt::Key(key));
        QVERIFY(question->seen);
        QVERIFY(errorBox && errorBox->seen);
        const QString falha = apaga ? "O cheque não foi apagado." : "O status do cheque não foi mudado.";
        // The error box names the command that failed and contains the backend's reason.
        QVERIFY2(error.startsWith(falha), qPrintable(error));
        QVERIFY2(error.contains(why), qPrintable(error));
        // After the failure the rows, their order and the selected record 3 are unchanged, and the
        // stored cheque keeps its status.
        QCOMPARE(listedRows(), rows);
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(t.recordKey(), rid);
        QCOMPARE(t.state(), tv::Table::State::Browse);
        QVERIFY(!dm->dbdados.inTransaction());
        QVERIFY(stored(rid));
        QCOMPARE(storedStatus(rid), status);

        // Only the commit refusal is lifted; in the connection-lost rows there is nothing to lift,
        // and the retry is still expected to go through.
        if (refusal)
            refusal->lift();
        QList<SeenModal> seen;
        tv::test::answerModals(&seen, 1, Qt::Key_1);
        QTest::keyClick(listGrid(), Qt::Key(key));
        QVERIFY(!dm->dbdados.inTransaction());
        if (apaga) {
            QVERIFY(!stored(rid));
            // One fewer than before, so a successful delete does not bring in the other
            // workstation's cheque either.
            QCOMPARE(t.recordCount(), rows.size() - 1);
        } else {
            // Only an exact "D" turns into "A"; any other status becomes "D", and the list shows
            // the stored value.
            QCOMPARE(storedStatus(rid), QString(status == "D" ? "A" : "D"));
            QCOMPARE(t.field("status").text(), storedStatus(rid));
        }
    }

    // A double click anywhere on the list's rows area is the list's double click, also on an empty
    // list, where the change command refuses.
    void doubleClickOnAnEmptyListRefusesTheChange() {
        DemoProgram program;
        startAs(1, false);
        frmprinc->ui()->edttitular->setText("NINGUEM COM ESTE NOME");
        frmprinc->btokClick();
        QCOMPARE(dm->tblcheque->recordCount(), 0);
        // The viewport's centre lies below any row when the list is empty.
        QWidget* rows = listGrid()->viewport();
        const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rect().center());
        QTest::mouseDClick(rows, Qt::LeftButton, {}, rows->rect().center());
        // Waits for the box, since it may open after the double click has returned.
        QTRY_VERIFY(box->seen);
        QCOMPARE(box->text, QString("Não existe ítem para alterar !"));
    }

    // Typing in the list moves nothing, so the next command acts on the cheque the user sees.
    void typingInTheListKeepsTheCheque_data() {
        QTest::addColumn<int>("column");
        QTest::newRow("status letter") << 0;
        QTest::newRow("issue date digit") << 1;
        QTest::newRow("cheque number") << 2;
        QTest::newRow("holder's name letter") << 6;
    }
    // Clicking grid row 3 selects record 4, since record numbers start at one.
    void typingInTheListKeepsTheCheque() {
        QFETCH(int, column);
        DemoProgram program;
        startAs(1, false);
        tv::Table& t = *dm->tblcheque;
        QVERIFY(t.recordCount() > 4);
        const QModelIndex cell = listGrid()->model()->index(3, column);
        QTest::mouseClick(listGrid()->viewport(), Qt::LeftButton, {}, listGrid()->visualRect(cell).center());
        QCOMPARE(t.recNo(), 4);
        const qint64 shown = t.recordKey();
        const QString nome = t.field("nome").text();
        // The first character of the first row's text in that column: another cheque's.
        const QString typed = listGrid()->model()->index(0, column).data().toString().trimmed().left(1);
        QVERIFY2(!typed.isEmpty() && typed.at(0).isLetterOrNumber(), qPrintable(typed));
        // Neither the table's record nor the grid's current row may move after the typing.
        tv::test::typeInto(listGrid(), typed);
        QCOMPARE(t.recordKey(), shown);
        QCOMPARE(listGrid()->currentIndex().row(), 3);
        QString opened;
        // A form gives the holder's name shown; any other window gives its title, which then fails
        // the comparison with the name.
        auto watch = tv::test::whenModal([&](QWidget* modal) {
            opened = qobject_cast<Tfrmcheque*>(modal)
                         ? qobject_cast<Tfrmcheque*>(modal)->ui()->edtnome->text()
                         : modal->windowTitle();
            tv::test::pressKey(modal, Qt::Key_Escape);
        });
        QTest::keyClick(listGrid(), Qt::Key_Return);
        QVERIFY(watch->seen);
        QCOMPARE(opened, nome);
    }

    // The buttons of the list take ENTER and SPACE as a press, and ESC goes to the list, as from the
    // filter fields.
    void buttonKeys_data() {
        // button is the object name looked up among frmprinc's push buttons.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened"); // the window the key opens, if any
        // "Tarvolin" is the window title, compared where the window has no text of its own.
        QTest::newRow("ENTER on INS - Novo") << "btnovo" << int(Qt::Key_Return) << "Tarvolin";
        QTest::newRow("ENTER on ENTER - Alterar") << "btaltera" << int(Qt::Key_Return) << "Tarvolin";
        QTest::newRow("SPACE on F11 - Status")
            << "btstatus" << int(Qt::Key_Space) << "Mudar o status deste cheque ?!";
        QTest::newRow("keypad ENTER on DEL - Apagar")
            << "btapaga" << int(Qt::Key_Enter) << "Apagar o item selecionado ?!";
        QTest::newRow("ESC on INS - Novo") << "btnovo" << int(Qt::Key_Escape) << "";
        QTest::newRow("ESC on Aplicar filtragem") << "btok" << int(Qt::Key_Escape) << "";
        QTest::newRow("ESC on CTRL+P - Imprimir") << "btimprimecheque" << int(Qt::Key_Escape) << "";
    }
    void buttonKeys() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(QString, opened);
        DemoProgram program;
        startAs(1, false);
        const int before = storedCheques();
        auto* target = frmprinc->findChild<QPushButton*>(button);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        // Whatever the key opens is closed with Escape, so no button ends up writing anything.
        const tv::test::ModalWatch watch = tv::test::answerNextModal(Qt::Key_Escape);
        // The keypad Enter carries the keypad modifier, as it does when pressed on a real
        // keyboard.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // For Escape, the focus must go to the list and no window may open in the next 100 ms.
        if (opened.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), listGrid());
            QTest::qWait(100);
            QVERIFY(!watch->seen);
        } else {
            QTRY_VERIFY(watch->seen);
            QCOMPARE(watch->text.isEmpty() ? watch->title : watch->text, opened);
            QVERIFY(!watch->leftOpen);
        }
        // No key on any button changed the number of stored cheques.
        QCOMPARE(storedCheques(), before);
    }

    void gridKeys() {
        DemoProgram program;
        startAs(1, false);
        // From the list, both Escape and F10 put the focus on the edtdti field.
        for (int key : {int(Qt::Key_Escape), int(Qt::Key_F10)}) {
            listGrid()->setFocus();
            QTest::keyClick(listGrid(), Qt::Key(key));
            QCOMPARE(frmprinc->focusWidget(), frmprinc->ui()->edtdti);
        }
        // F5 and CTRL+P press the report buttons; the report that opens is closed.
        const std::pair<QPushButton*, std::pair<Qt::Key, Qt::KeyboardModifier>> presses[] = {
            {frmprinc->ui()->btlista, {Qt::Key_F5, Qt::NoModifier}},
            {frmprinc->ui()->btimprimecheque, {Qt::Key_P, Qt::ControlModifier}}};
        for (const auto& [button, press] : presses) {
            // Each shortcut must press its button exactly once, and the report it opens is closed
            // with Escape.
            QSignalSpy clicked(button, &QPushButton::clicked);
            auto report = tv::test::answerNextModal(Qt::Key_Escape);
            listGrid()->setFocus();
            QTest::keyClick(listGrid(), press.first, press.second);
            QCOMPARE(clicked.count(), 1);
        }
        // F7 orders by issue date; pressing it again changes nothing.
        listGrid()->setFocus();
        QTest::keyClick(listGrid(), Qt::Key_F7);
        // F7 selects the second choice in rgc, and the table is then ordered by its "data" index.
        QCOMPARE(frmprinc->ui()->rgc->itemIndex(), 1);
        QCOMPARE(dm->tblcheque->indexName(), QString("data"));
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    // The application does not quit when the last visible window, such as a form or box closed by
    // a test, goes away.
    app.setQuitOnLastWindowClosed(false);
    TestComandos test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_comandos.moc"
