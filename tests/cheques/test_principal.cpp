// The main window worked as a user works it: real widgets, real keys, a working directory made by
// the admin tool on SQLite and on PostgreSQL.
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/uprinc.h"
#include "cheques/uqrimagem.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/radiogroup.h"
#include "tests/common/backends.h"
#include "tests/common/gridview.h"
#include "tests/common/modal.h"
#include "tests/common/pdfpages.h"
#include "tests/common/testsupport.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using Seen = tv::test::SeenModal;
using tv::test::addBackends;
using tv::test::answerModals;
using tv::test::Backend;
using tv::test::backendName;

// A working directory and the program's data module and main window on it.
class Program {
public:
    // `damage` changes the working directory before the program starts; the data module is then
    // opened as the program's start opens it, and the window shows only when that succeeded.
    Program(Backend backend, bool passwords, bool activate = true,
            const std::function<void(const QString&)>& damage = {}) {
        // The working directory sits inside the temporary directory, so it is removed along with
        // dir_ when the Program goes. dir_ already exists here because members are built before
        // the constructor body runs.
        workDir_ = dir_.path() + "/trabalho";
        if (backend == Backend::Local) {
            tv::test::makeDemo(workDir_, passwords);
        } else {
            // The database name is made from the process id and a counter that only grows. For
            // example, the third server Program of process 4242 gets "tvwin_4242_3", so no two
            // Programs of a run share a database. The destructor drops the database by this same
            // name.
            pgName_ = "tvwin_" + QString::number(QCoreApplication::applicationPid()) + "_" +
                      QString::number(++count_);
            // The admin tool is asked for 80 cheques and 12 clients from seed 3. The tests that
            // check every row's order and the total walk this whole list.
            tv::test::makeServerWorkDir(workDir_, pgName_, passwords,
                                        {"--cheques", "80", "--clients", "12", "--seed", "3"});
        }
        // The current directory is saved so the destructor can put it back. The window and the
        // data module are created only after the switch, so whatever they resolve against the
        // current directory lands inside the working directory.
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(workDir_);
        // frmprinc and dm are globals that each Program overwrites and deletes, so every test
        // keeps a single Program alive at a time and reaches the window and data through these
        // globals.
        frmprinc = new Tfrmprinc(login_);
        dm = new Tdm;
        // The damage runs after the window and data module objects exist but before the data is
        // opened. The opening is then wrapped in executaInicio, whose result is kept for
        // started().
        if (damage) {
            damage(workDir_);
            started_ = executaInicio([] { dm->DataModuleCreate(); });
            // This return leaves the constructor normally, so the window stays hidden and the
            // destructor still cleans up.
            if (!started_)
                return;
        } else {
            // With no damage the demo data is expected to open, so DataModuleCreate is called bare
            // and its result is not kept.
            dm->DataModuleCreate();
        }
        // The window is shown before any activation, and it is shown in both paths that reach
        // here.
        frmprinc->show();
        // Tests that pass activate=false first arm the answers to the boxes that the first
        // activation opens, such as the login dialog, and only then call FormActivate.
        if (!activate) // the test starts the first activation itself
            return;
        frmprinc->activateWindow();
        // qWaitForWindowActive gives up after its default timeout, and the throw then fails the
        // test at its start.
        if (!QTest::qWaitForWindowActive(frmprinc))
            throw std::runtime_error("the main window did not become active");
    }
    // The objects are deleted in reverse order of creation, and the current directory is restored
    // only once both are gone.
    ~Program() {
        delete frmprinc;
        delete dm;
        QDir::setCurrent(previousDir_);
        // Only server Programs have a database name. WITH (FORCE) lets PostgreSQL drop the
        // database even if a connection to it is still open.
        if (!pgName_.isEmpty())
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
    }
    Ui::Tfrmprinc& ui() const { return *frmprinc->ui(); }
    const QString& workDir() const { return workDir_; }
    bool started() const { return started_; }

private:
    Login login_;
    QTemporaryDir dir_;
    QString workDir_, previousDir_, pgName_;
    // This starts true, so a Program built without damage reports that it started.
    bool started_ = true;
    // The counter is shared by every Program of the process and is never reset, which keeps the
    // database names unique for the whole run.
    static inline int count_ = 0;
};

