// The first start from the menu: in a directory without working files the program offers to make
// the user's own working directory, asks where the data goes and for the first supervisor, all
// answered with keys on the real windows, and then logs in and shows the list like any start.
#include "access/backupoffer.h"
#include "access/firststart.h"
#include "access/ualerta.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/uprinc.h"
#include "tests/common/backends.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::ModalWatch;
using tv::test::pressKey;
using tv::test::typeText;

// A home of its own for each case: the user's data directory and an empty start directory.
class FreshUser {
public:
    FreshUser() {
        previousDir_ = QDir::currentPath();
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp_.filePath("share")));
        qputenv("TARVOLIN_ADMIN", QFile::encodeName(tv::test::builtProgram("tarvolin-admin")));
        QDir().mkpath(startDir());
        QDir::setCurrent(startDir());
    }
    ~FreshUser() {
        QDir::setCurrent(previousDir_);
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("TARVOLIN_ADMIN");
        if (!database.isEmpty())
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }
    QString startDir() const { return tmp_.filePath("menu"); }
    QString database;

private:
    QTemporaryDir tmp_;
    QString previousDir_;
};

// Answers the connection window up to its "Ok" button: this computer, or the test server with a
// database of the user's own.
void typeConnection(QWidget* dialog, Backend backend, const tv::test::PgServer& pg, const QString& database) {
    if (backend == Backend::Server) {
        pressKey(dialog, Qt::Key_Down); // from "Neste computador" to the server
        pressKey(dialog, Qt::Key_Return);
        typeText(dialog, pg.host);
        pressKey(dialog, Qt::Key_Return);
        typeText(dialog, "\b\b\b\b" + QString::number(pg.port));
        pressKey(dialog, Qt::Key_Return);
        typeText(dialog, database);
        pressKey(dialog, Qt::Key_Return);
        typeText(dialog, pg.user);
        pressKey(dialog, Qt::Key_Return);
        typeText(dialog, pg.password);
    }
    pressKey(dialog, Qt::Key_Return); // to "Ok"
}

// `name` is a plain identifier made by the test.
bool serverHasDatabase(const QString& name) {
    try {
        tv::test::pgAdminExec(
            QString("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_database WHERE datname = '%1') "
                    "THEN RAISE EXCEPTION 'present'; END IF; END $$")
                .arg(name));
        return false;
    } catch (const std::runtime_error&) {
        return true;
    }
}

QString boxText(QWidget* modal) {
    const auto* label = modal->findChild<QLabel*>("lbalerta");
    return label ? label->text() : QString();
}

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT

