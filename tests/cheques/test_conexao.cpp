// The database server goes away and comes back while the program is open: a PostgreSQL cluster of
// this test's own, stopped and started again between key presses on the real windows. Every
// command that cannot reach the server says so once in the system's box, the cheque form keeps
// what was typed, and the next command after the server is back connects again.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "platform/dberror.h"
#include "platform/gridmodel.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formconventions.h"
#include "tests/common/demoprogram.h"
#include "tests/common/modal.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

using tv::test::Backend;
using tv::test::DemoProgram;

namespace {

// A throwaway cluster started by scripts/pg.sh; while it lives, the test's server environment
// (TARVOLIN_PG*) names it, so the demo database is made on it.
class OwnServer {
public:
    OwnServer() {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary directory for the cluster");
        // The cluster runs as the postgres user when the test runs as root: it must reach its folder.
        QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ReadOther |
                                               QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QTcpServer probe; // a free port to begin with, away from the suite's own server
        if (!probe.listen(QHostAddress::LocalHost))
            throw std::runtime_error("no free port");
        const QString port = QString::number(probe.serverPort());
        probe.close();
        const QString exports = run("start", port);
        static const QRegularExpression pair("(TARVOLIN_PG[A-Z]+)=(\\S+)");
        for (auto it = pair.globalMatch(exports); it.hasNext();) {
            const auto m = it.next();
            previous_.append({m.captured(1), qgetenv(m.captured(1).toUtf8())});
            qputenv(m.captured(1).toUtf8(), m.captured(2).toUtf8());
        }
        if (previous_.size() != 4)
            throw std::runtime_error("scripts/pg.sh start printed no server: " + exports.toStdString());
    }
    ~OwnServer() {
        try {
            run("stop");
        } catch (const std::exception&) {
            // Stopped already, or never started: nothing runs on.
        }
        for (const auto& [name, value] : previous_)
            qputenv(name.toUtf8(), value);
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    void stop() { run("stop"); }
    void resume() { run("resume"); }

private:
    QString run(const QString& command, const QString& port = QString()) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        if (!port.isEmpty())
            env.insert("TARVOLIN_PGPORT", port);
        p.setProcessEnvironment(env);
        const QString script =
            QProcessEnvironment::systemEnvironment().value("TARVOLIN_SOURCE_DIR") + "/scripts/pg.sh";
        p.start("bash", {script, command, dir_.filePath("cluster")});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error(QString("scripts/pg.sh %1 failed: %2")
                                         .arg(command, QString::fromLocal8Bit(p.readAllStandardError()))
                                         .toStdString());
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    QTemporaryDir dir_;
    QList<std::pair<QString, QByteArray>> previous_;
};

// Every message box the program opens (the system's box and the error box), answered as a user
// answers it, with its text and whether it opened inside a paint of the list (a box opened there
// runs while the list is still inside its paint event).
class Boxes : public QObject {
public:
    struct Box {
        QString text;
        bool duringPaint = false;
    };

    explicit Boxes(const QWidget* list) : list_(list) {
        connect(&timer_, &QTimer::timeout, this, &Boxes::poll);
        timer_.start(10);
    }
    const QList<Box>& seen() const { return seen_; }

    // The boxes opened since the last look: waits for the `expected` ones (a list's notice is
    // posted, not shown at once), then a while longer for any that should not come.
    QList<Box> fresh(qsizetype expected) {
        QElapsedTimer clock;
        clock.start();
        while (seen_.size() < looked_ + expected && clock.elapsed() < 20000)
            QTest::qWait(10);
        QTest::qWait(600);
        const QList<Box> boxes = seen_.mid(looked_);
        looked_ = seen_.size();
        return boxes;
    }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || answered_.contains(modal))
            return;
        const auto* label = modal->findChild<QLabel*>("lbalerta");
        auto* error = qobject_cast<QMessageBox*>(modal);
        if (!label && !error)
            return;
        if (QApplication::activeWindow() != modal) { // keys go where a user's would
            modal->activateWindow();
            return;
        }
        answered_.append(modal);
        seen_.append(
            {label ? label->text() : error->text(), list_->testAttribute(Qt::WA_WState_InPaintEvent)});
        if (error)
            error->accept();
        else
            QTest::keyClick(modal, Qt::Key_Return);
    }