// Answers every modal window that opens while it lives with ENTER, noting what each showed.
class EveryModal {
public:
    // The timer only fires while an event loop runs, for instance inside a modal's own exec loop
    // or during QTest::qWait. That is how the answers reach boxes that block the call that opened
    // them.
    EveryModal() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    const QList<Seen>& seen() const { return seen_; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // last_ is a QPointer, so it turns null once the answered window is deleted. A later
        // window built at the same address is then not mistaken for the one already answered.
        if (!modal || modal == last_)
            return;
        // Returning without setting last_ makes the next tick try again once the platform has
        // activated the window.
        if (QApplication::activeWindow() != modal) { // keys go where a user's would: wait for it
            modal->activateWindow();
            return;
        }
        last_ = modal;
        // Only boxes with an "lbalerta" label record a text; all the others are known only by
        // their title.
        const auto* label = modal->findChild<QLabel*>("lbalerta");
        seen_ << Seen{modal->windowTitle(), label ? label->text() : QString()};
        tv::test::pressKey(modal, Qt::Key_Return);
    }

    QTimer timer_;
    QList<Seen> seen_;
    QPointer<QWidget> last_;
};

// The total that the list must show: every listed amount rounded to cents, then added.
QString expectedTotal(tv::Table& t) {
    // The sum is kept in whole cents, so the doubles never add up their own errors. For example,
    // 12.50 and 7.25 give 1250 + 725 = 1975 cents, which is formatted from 19.75.
    qint64 cents = 0;
    for (int r = 0; r < t.recordCount(); ++r)
        cents += centavosabnt(t.valueAt(r, t.field("valor").index()).toDouble());
    return formatavalor(double(cents) / 100.0);
}

// This is the widest range for both the issue date and the due date. Each applied filter adds "
// and ..." clauses to it, which is why the filter tests compare against this text plus their
// expected suffix.
const QString kDefaultFilter = "data>='1800-01-01' and data<='2099-12-31' and vencimento>='1800-01-01' and "
                               "vencimento<='2099-12-31'";

} // namespace

// Every test builds its own Program, so each one starts on a freshly made working directory and no
// state carries over from another test.
class TestPrincipal : public QObject {
    Q_OBJECT

private slots:
    // The data function adds one row for each backend, so the test runs once on each of them.
    void startsWithEveryChequeInDueDateOrder_data() { addBackends(); }
    void startsWithEveryChequeInDueDateOrder() {
        QFETCH(Backend, backend);
        Program p(backend, false);
        frmprinc->FormActivate();
        QVERIFY(frmprinc->windowTitle().startsWith("Tarvolin v." + versaoprograma()));
        // Without passwords, the first activation logs in user 1 under the name AUTOMATICO with no
        // dialog.
        QCOMPARE(frmprinc->login().quementrou, 1);
        QCOMPARE(frmprinc->login().nomequem, QString("AUTOMATICO"));
        tv::Table& t = *dm->tblcheque;
        QCOMPARE(t.filter(), kDefaultFilter);
        QCOMPARE(t.indexName(), QString("vencimento"));
        QVERIFY(t.recordCount() > 10);
        const int venc = t.field("vencimento").index();
        // Dates may not decrease, and an invalid date may only be followed by anything. So null,
        // null, 01/03, 05/03 passes, but 01/03 followed by null fails: null due dates may only
        // come first.
        for (int r = 1; r < t.recordCount(); ++r) {
            const QDate a = t.valueAt(r - 1, venc).toDate(), b = t.valueAt(r, venc).toDate();
            QVERIFY2(!a.isValid() || (b.isValid() && a <= b), "the list is not in due-date order");
        }
        // The window's total is checked against the sum computed separately here, not against the
        // window's own figures.
        QCOMPARE(p.ui().edttotal->text(), expectedTotal(t));
        QCOMPARE(tv::test::listedRecords(p.ui().DBGridficha), t.recordCount());
        QCOMPARE(frmprinc->focusWidget(), p.ui().DBGridficha); // the filter ends in the list
    }

    // The platform appends the application's display name to every window title that does not end
    // with it, when and only when a display name was set explicitly: under X11 the caption read
    // "Tarvolin v.1.0.0.66 — Tarvolin". The offscreen platform shows no title to read back, so
    // the check is on that condition itself: a display name that was never set is the
    // application name and follows it when it changes; one that was set stays.
    void captionIsShownAsTheWindowSetsIt() {
        // Before anything has set a display name, it reads back as the application name.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Tarvolin-conferencia");
        const QString displayName = QGuiApplication::applicationDisplayName();
        // The name is restored before the comparisons, because a failing QCOMPARE returns at once
        // and would otherwise leave the application renamed for the later tests.
        QCoreApplication::setApplicationName(name);
        QCOMPARE(displayName, QString("Tarvolin-conferencia"));
        QCOMPARE(QCoreApplication::applicationName(), QString("Tarvolin"));

        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        // The comparison is exact, so any suffix added to the title would fail it.
        QCOMPARE(frmprinc->windowTitle(), "Tarvolin v." + versaoprograma());
    }

