// The backup offered on closing: asked only when the workstation wants it and its last copy is a
// day old, written by the admin tool into the chosen folder, keeping the newest copies.
#include "access/backupoffer.h"
#include "tests/common/demodata.h"
#include "tests/common/modal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

using tv::BackupOffer;
using tv::BackupSettings;
using tv::test::addBackends;
using tv::test::Backend;

// A fixed moment used as the present throughout, so copy names from fileName and the age checks
// come out the same on every run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(18, 30, 0));

// Lists only files matching the copy pattern, sorted by name; the first test expects the older
// copy ahead of the new one, so it relies on fileName giving names that sort in time order.
QStringList copiesIn(const QString& folder) {
    return QDir(folder).entryList({"tarvolin-*.copia"}, QDir::Files, QDir::Name);
}

} // namespace

class TestBackupOffer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Points TARVOLIN_ADMIN at the built admin program before any test runs, with encodeName
        // turning the path into the local 8-bit form an environment variable holds.
        qputenv("TARVOLIN_ADMIN", QFile::encodeName(tv::test::builtProgram("tarvolin-admin")));
    }

    void oldCopyIsOfferedAndMade_data() { addBackends(); }
    void oldCopyIsOfferedAndMade() {
        QFETCH(Backend, backend);
        tv::test::DemoData demo(false, backend);
        QTemporaryDir folder;
        // Two older copies already there; with three kept, the oldest goes.
        for (const QDateTime& when : {kNow.addDays(-3), kNow.addDays(-2)})
            QVERIFY(QFile(folder.filePath(BackupOffer::fileName(when))).open(QIODevice::WriteOnly));
        BackupSettings s;
        s.offer = true;
        s.folder = folder.path();
        // With keep at 2, the two copies already there plus the new one make three, so the copy
        // from three days back is removed, leaving the one from two days back and the new one.
        s.keep = 2;
        // The last copy is dated one minute past the age limit, so the offer is due.
        s.last = kNow.addSecs(-BackupOffer::kAgeSecs - 60);
        s.write(demo.workDir());

        // The watch is armed before offerOnClose, which blocks in its modal box until answered;
        // Return takes the answer that makes the copy.
        const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
        QVERIFY(BackupOffer(demo.workDir()).offerOnClose(kNow));
        QVERIFY(box->seen);
        QCOMPARE(box->text, QString("A última cópia de segurança tem mais de um dia. Fazer uma agora?"));
        QCOMPARE(copiesIn(folder.path()),
                 (QStringList{BackupOffer::fileName(kNow.addDays(-2)), BackupOffer::fileName(kNow)}));
        QVERIFY(QFileInfo(folder.filePath(BackupOffer::fileName(kNow))).size() > 0);
        QCOMPARE(BackupSettings::read(demo.workDir()).last, kNow);
    }

    // No box at all: the offer is off, there is no settings file, or the last copy is recent.
    void noOfferWhenNotDue_data() {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("offer");
        // How long before kNow the last copy was made; the no-settings row writes no file, so its
        // value is never used.
        QTest::addColumn<qint64>("ageSecs");
        QTest::newRow("no settings") << false << true << qint64(0);
        QTest::newRow("offer off") << true << false << 3 * BackupOffer::kAgeSecs;
        QTest::newRow("copy under a day old") << true << true << BackupOffer::kAgeSecs - 60;
    }
    void noOfferWhenNotDue() {
        QFETCH(bool, file);
        QFETCH(bool, offer);
        QFETCH(qint64, ageSecs);
        tv::test::DemoData demo;
        QTemporaryDir folder;
        if (file) {
            BackupSettings s;
            s.offer = offer;
            s.folder = folder.path();
            s.last = kNow.addSecs(-ageSecs);
            s.write(demo.workDir());
        }
        const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
        QVERIFY(!BackupOffer(demo.workDir()).offerOnClose(kNow));
        QTest::qWait(200);
        QVERIFY(!box->seen);
        QVERIFY(copiesIn(folder.path()).isEmpty());
    }

    void declinedOfferWritesNothing() {
        tv::test::DemoData demo;
        QTemporaryDir folder;
        BackupSettings s;
        s.offer = true;
        s.folder = folder.path();
        // The last date is left unset and the box still appears, so a settings file with no
        // recorded copy counts as due.
        s.write(demo.workDir());
        const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Escape);
        QVERIFY(!BackupOffer(demo.workDir()).offerOnClose(kNow));
        QVERIFY(box->seen);
        QVERIFY(copiesIn(folder.path()).isEmpty());
        QVERIFY(!BackupSettings::read(demo.workDir()).last.isValid());
    }

    // A copy the tool cannot write is told and leaves no file and no date.
    void failedCopyIsToldAndNotRecorded() {
        tv::test::DemoData demo;
        QTemporaryDir folder;
        BackupSettings s;
        s.offer = true;
        s.folder = folder.path();
        s.write(demo.workDir());
        QVERIFY(QFile::remove(demo.workDir() + "/dados/banco.db")); // nothing to copy
        QList<tv::test::ModalWatch> watches;
        // The first watch answers the offer and, before pressing Return, arms a second watch,
        // since the error box opens while this answer is still being handled and blocks in turn.
        watches << tv::test::whenModal([&](QWidget* modal) {
            watches << tv::test::answerNextModal(Qt::Key_Return);
            tv::test::pressKey(modal, Qt::Key_Return);
        });
        QVERIFY(!BackupOffer(demo.workDir()).offerOnClose(kNow));
        // A second watch shows that an error box did follow the accepted offer.
        QCOMPARE(watches.size(), 2);
        QVERIFY(watches[1]->seen);
        QVERIFY2(watches[1]->text.startsWith("A cópia de segurança falhou: "), qPrintable(watches[1]->text));
        QVERIFY(copiesIn(folder.path()).isEmpty());
        QVERIFY(!BackupSettings::read(demo.workDir()).last.isValid());
    }
};

QTEST_MAIN(TestBackupOffer)
#include "test_backupoffer.moc"