    const QWidget* list_;
    QTimer timer_;
    QList<QPointer<QWidget>> answered_;
    QList<Box> seen_;
    qsizetype looked_ = 0;
};

// The cheque form on the main window, shown without a nested event loop so that the test can go
// back and forth between it and the list.
class Form {
public:
    Form() : form_(new Tfrmcheque(frmprinc)) {
        frmprinc->preparacheque(*form_, true);
        form_->show();
        form_->activateWindow();
        if (!QTest::qWaitForWindowActive(form_))
            throw std::runtime_error("the cheque form did not become active");
    }
    ~Form() { delete form_.data(); }
    Tfrmcheque* operator->() const { return form_; }
    Ui::Tfrmcheque& ui() const { return *form_->ui(); }
    QWidget* focused() const { return form_->focusWidget(); }
    void enter() const { QTest::keyClick(focused(), Qt::Key_Return); }
    void type(const QString& text) const { tv::test::typeInto(focused(), text); }
    // Every box of the form, as typed.
    QStringList texts() const {
        QStringList t;
        for (const QLineEdit* e : form_->findChildren<QLineEdit*>())
            t << e->objectName() + "=" + e->text();
        t.sort();
        return t;
    }

private:
    QPointer<Tfrmcheque> form_;
};

const QString kDocumento = "SERV0042";

int storedWithNumber() {
    return dm->dbdados.selectValue("select count(*) from cheque where documento = ?", {kDocumento}).toInt();
}

constexpr int kDocumentoColumn = 2;
constexpr int kValorColumn = 3;

// What the list shows in the "Valor" column of a record of the page it shows.
QString valueShown(const tv::GridModel& model, int record) {
    const int row = model.modelRow(record);
    if (row < 0)
        throw std::runtime_error("the record is not on the page shown");
    return model.data(model.index(row, kValorColumn)).toString();
}

int depositedCheques() {
    return dm->dbdados.selectValue("select count(*) from cheque where status = 'D'").toInt();
}

bool saysConnectionLost(const QList<Boxes::Box>& boxes) {
    return boxes.size() == 1 && boxes.first().text.contains(tv::faultText(tv::DbFault::ConnectionLost)) &&
           !boxes.first().duringPaint;
}

QString describe(const QList<Boxes::Box>& boxes) {
    QStringList t;
    for (const Boxes::Box& b : boxes)
        t << (b.duringPaint ? "[in paint] " : "") + b.text;
    return QString("%1 box(es): %2").arg(boxes.size()).arg(t.join(" | "));
}

} // namespace

class TestConexao : public QObject {
    Q_OBJECT

    std::unique_ptr<OwnServer> server_;

private slots:
    void initTestCase() { server_ = std::make_unique<OwnServer>(); }
    void cleanupTestCase() { server_.reset(); }

    void theServerGoesAwayAndComesBack() {
        DemoProgram program(false, Backend::Server);
        frmprinc->show();
        frmprinc->FormActivate();
        Ui::Tfrmprinc& princ = *frmprinc->ui();
        tv::DataGrid* grid = princ.DBGridficha;
        Boxes boxes(grid->viewport());
        tv::GridModel& model = *grid->gridModel();
        const int listed = dm->tblcheque->recordCount();
        QVERIFY(listed > 2 * model.pageRows()); // pages beyond the first are unread

        // A cheque typed with the server there: the responsible client and the bank looked up.
        Form f;
        f.type("12345678909");
        f.enter();
        for (int i = 0; i < 6; ++i)
            f.enter();
        QCOMPARE(f.focused(), f.ui().edtcodigo);
        f.type("2");
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtdata);
        for (const QString& box : {QString(), QString("SERVIDOR FORA"), QString("1234-5"), QString("0042"),
                                   kDocumento, QString("250,00")}) {
            f.type(box);
            f.enter();
        }
        f.enter(); // the due date
        QCOMPARE(f.focused(), f.ui().edtcodbanco);
        f.type("341");
        f.enter();
        QCOMPARE(f.focused(), f.ui().edtbanco);
        const QStringList typed = f.texts();