    // In each row, "edit" is the object name of the field that is typed into, or empty for none. A
    // status of -1 leaves the radio group alone, and "expected" is the text appended to
    // kDefaultFilter.
    void filterTextsAreBuiltFromTheFields_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        for (Backend b : tv::test::kBackends) {
            // The typed text is uppercased and the apostrophe is doubled inside the SQL literal,
            // so d'avila becomes '%D''AVILA%'.
            QTest::addRow("%s apostrophe", backendName(b))
                << b << "edttitular"
                << "d'avila" << -1 << " and nome like '%D''AVILA%'";
            QTest::addRow("%s cnpj", backendName(b)) << b << "edtcnpj"
                                                     << "123" << -1 << " and cnpj like '%123%'";
            QTest::addRow("%s ie", backendName(b)) << b << "edtie"
                                                   << "mg" << -1 << " and ie like '%MG%'";
            QTest::addRow("%s banco", backendName(b)) << b << "edtbanco"
                                                      << "brasil" << -1 << " and banco like '%BRASIL%'";
            QTest::addRow("%s documento", backendName(b)) << b << "edtdocumento"
                                                          << "0001" << -1 << " and documento like '%0001%'";
            // The LIKE wildcards in the typed text are escaped with a backslash and an escape
            // clause is added. Here 50%_ becomes '%50\%\_%' escape '\'.
            QTest::addRow("%s wildcards", backendName(b))
                << b << "edttitular"
                << "50%_" << -1 << " and nome like '%50\\%\\_%' escape '\\'";
            // Status index 0 filters on D and index 1 on A. Index 2 adds no clause at all.
            QTest::addRow("%s depositados", backendName(b)) << b << ""
                                                            << "" << 0 << " and status like 'D'";
            QTest::addRow("%s abertos", backendName(b)) << b << ""
                                                        << "" << 1 << " and status like 'A'";
            QTest::addRow("%s tudo", backendName(b)) << b << ""
                                                     << "" << 2 << "";
        }
    }
    void filterTextsAreBuiltFromTheFields() {
        QFETCH(Backend, backend);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(int, status);
        QFETCH(QString, expected);
        Program p(backend, false);
        frmprinc->FormActivate();
        if (!edit.isEmpty()) {
            // The field is looked up by its object name and typed into key by key, so the field's
            // own input handling, such as uppercasing, applies.
            auto* e = frmprinc->findChild<QLineEdit*>(edit);
            e->setFocus();
            QTest::keyClicks(e, typed);
        }
        if (status >= 0) {
            p.ui().RadioGroup1->setItemIndex(1); // a choice "Tudo" must undo
            p.ui().RadioGroup1->setItemIndex(status);
        }
        QTest::mouseClick(p.ui().btok, Qt::LeftButton);
        tv::Table& t = *dm->tblcheque;
        QCOMPARE(t.filter(), kDefaultFilter + expected);
        QCOMPARE(p.ui().edttotal->text(), expectedTotal(t));
        // The loop header stops at once for status -1 or 2, so only the D and A rows have every
        // listed status checked.
        for (int r = 0; r < t.recordCount() && status >= 0 && status < 2; ++r)
            QCOMPARE(t.valueAt(r, t.field("status").index()).toString(), QString(status == 0 ? "D" : "A"));
    }

    void orderingKeysApplyTheFilterAgain_data() { addBackends(); }
    void orderingKeysApplyTheFilterAgain() {
        QFETCH(Backend, backend);
        Program p(backend, false);
        frmprinc->FormActivate();
        // setText skips the key handling and the button. Only the ordering key below applies this
        // value.
        p.ui().edttitular->setText("A");
        p.ui().DBGridficha->setFocus();
        // F9 orders by documento and moves the ordering box to item 3. It also rebuilds the filter
        // from the fields as they stand.
        QTest::keyClick(p.ui().DBGridficha, Qt::Key_F9);
        tv::Table& t = *dm->tblcheque;
        QCOMPARE(t.indexName(), QString("documento"));
        QCOMPARE(p.ui().rgc->itemIndex(), 3);
        QCOMPARE(t.filter(), kDefaultFilter + " and nome like '%A%'"); // current fields, applied again
        const int doc = t.field("documento").index();
        // The documents are compared byte by byte in UTF-8.
        for (int r = 1; r < t.recordCount(); ++r)
            QVERIFY(t.valueAt(r - 1, doc).toString().toUtf8() <= t.valueAt(r, doc).toString().toUtf8());
        QTest::keyClick(p.ui().DBGridficha, Qt::Key_F8);
        QCOMPARE(t.indexName(), QString("nome"));
        QTest::keyClick(p.ui().DBGridficha, Qt::Key_F7);
        QCOMPARE(t.indexName(), QString("data"));
        // ESC in the list sends the focus back to the first filter field.
        QTest::keyClick(p.ui().DBGridficha, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), p.ui().edtdti);
    }

    void emptyListTotalsZero() {
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        // No demo cheque carries this name, so applying the filter leaves an empty list.
        p.ui().edttitular->setText("NINGUEM TEM ESTE NOME");
        QTest::mouseClick(p.ui().btok, Qt::LeftButton);
        QCOMPARE(dm->tblcheque->recordCount(), 0);
        // formatavalor pads the value on the left, and zero shows as ten spaces followed by 0,00.
        QCOMPARE(p.ui().edttotal->text(), QString("          0,00"));
    }

    void invalidDatesAreRepairedOrRefused() {
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        Ui::Tfrmprinc& ui = p.ui();
        ui.edtdti->setFocus();
        ui.edtdti->selectAll();
        QTest::keyClicks(ui.edtdti, "31022024");
        // ENTER also moves the focus on to edtdtf, which is the order the ENTER walk test checks.
        QTest::keyClick(ui.edtdti, Qt::Key_Return); // leaves the field
        // The impossible 31/02/2024 is replaced by the lower bound of the default filter.
        QCOMPARE(tv::maskText(ui.edtdti), QString("01/01/1800"));
        // edtdtf already holds the focus here. Moving the focus away makes the incomplete "3" get
        // replaced by the upper bound.
        ui.edtdtf->setText("3");
        ui.edtie->setFocus();
        ui.edttitular->setFocus();
        QCOMPARE(tv::maskText(ui.edtdtf), QString("31/12/2099"));

        // A due date is not repaired: applying reports it and changes nothing.
        const QString before = dm->tblcheque->filter();
        const QString total = ui.edttotal->text();
        const int count = dm->tblcheque->recordCount();
        ui.edtdtfv->setText("31/02/2024");
        // A CNPJ is entered too, so if the apply had gone through, the filter would differ from
        // the snapshot.
        ui.edtcnpj->setText("999");
        QList<Seen> seen;
        // Exactly one box is expected; it is answered with ENTER and recorded in seen.
        answerModals(&seen, 1, Qt::Key_Return);
        QTest::mouseClick(ui.btok, Qt::LeftButton);
        QVERIFY2(seen[0].text.contains("31/02/2024"), qPrintable(seen[0].text));
        QCOMPARE(dm->tblcheque->filter(), before);
        QCOMPARE(dm->tblcheque->recordCount(), count);
        QCOMPARE(ui.edttotal->text(), total);
    }

    void clientField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("code");
        // Demo clients: 4 is blocked, 6 shows an alert.
        QTest::newRow("found by code") << "2" << QStringList{} << "2";
        // A code with no client gives a single box, and the code field is emptied.
        QTest::newRow("not found") << "98765" << QStringList{"O cadastro solicitado não foi encontrado !"}
                                   << "";
        // A blocked client shows its own box first and then the not-found box.
        QTest::newRow("blocked") << "4"
                                 << QStringList{"O cadastro está bloqueado para operacões comerciais !",
                                                "O cadastro solicitado não foi encontrado !"}
                                 << "";
        // The alert window is matched by its title, because a window with no recorded text is
        // compared by title.
        QTest::newRow("alert") << "6" << QStringList{"Alerta"} << "6";
        // Typing 0 opens the client search, and answering it with ESC leaves it without a client.
        QTest::newRow("search abandoned")
            << "0"
            << QStringList{"Pesquisa no Cadastro de Clientes", "O cadastro solicitado não foi encontrado !"}
            << "";
    }
    void clientField() {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, code);
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        Ui::Tfrmprinc& ui = p.ui();
        ui.edtcodigo->setFocus();
        QTest::keyClicks(ui.edtcodigo, typed);
        QList<Seen> seen;
        // Exactly as many boxes as the row lists are answered, each of them with ESC.
        answerModals(&seen, int(messages.size()), Qt::Key_Escape);
        QTest::keyClick(ui.edtcodigo, Qt::Key_Return);
        for (int i = 0; i < messages.size(); ++i)
            QCOMPARE(seen[i].text.isEmpty() ? seen[i].title : seen[i].text, messages[i]);
        QCOMPARE(ui.edtcodigo->text(), code);
        if (code.isEmpty()) {
            QVERIFY(ui.edtnome->text().isEmpty());
            QCOMPARE(frmprinc->focusWidget(), ui.edtcodigo);
        } else {
            // The name shown is the one on the client register's current record, so the lookup
            // leaves that register on the found client.
            QCOMPARE(ui.edtnome->text(), dm->tblcli->field("nome").text());
            QCOMPARE(frmprinc->focusWidget(), ui.btok);
            // The client code is appended to the filter without quotes.
            QTest::keyClick(ui.btok, Qt::Key_Return); // ENTER goes on to apply the filter
            QCOMPARE(dm->tblcheque->filter(), kDefaultFilter + " and codigo=" + code);
        }
    }

    // The ordering box shows the order the list is in: an ordering key whose filtering is refused
    // leaves the box on the order in force, and the key acts again once the field is put right.
    void orderingBoxFollowsARefusedFiltering_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<QString>("right");
        // Both wrong values are ones the apply refuses with a box: a date that does not exist, and
        // a text that is not a client code.
        QTest::newRow("due date that does not convert") << "edtdtfv"
                                                        << "31/02/2024"
                                                        << "31/12/2099";
        QTest::newRow("client field that is not a code") << "edtcodigo"
                                                         << "123.456.789-00"
                                                         << "";
    }
    void orderingBoxFollowsARefusedFiltering() {
        QFETCH(QString, edit);
        QFETCH(QString, wrong);
        QFETCH(QString, right);
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        Ui::Tfrmprinc& ui = p.ui();
        tv::Table& t = *dm->tblcheque;
        auto* field = frmprinc->findChild<QLineEdit*>(edit);
        field->setText(wrong);
        // The refused key is pressed twice, to show that a refusal does not disable it.
        for (int attempt = 0; attempt < 2; ++attempt) { // the key acts every time it is pressed
            ui.DBGridficha->setFocus();
            // The watcher answers the next box with ENTER. QTRY_VERIFY below waits until that box
            // has really opened.
            const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
            QTest::keyClick(ui.DBGridficha, Qt::Key_F7);
            QTRY_VERIFY(box->seen);
            QCOMPARE(t.indexName(), QString("vencimento"));
            QCOMPARE(ui.rgc->itemIndex(), 0);
        }
        // For edtcodigo the right value is empty, because an empty client field does not block the
        // filtering.
        field->setText(right);
        ui.DBGridficha->setFocus();
        QTest::keyClick(ui.DBGridficha, Qt::Key_F7);
        QCOMPARE(t.indexName(), QString("data"));
        QCOMPARE(ui.rgc->itemIndex(), 1);
    }

    // However the client search is left without a choice, the client field gets no client and no
    // alert notice is shown for the one that was highlighted.
    void clientSearchLeftWithoutChoosing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("ESC after a click on an ordering item") << "ordering";
        QTest::newRow("ESC after a click in the notes") << "notes";
        QTest::newRow("close box") << "close";
    }
    void clientSearchLeftWithoutChoosing() {
        QFETCH(QString, how);
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        Ui::Tfrmprinc& ui = p.ui();
        ui.edtcodigo->setFocus();
        QTest::keyClicks(ui.edtcodigo, "0");
        QString title;
        // The watch is declared outside the callback and assigned inside it, so it outlives the
        // callback and can be checked after the search closes.
        tv::test::ModalWatch next; // the box that follows the search
        const tv::test::ModalWatch search = tv::test::whenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            tv::test::typeText(modal, "sonia r"); // client 6, who has an alert notice
            // The watcher for the following box is armed before the search is left, so that box is
            // answered with ESC as soon as it opens.
            next = tv::test::answerNextModal(Qt::Key_Escape);
            if (how == "close") {
                modal->close();
                return;
            }
            // The click moves the focus off the search grid, onto an ordering button or into the
            // notes, before ESC is pressed.
            QWidget* clicked =
                how == "ordering" ? static_cast<QWidget*>(modal->findChild<tv::RadioGroup*>("rgc")->button(0))
                                  : modal->findChild<QPlainTextEdit*>("Memo1")->viewport();
            // The point (8,8) lies inside either clicked widget.
            QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(8, 8));
            tv::test::pressKey(modal, Qt::Key_Escape);
        });
        QTest::keyClick(ui.edtcodigo, Qt::Key_Return);
        QVERIFY(search->seen);
        // leftOpen false means the search window closed by itself and was not forced shut.
        QVERIFY(!search->leftOpen);
        QCOMPARE(title, QString("Pesquisa no Cadastro de Clientes"));
        // next is only set once the search callback has run, hence the null check before seen is
        // read.
        QVERIFY(next && next->seen);
        QCOMPARE(next->text, QString("O cadastro solicitado não foi encontrado !"));
        QCOMPARE(ui.edtcodigo->text(), QString());
        QCOMPARE(ui.edtnome->text(), QString());
        QCOMPARE(frmprinc->focusWidget(), ui.edtcodigo);
    }

    void clientChosenInTheSearchWindow() {
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        Ui::Tfrmprinc& ui = p.ui();
        ui.edtcodigo->setFocus();
        QTest::keyClicks(ui.edtcodigo, "0");
        QList<Seen> seen;
        answerModals(&seen, 1, Qt::Key_Return, "sonia l"); // typed in its grid, then ENTER
        QTest::keyClick(ui.edtcodigo, Qt::Key_Return);
        QCOMPARE(seen[0].title, QString("Pesquisa no Cadastro de Clientes"));
        QCOMPARE(ui.edtcodigo->text(), QString("20"));
        QCOMPARE(ui.edtnome->text(), QString("SONIA LIMA LIMA MOTA"));
        // After a client is chosen, the data module's pesquisa_cli is left false.
        QVERIFY(!dm->pesquisa_cli);
    }

    void clientFieldThatIsNotACodeIsRefusedWhenApplying() {
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        const QString before = dm->tblcheque->filter();
        const QString total = p.ui().edttotal->text();
        // This text is not a client code, so applying the filter refuses it with one box.
        p.ui().edtcodigo->setText("123.456.789-00");
        QList<Seen> seen;
        answerModals(&seen, 1, Qt::Key_Return);
        QTest::mouseClick(p.ui().btok, Qt::LeftButton);
        QVERIFY(!seen[0].text.isEmpty());
        QCOMPARE(dm->tblcheque->filter(), before);
        // The refusal keeps the cheque table open with its earlier filter.
        QVERIFY(dm->tblcheque->isOpen());
        QCOMPARE(p.ui().edttotal->text(), total);
    }

    void startupLogin_data() {
        QTest::addColumn<QString>("configs"); // statement run on the settings before the start
        QTest::addColumn<QString>("login");   // empty: no dialog expected; "ESC": the dialog is cancelled
        QTest::addColumn<int>("quementrou");  // 0: refused
        QTest::newRow("no CHEQUES row") << "DELETE FROM configs"
                                        << "SUPERVISOR" << 1;
        QTest::newRow("passwords asked") << ""
                                         << "CAIXA" << 2;
        // Setting the switch to NULL turns passwords off, so no dialog opens and user 1 enters
        // automatically.
        QTest::newRow("null switch turns passwords off") << "UPDATE configs SET senha = NULL"
                                                         << "" << 1;
        QTest::newRow("a user without 180") << ""
                                            << "VISITA" << 0;
        QTest::newRow("cancelled") << ""
                                   << "ESC" << 0;
    }
    void startupLogin() {
        QFETCH(QString, configs);
        QFETCH(QString, login);
        QFETCH(int, quementrou);
        // Passwords are on and the test runs the first activation itself, after changing the
        // settings and arming the answers.
        Program p(Backend::Local, true, false);
        // The statement runs before the first activation, because that is where the login is
        // decided.
        if (!configs.isEmpty())
            dm->dblocal.exec(configs);
        // A refusal shows its message after the dialog: both are answered as they open.
        const int boxes = quementrou == 0 ? 2 : 1;
        QList<Seen> seen;
        if (login == "ESC")
            answerModals(&seen, boxes, Qt::Key_Escape);
        else if (!login.isEmpty())
            answerModals(&seen, boxes, Qt::Key_Return, login, "123");
        frmprinc->FormActivate();
        if (quementrou == 0) {
            QCOMPARE(seen[1].text, QString("Usuário não autorizado a realizar a operação !"));
            // A refused login leaves the main window hidden, with no one logged in.
            QVERIFY(!frmprinc->isVisible());
            QCOMPARE(frmprinc->login().quem, 0);
        } else {
            QCOMPARE(frmprinc->login().quementrou, quementrou);
            QCOMPARE(frmprinc->login().quemfez, quementrou);
            QVERIFY(frmprinc->isVisible());
            QVERIFY(dm->tblcheque->isOpen()); // and the list was filled
        }
        // When a dialog is expected, the first box seen is the login dialog titled "Segurança".
        // Otherwise the automatic user's name is checked.
        if (!login.isEmpty())
            QCOMPARE(seen[0].title, QString("Segurança"));
        else
            QCOMPARE(frmprinc->login().nomequementrou, QString("AUTOMATICO"));
    }

    // A database that held copies of a cheque before it refused them starts without the indexes
    // that refuse them: the first activation says so once, with how many and how to list them.
    void copiesOfAChequeAreSaidOnceAtStart() {
        Program p(Backend::Local, false, false, [](const QString& dir) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copias");
                db.setDatabaseName(dir + "/dados/banco.db");
                QVERIFY(db.open());
                QSqlQuery q(db);
                // Dropping the index first is what lets the inserted copy of the first cheque
                // through.
                QVERIFY(q.exec("DROP INDEX cheque_identidade"));
                QVERIFY(
                    q.exec("INSERT INTO cheque (nome, banco, agencia, conta, documento, status) SELECT "
                           "'COPIA', banco, agencia, conta, documento, 'A' FROM cheque WHERE documento <> '' "
                           "AND conta <> '' ORDER BY rid LIMIT 1"));
            }
            QSqlDatabase::removeDatabase("copias");
        });
        // The copies are counted when the data module opens, before any activation.
        QCOMPARE(dm->chequesrepetidos, 1);
        QList<Seen> seen;
        answerModals(&seen, 1, Qt::Key_Return);
        frmprinc->FormActivate();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text,
                 QString("Há 1 cheque(s) cadastrado(s) mais de uma vez: confira-os e apague as "
                         "cópias.\nA lista sai com: tarvolin-admin duplicates <pasta de trabalho>"));
        // EveryModal answers and records any box opened by the second activation or during the 100
        // ms wait. None may appear.
        EveryModal again;
        frmprinc->FormActivate();
        QTest::qWait(100);
        QVERIFY(again.seen().isEmpty());
    }

    void authorisationAsksForASupervisor() {
        Program p(Backend::Local, true, false);
        QList<Seen> seen;
        answerModals(&seen, 1, Qt::Key_Return, "caixa", "123");
        frmprinc->FormActivate();
        QCOMPARE(frmprinc->login().quementrou, 2);
        QVERIFY(frmprinc->login().autoriza(180)); // the logged-in user holds it: no dialog
        QCOMPARE(frmprinc->login().quemfez, 2);

        // A supervisor who answers the dialog grants 181 and becomes quem and quemfez. The user
        // who logged in stays 2.
        answerModals(&seen, 1, Qt::Key_Return, "supervisor", "123");
        QVERIFY(frmprinc->login().autoriza(181));
        QCOMPARE(frmprinc->login().quem, 1);
        QCOMPARE(frmprinc->login().quemfez, 1);
        QCOMPARE(frmprinc->login().quementrou, 2);
        QVERIFY(!frmprinc->login().nomequem.isEmpty());

        // When the dialog is cancelled, quem and nomequem are cleared, but quemfez keeps the last
        // user who granted an authorisation.
        answerModals(&seen, 1, Qt::Key_Escape); // the logged-in user is tested first again
        QVERIFY(!frmprinc->login().autoriza(181));
        QCOMPARE(frmprinc->login().quem, 0);
        QCOMPARE(frmprinc->login().nomequem, QString());
        QCOMPARE(frmprinc->login().quemfez, 1);
    }

    // Data that cannot be opened end the start with one message naming them: the window does not
    // stay open without its list.
    void brokenDataEndTheStartWithOneMessage_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("needles");
        QTest::addColumn<bool>("dataOpen"); // the data module opened: the first activation fails
        // Without the settings database the data module itself fails to open, so the start ends
        // before the window shows.
        QTest::newRow("settings database missing") << "remove dblocal" << QStringList{"/dblocal.db"} << false;
        QTest::newRow("settings without the configs table")
            << "drop configs" << QStringList{"\"configs\"", "/dblocal.db"} << true;
        QTest::newRow("main database without the company table")
            << "drop sistema" << QStringList{"sistema", "/dados/banco.db"} << true;
    }
    void brokenDataEndTheStartWithOneMessage() {
        QFETCH(QString, damage);
        QFETCH(QStringList, needles);
        QFETCH(bool, dataOpen);
        // The watcher is built before the Program so that it catches a box opened during the
        // construction.
        EveryModal boxes;
        // The damage is captured by value, so the lambda does not depend on the loop variable.
        Program p(Backend::Local, false, false, [damage](const QString& dir) {
            if (damage == "remove dblocal")
                QFile::remove(dir + "/dblocal.db");
            else if (damage == "drop configs")
                tv::test::execOnSqliteFile(dir + "/dblocal.db", "DROP TABLE configs");
            else
                tv::test::execOnSqliteFile(dir + "/dados/banco.db", "DROP TABLE sistema");
        });
        QCOMPARE(p.started(), dataOpen);
        if (dataOpen) {
            QVERIFY(frmprinc->isVisible());
            // When the data did open, the failure and its message come at the first activation.
            frmprinc->FormActivate();
        }
        // QTRY_VERIFY waits until the message has been answered and no modal window is left open.
        QTRY_VERIFY(!tv::test::openModal());
        QCOMPARE(boxes.seen().size(), 1);
        for (const QString& needle : needles)
            QVERIFY2(boxes.seen()[0].text.contains(needle), qPrintable(boxes.seen()[0].text));
        QVERIFY(!frmprinc->isVisible());
        QVERIFY(!dm->tblcheque->isOpen());
    }

    // A box opening over the list does not leave it: the list keeps the colour of the control
    // that holds the focus while the box asks, and after it.
    void theListKeepsItsFocusColourUnderABox_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("F11 - Status") << int(Qt::Key_F11);
        QTest::newRow("DEL - Apagar") << int(Qt::Key_Delete);
    }
    void theListKeepsItsFocusColourUnderABox() {
        QFETCH(int, key);
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        QTableView* grid = p.ui().DBGridficha;
        grid->setFocus();
        // The colour changes only once the focus event has been handled, so QTRY_COMPARE waits for
        // it.
        QTRY_COMPARE(grid->palette().color(QPalette::Base), tv::windowColor());
        QColor underTheBox;
        // The colour is read while the box is up, and the box is then answered with 2 so that
        // nothing is changed.
        const tv::test::ModalWatch box = tv::test::whenModal([&](QWidget* modal) {
            underTheBox = grid->palette().color(QPalette::Base);
            tv::test::pressKey(modal, Qt::Key_2); // "2 - Cancelar"
        });
        // The key travels as an int in the test data and is cast back to Qt::Key here.
        QTest::keyClick(grid, Qt::Key(key));
        QVERIFY(box->seen);
        QCOMPARE(underTheBox, tv::windowColor());
        QCOMPARE(grid->palette().color(QPalette::Base), tv::windowColor());
    }

    void enterWalksTheFilterFields() {
        Program p(Backend::Local, false);
        frmprinc->FormActivate();
        Ui::Tfrmprinc& ui = p.ui();
        ui.edtdti->setFocus();
        const QList<QWidget*> order{ui.edtdtf, ui.edtdtiv,      ui.edtdtfv,  ui.edttitular, ui.edtcnpj,
                                    ui.edtie,  ui.edtdocumento, ui.edtbanco, ui.edtcodigo,  ui.btok};
        for (QWidget* next : order) {
            // Each ENTER goes to whichever widget holds the focus, just as a user's key would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        ui.edttitular->setFocus();
        // The Up key moves the focus back to the previous field in the walk.
        QTest::keyClick(ui.edttitular, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), ui.edtdtfv);
        ui.edttitular->setFocus();
        // The double quote is dropped and the letters are uppercased as they are typed.
        QTest::keyClicks(ui.edttitular, "sa\"o");
        QCOMPARE(ui.edttitular->text(), QString("SAO"));
        QTest::keyClick(ui.edttitular, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), ui.DBGridficha);
    }

    // The responsible client's name shows in the list and on the cheque sheet from the start,
    // before anything opens the client register, cut to 20 characters.
    void clientNamesShowRightAfterStartUp_data() { addBackends(); }
    void clientNamesShowRightAfterStartUp() {
        QFETCH(Backend, backend);
        Program p(backend, false);
        frmprinc->FormActivate();
        // The client register is still closed, so the names shown must come from somewhere other
        // than that table.
        QVERIFY(!dm->tblcli->isOpen());
        const QAbstractItemModel* grid = p.ui().DBGridficha->model();
        QCOMPARE(grid->headerData(7, Qt::Horizontal).toString(), QString("Código do Cliente"));
        QCOMPARE(grid->headerData(8, Qt::Horizontal).toString(), QString("Nome do Cliente"));
        // Each name is read straight from the database and cut to 20 characters, which is the cut
        // the list and the sheet must show.
        const auto nameOf = [](const QString& codigo) {
            return dm->dbdados.selectValue("select nome from cliente where codigo = ?", {codigo.toLongLong()})
                .toString()
                .left(20);
        };
        int named = 0;
        // Rows with no client code must show an empty name, and at least one row must show a name.
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QString codigo = grid->index(r, 7).data().toString();
            const QString expected = codigo.isEmpty() ? QString() : nameOf(codigo);
            QCOMPARE(grid->index(r, 8).data().toString(), expected);
            named += expected.isEmpty() ? 0 : 1;
        }
        QVERIFY(named > 0);

        tv::Table& t = *dm->tblcheque;
        QVERIFY(t.recordCount() > 0);
        // The loop moves to the first cheque that has a client code, or stops at the last record.
        while (t.field("codigo").isNull() && t.recNo() < t.recordCount())
            t.next();
        const QString name = nameOf(t.field("codigo").text());
        QVERIFY(!name.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath("ficha.pdf");
        QVERIFY(Tqrimagem().gravapdf(path));
        const QList<tv::test::Page> pdf = tv::test::readPdf(path);
        QCOMPARE(pdf.size(), 1);
        // Beside the code under "Cliente responsável pelo cheque", 10 mm margins included.
        const std::optional<tv::test::Word> shown = tv::test::findPhrase(pdf[0], name, 10 + 60.9);
        QVERIFY2(shown, qPrintable(name));
        // The name's left edge must be at 105.8 mm plus the margin, within half a millimetre.
        QVERIFY2(qAbs(shown->left - (10 + 105.8)) < 0.5, qPrintable(QString::number(shown->left)));
        QVERIFY(!dm->tblcli->isOpen());
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false); // a refused login closes the main window
    TestPrincipal test;
    // qExec runs every private slot in order, and each data function's rows run as separate cases.
    return QTest::qExec(&test, argc, argv);
}

#include "test_principal.moc"