private slots:
    void firstStartMakesTheUsersDirectoryAndStarts_data() { addBackends(); }
    void firstStartMakesTheUsersDirectoryAndStarts() {
        QFETCH(Backend, backend);
        FreshUser user;
        const QString workDir = tv::userWorkDir();
        QVERIFY(workDir.startsWith(QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DATA_HOME"))));
        tv::test::PgServer pg;
        if (backend == Backend::Server) {
            pg = tv::test::pgServer();
            user.database = "tv_first_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        }

        QList<ModalWatch> watches;
        QString offer, connectionTitle, supervisorTitle;
        const auto supervisor = [&](QWidget* dialog) {
            supervisorTitle = dialog->windowTitle();
            typeText(dialog, "gerente");
            pressKey(dialog, Qt::Key_Return);
            typeText(dialog, "segredo");
            pressKey(dialog, Qt::Key_Return);
            typeText(dialog, "segredo");
            pressKey(dialog, Qt::Key_Return); // to "Ok"
            pressKey(dialog, Qt::Key_Return);
        };
        const auto connection = [&](QWidget* dialog) {
            connectionTitle = dialog->windowTitle();
            typeConnection(dialog, backend, pg, user.database);
            watches << tv::test::whenModal(supervisor, 60000);
            pressKey(dialog, Qt::Key_Return);
        };
        watches << tv::test::whenModal([&](QWidget* box) {
            offer = boxText(box);
            watches << tv::test::whenModal(connection, 60000);
            pressKey(box, Qt::Key_Return);
        });
        QVERIFY(tv::chooseWorkDir());
        for (const ModalWatch& w : watches)
            QVERIFY(w->seen && !w->leftOpen);
        QCOMPARE(offer, QString("A pasta de trabalho %1 ainda não existe. Criar agora?").arg(workDir));
        QCOMPARE(connectionTitle, QString("Tarvolin - Banco de dados"));
        QCOMPARE(supervisorTitle, QString("Tarvolin - Supervisor"));
        QCOMPARE(QDir::currentPath(), workDir);
        QVERIFY(!QFileInfo::exists(workDir + ".nova"));
        // The settings may hold the server's password: only their owner reads them.
        QCOMPARE(QFileInfo(workDir + "/dblocal.db").permissions() & 0x0077, QFileDevice::Permissions{});
        QCOMPARE(QFileInfo(workDir).permissions() & 0x0077, QFileDevice::Permissions{});
        QVERIFY(tv::BackupSettings::read(workDir).offer);
        // The main database is where the user chose.
        QCOMPARE(QFileInfo::exists(workDir + "/dados/banco.db"), backend == Backend::Local);

        // The program's start from here on: the supervisor logs in and the list shows.
        Login login;
        frmprinc = new Tfrmprinc(login);
        dm = new Tdm;
        const auto cleanUp = qScopeGuard([] {
            delete frmprinc;
            delete dm;
        });
        dm->DataModuleCreate();
        QVERIFY(dm->dbdados.selectValue("SELECT count(*) FROM banco").toInt() > 0);
        frmprinc->show();
        QList<tv::test::SeenModal> seen;
        tv::test::answerModals(&seen, 1, Qt::Key_Return, "gerente", "segredo");
        frmprinc->FormActivate();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(login.quementrou, 1);
        QCOMPARE(login.nomequementrou, QString("GERENTE"));
        QVERIFY(frmprinc->isVisible());
        QVERIFY(dm->tblcheque->isOpen());
    }

    // Started from the menu in the home directory: its own folders are not working files, and the
    // user's working directory, made before, is the one used.
    void homeDirectoryIsNotAWorkingDirectory() {
        FreshUser user;
        const QByteArray home = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", home); });
        qputenv("HOME", QFile::encodeName(user.startDir()));
        QVERIFY(QDir().mkpath(user.startDir() + "/temp"));
        QVERIFY(QFile(user.startDir() + "/logo.bmp").open(QIODevice::WriteOnly));
        QVERIFY(QDir().mkpath(tv::userWorkDir()));
        QVERIFY(QFile(tv::userWorkDir() + "/dblocal.db").open(QIODevice::WriteOnly));
        QVERIFY(tv::chooseWorkDir());
        QCOMPARE(QDir::currentPath(), tv::userWorkDir());
    }

    void declinedFirstStartMakesNothing() {
        FreshUser user;
        const ModalWatch box = tv::test::answerNextModal(Qt::Key_Escape);
        QVERIFY(!tv::chooseWorkDir());
        QVERIFY(box->seen);
        QVERIFY(!QFileInfo::exists(tv::userWorkDir()));
        QVERIFY(!QFileInfo::exists(tv::userWorkDir() + ".nova"));
        QCOMPARE(QDir::currentPath(), user.startDir());
    }

    // Given up at the supervisor's window: nothing is left, on the disk or on the server, and the
    // next first start can make the same database.
    void cancelledSupervisorLeavesNothing_data() { addBackends(); }
    void cancelledSupervisorLeavesNothing() {
        QFETCH(Backend, backend);
        FreshUser user;
        tv::test::PgServer pg;
        if (backend == Backend::Server) {
            pg = tv::test::pgServer();
            user.database = "tv_first_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        }
        QList<ModalWatch> watches;
        watches << tv::test::whenModal([&](QWidget* box) {
            watches << tv::test::whenModal(
                [&](QWidget* dialog) {
                    typeConnection(dialog, backend, pg, user.database);
                    watches << tv::test::answerNextModal(Qt::Key_Escape);
                    pressKey(dialog, Qt::Key_Return);
                },
                60000);
            pressKey(box, Qt::Key_Return);
        });
        QVERIFY(!tv::chooseWorkDir());
        for (const ModalWatch& w : watches)
            QVERIFY(w->seen && !w->leftOpen);
        QVERIFY(!QFileInfo::exists(tv::userWorkDir()));
        QVERIFY(!QFileInfo::exists(tv::userWorkDir() + ".nova"));
        if (backend == Backend::Server)
            QVERIFY(!serverHasDatabase(user.database));
    }

    // A directory that holds working files is used as it is, whatever the user's directory holds.
    void directoryWithWorkingFilesIsKept_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("settings") << "dblocal.db";
        QTest::newRow("private directory") << "temp/";
        QTest::newRow("logo") << "logo.bmp";
    }
    void directoryWithWorkingFilesIsKept() {
        QFETCH(QString, file);
        FreshUser user;
        if (file.endsWith('/'))
            QVERIFY(QDir().mkpath(user.startDir() + "/" + file));
        else
            QVERIFY(QFile(user.startDir() + "/" + file).open(QIODevice::WriteOnly));
        QVERIFY(tv::chooseWorkDir());
        QCOMPARE(QDir::currentPath(), user.startDir());
        QVERIFY(!QFileInfo::exists(tv::userWorkDir()));
    }
};

QTEST_MAIN(TestFirstStart)
#include "test_firststart.moc"