        // The list filtered again (the holder look-up ordered it by CPF/CNPJ): it has read its first
        // page only.
        frmprinc->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmprinc));
        princ.btok->setFocus();
        QTest::keyClick(princ.btok, Qt::Key_Return);
        QCOMPARE(dm->tblcheque->recNo(), 1);
        QVERIFY2(boxes.fresh(0).isEmpty(), qPrintable(describe(boxes.seen())));
        const int deposited = depositedCheques();

        server_->stop();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tv::test::pgAdminExec("SELECT 1"));

        // Moving in the list to rows it has not read: it says once that it cannot read them, after
        // its paint, however often it is painted and moved until a read succeeds.
        QTest::keyClick(grid, Qt::Key_PageDown);
        QList<Boxes::Box> seen = boxes.fresh(1);
        QVERIFY2(saysConnectionLost(seen), qPrintable(describe(seen)));
        for (int i = 0; i < 3; ++i)
            grid->viewport()->repaint();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        grid->viewport()->repaint();
        QCOMPARE(dm->tblcheque->recNo(), listed);           // the move itself is made
        QCOMPARE(valueShown(model, listed - 1), QString()); // and its row shows blank
        seen = boxes.fresh(0);
        QVERIFY2(seen.isEmpty(), qPrintable(describe(seen)));

        // Applying the filter: one box, and the list as it was.
        princ.btok->setFocus();
        QTest::keyClick(princ.btok, Qt::Key_Return);
        seen = boxes.fresh(1);
        QVERIFY2(saysConnectionLost(seen), qPrintable(describe(seen)));
        QCOMPARE(dm->tblcheque->recordCount(), listed);
        QVERIFY(!QApplication::overrideCursor()); // the busy cursor went with the failed filter

        // Switching the status of the selected cheque: its question, then one box.
        QTest::keyClick(grid, Qt::Key_F11);
        seen = boxes.fresh(2);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.first().text, QString("Mudar o status deste cheque ?!"));
        QVERIFY2(saysConnectionLost(seen.mid(1)), qPrintable(describe(seen)));

        // Saving the typed cheque: one box, and the form open with everything typed.
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.operator->()));
        f.ui().edtbanco->setFocus();
        f.enter();
        seen = boxes.fresh(1);
        QVERIFY2(saysConnectionLost(seen), qPrintable(describe(seen)));
        QVERIFY(f->isVisible());
        QCOMPARE(f.texts(), typed);

        server_->resume();

        // The same save again: stored once, and the form cleared for the next cheque.
        f.ui().edtbanco->setFocus();
        f.enter();
        seen = boxes.fresh(0);
        QVERIFY2(seen.isEmpty(), qPrintable(describe(seen)));
        QCOMPARE(storedWithNumber(), 1);
        QCOMPARE(depositedCheques(), deposited);
        QCOMPARE(f.ui().edtdocumento->text(), QString());
        QCOMPARE(f.focused(), f.ui().edtcnpj);

        // The list shows the new cheque, and the filter lists and totals every cheque again.
        QCOMPARE(dm->tblcheque->recordCount(), listed + 1);
        const QModelIndex current = model.index(model.modelRow(dm->tblcheque->recNo() - 1), kDocumentoColumn);
        QCOMPARE(model.data(current).toString(), kDocumento);
        grid->viewport()->repaint();
        frmprinc->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmprinc));
        princ.btok->setFocus();
        QTest::keyClick(princ.btok, Qt::Key_Return);
        seen = boxes.fresh(0);
        QVERIFY2(seen.isEmpty(), qPrintable(describe(seen)));
        QCOMPARE(dm->tblcheque->recordCount(), listed + 1);
        const double total = dm->dbdados.selectValue("select sum(valor) from cheque").toDouble();
        QCOMPARE(princ.edttotal->text(), formatavalor(total));
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!valueShown(model, model.recordRow(row)).trimmed().isEmpty());
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    TestConexao test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_conexao.moc"
