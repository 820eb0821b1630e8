// The program started as the shop starts it: the built tarvolin in a prepared working directory,
// as a process of its own, offscreen, with the watcher plugin noting its windows and answering its
// boxes. A start that cannot go on shows one message that says what is missing and where, and the
// program ends at once with a failure status; a good start and a refused login end as before.
#include "access/tarvolinapp.h"
#include "tests/common/backends.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::copyTree;
using tv::test::execOnSqliteFile;
using tv::test::setPath;

// A failed start ends well within this; a start that leaves its window open never ends.
constexpr int kQuickMs = 10000;
constexpr int kGiveUpMs = 30000;

// What the watcher saw in the started program: each window shown, each box answered (with its
// text), each window it closed.
struct Seen {
    QString event, className, title, text;
};

struct Outcome {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QList<Seen> seen;
    QString errorOutput;

    QList<Seen> boxes() const {
        QList<Seen> found;
        for (const Seen& s : seen)
            if (s.event == "box")
                found << s;
        return found;
    }
    bool showed(const QString& className) const {
        for (const Seen& s : seen)
            if (s.event == "shown" && s.className == className)
                return true;
        return false;
    }
    // What to print when a check fails.
    QString report() const {
        QStringList lines{QString("exit %1 (%2), %3 ms")
                              .arg(exitCode)
                              .arg(status == QProcess::NormalExit ? "normal" : "crash")
                              .arg(elapsedMs)};
        for (const Seen& s : seen)
            lines << s.event + " " + s.className + " \"" + s.title + "\" " + s.text;
        lines << errorOutput.right(3000);
        return lines.join('\n');
    }
};

// The user the program runs as. Root writes files whatever their permissions say, so when the
// tests run as root the program runs as "nobody", for whom a read-only file is read-only.
struct ProgramUser {
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;

    static ProgramUser forThisRun() {
        ProgramUser user;
        if (geteuid() != 0)
            return user;
        const passwd* nobody = getpwnam("nobody");
        user.switchUser = true;
        user.uid = nobody ? nobody->pw_uid : 65534;
        user.gid = nobody ? nobody->pw_gid : 65534;
        return user;
    }

    // Hands a folder and everything in it to the program's user.
    void own(const QString& path) const {
        if (!switchUser)
            return;
        const auto give = [this](const QString& p) {
            if (::lchown(QFile::encodeName(p).constData(), uid, gid) != 0)
                throw std::runtime_error("cannot hand over " + p.toStdString());
        };
        give(path);
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            give(it.next());
    }
};

void setMode(const QString& path, mode_t mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        throw std::runtime_error("cannot chmod " + path.toStdString());
}

// A port of this machine on which nothing listens.
int closedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port");
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir suite_;
    QString program_, plugins_, sqliteTemplate_, pgTemplate_, pgName_, pgReadOnly_, pgError_;
    ProgramUser user_ = ProgramUser::forThisRun();

    // Starts the program in `workDir` and waits for it to end. `fileSizeLimit` (bytes, 0 for
    // none) is the largest file the program may write: every write past it fails as on a full
    // disk. `closeAfterMs` makes the watcher close a window left open that long.
    Outcome start(const QString& workDir, qint64 fileSizeLimit = 0, int closeAfterMs = 0) {
        const QString base = QFileInfo(workDir).path();
        const QString log = base + "/watcher.log", home = base + "/home", runtime = base + "/runtime";
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        setMode(runtime, 0700);
        QFile(log).open(QIODevice::WriteOnly);
        user_.own(home);
        user_.own(runtime);
        user_.own(log);

        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", plugins_);
        env.insert("QT_QPA_GENERIC_PLUGINS", "tarvolinboxwatcher");
        env.insert("TARVOLIN_WATCH_LOG", log);
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", runtime);
        if (closeAfterMs > 0)
            env.insert("TARVOLIN_WATCH_CLOSE_MS", QString::number(closeAfterMs));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
        process.setStandardInputFile(QProcess::nullDevice());
        const ProgramUser user = user_;
        process.setChildProcessModifier([user, fileSizeLimit] {
            if (fileSizeLimit > 0) {
                // Past the limit a write fails with EFBIG instead of killing the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(125);
            }
            if (user.switchUser &&
                (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
                _exit(126);
        });

        Outcome out;
        QElapsedTimer clock;
        clock.start();
        process.start(program_, {});
        if (!process.waitForStarted())
            throw std::runtime_error("the program did not start");
        out.finished = process.waitForFinished(kGiveUpMs);
        out.elapsedMs = clock.elapsed();
        if (!out.finished) {
            process.kill();
            process.waitForFinished();
        }
        out.status = process.exitStatus();
        out.exitCode = process.exitCode();
        out.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());

        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("no watcher log");
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.isEmpty())
                out.seen << Seen{o["event"].toString(), o["class"].toString(), o["title"].toString(),
                                 o["text"].toString()};
        }
        return out;
    }

    // A fresh working directory in `tmp` on a backend, as the admin tool made it; false, with the
    // reason, when it cannot be made (no test server: the test fails, it is never skipped).
    bool makeWorkDir(Backend backend, const QTemporaryDir& tmp, QString* work, QString* why) {
        *work = QFileInfo(tmp.path()).canonicalFilePath() + "/trabalho";
        try {
            if (backend == Backend::Server) {
                if (!pgError_.isEmpty())
                    throw std::runtime_error(pgError_.toStdString());
                copyTree(pgTemplate_, *work);
            } else {
                copyTree(sqliteTemplate_, *work);
                setPath(*work, {{"dados", *work + "/dados"}});
            }
            setMode(tmp.path(), 0755);
        } catch (const std::exception& e) {
            *why = QString::fromUtf8(e.what());
            return false;
        }
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(suite_.isValid());
        setMode(suite_.path(), 0755);
        // The program and the watcher where the program's user can reach them, wherever the
        // build tree lies.
        program_ = suite_.filePath("bin/tarvolin");
        plugins_ = suite_.filePath("plugins");
        QVERIFY(QDir().mkpath(suite_.filePath("bin")));
        QVERIFY(QDir().mkpath(plugins_ + "/generic"));
        QVERIFY(QFile::copy(tv::test::builtProgram("tarvolin"), program_));
        const QString watcher =
            QStringLiteral(TARVOLIN_WATCHER_PLUGINS) + "/generic/libtarvolin_boxwatcher.so";
        QVERIFY2(QFileInfo::exists(watcher), qPrintable(watcher));
        QVERIFY(QFile::copy(watcher, plugins_ + "/generic/libtarvolin_boxwatcher.so"));

        sqliteTemplate_ = suite_.filePath("sqlite");
        tv::test::makeDemo(sqliteTemplate_, false);

        // The server databases; a missing server fails the tests that need it, never skips them.
        try {
            pgTemplate_ = suite_.filePath("postgres");
            pgName_ = "tvstart_" + QString::number(QCoreApplication::applicationPid());
            pgReadOnly_ = pgName_ + "_ro";
            tv::test::makeServerDemo(pgTemplate_, pgName_, false);
            tv::test::pgAdminExec(QString("CREATE DATABASE %1 TEMPLATE %2").arg(pgReadOnly_, pgName_));
            tv::test::pgAdminExec(
                QString("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(pgReadOnly_));
        } catch (const std::exception& e) {
            pgError_ = QString::fromUtf8(e.what());
        }
    }

    void cleanupTestCase() {
        if (!pgError_.isEmpty())
            return;
        for (const QString& db : {pgReadOnly_, pgName_})
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
    }

    void failedStartSaysOneThingAndEnds_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("change");       // what is done to the working directory
        QTest::addColumn<QVariantMap>("settings"); // fields of the settings record
        QTest::addColumn<QStringList>("needles");  // what the message names
        QTest::addColumn<bool>("windowShows");     // the failure comes at the first activation
        // %W: the working directory; %H, %O: the test server's address and port; %D: its database;
        // %R: its read-only database; %P: a port on which nothing listens.
        QTest::newRow("settings database missing")
            << Backend::Local << "remove settings" << QVariantMap{} << QStringList{"%W/dblocal.db"} << false;
        QTest::newRow("settings table missing") << Backend::Local << "drop path" << QVariantMap{}
                                                << QStringList{"%W/dblocal.db", "path"} << false;
        QTest::newRow("settings table empty") << Backend::Local << "empty path" << QVariantMap{}
                                              << QStringList{"%W/dblocal.db", "\"path\"", "vazias"} << false;
        QTest::newRow("server port not a number")
            << Backend::Local << ""
            << QVariantMap{{"local", 0}, {"ipserver", "127.0.0.1"}, {"portabanco", "abc"}}
            << QStringList{"%W/dblocal.db", "porta", "'abc'"} << false;
        QTest::newRow("data folder missing") << Backend::Local << "" << QVariantMap{{"dados", "%W/naoexiste"}}
                                             << QStringList{"%W/naoexiste"} << false;
        QTest::newRow("main database file missing")
            << Backend::Local << "remove main database" << QVariantMap{} << QStringList{"%W/dados/banco.db"}
            << false;
        QTest::newRow("main database file read-only")
            << Backend::Local << "read-only main database" << QVariantMap{}
            << QStringList{"%W/dados/banco.db", "leitura"} << false;
        QTest::newRow("data folder read-only") << Backend::Local << "read-only data folder" << QVariantMap{}
                                               << QStringList{"%W/dados", "leitura"} << false;
        QTest::newRow("disk full") << Backend::Local << "disk full" << QVariantMap{}
                                   << QStringList{"%W/", "cheio"} << false;
        QTest::newRow("settings without the configs table")
            << Backend::Local << "drop configs" << QVariantMap{}
            << QStringList{"%W/dblocal.db", "\"configs\""} << true;
        QTest::newRow("main database without the cheque table")
            << Backend::Local << "drop cheque" << QVariantMap{}
            << QStringList{"%W/dados/banco.db", "\"cheque\""} << true;
        QTest::newRow("server down") << Backend::Server << "" << QVariantMap{{"portabanco", "%P"}}
                                     << QStringList{"\"%D\"", "%H:%P"} << false;
        QTest::newRow("database missing on the server")
            << Backend::Server << "" << QVariantMap{{"banco", "%D_naoexiste"}}
            << QStringList{"\"%D_naoexiste\"", "%H:%O"} << false;
        QTest::newRow("password refused by the server")
            << Backend::Server << "" << QVariantMap{{"pw", "senha-errada"}} << QStringList{"\"%D\"", "%H:%O"}
            << false;
        QTest::newRow("server database read-only") << Backend::Server << "" << QVariantMap{{"banco", "%R"}}
                                                   << QStringList{"\"%R\"", "%H:%O", "leitura"} << false;
    }
    void failedStartSaysOneThingAndEnds() {
        QFETCH(Backend, backend);
        QFETCH(QString, change);
        QFETCH(QVariantMap, settings);
        QFETCH(QStringList, needles);
        QFETCH(bool, windowShows);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        tv::test::PgServer pg;
        if (backend == Backend::Server)
            pg = tv::test::pgServer();
        const QString closed = QString::number(closedPort());
        const auto fill = [&](QString s) {
            return s.replace("%W", work)
                .replace("%H", pg.host)
                .replace("%O", QString::number(pg.port))
                .replace("%R", pgReadOnly_)
                .replace("%D", pgName_)
                .replace("%P", closed);
        };
        for (auto it = settings.begin(); it != settings.end(); ++it)
            if (it.value().typeId() == QMetaType::QString)
                it.value() = fill(it.value().toString());
        setPath(work, settings);

        qint64 fileSizeLimit = 0;
        if (change == "remove settings")
            QVERIFY(QFile::remove(work + "/dblocal.db"));
        else if (change == "drop path")
            execOnSqliteFile(work + "/dblocal.db", "DROP TABLE path");
        else if (change == "empty path")
            execOnSqliteFile(work + "/dblocal.db", "DELETE FROM path");
        else if (change == "remove main database")
            QVERIFY(QFile::remove(work + "/dados/banco.db"));
        else if (change == "drop configs")
            execOnSqliteFile(work + "/dblocal.db", "DROP TABLE configs");
        else if (change == "drop cheque")
            execOnSqliteFile(work + "/dados/banco.db", "DROP TABLE cheque");
        else if (change == "disk full") // no file may grow past the settings file
            fileSizeLimit = QFileInfo(work + "/dblocal.db").size();
        user_.own(work);
        if (change == "read-only main database") {
            setMode(work + "/dados/banco.db", 0444);
        } else if (change == "read-only data folder") {
            setMode(work + "/dados/banco.db", 0444);
            setMode(work + "/dados", 0555);
        }

        const Outcome out = start(work, fileSizeLimit);
        if (change == "read-only data folder")
            setMode(work + "/dados", 0755); // so that the folder can be removed after the test

        QVERIFY2(out.finished, qPrintable("the program did not end:\n" + out.report()));
        QVERIFY2(out.status == QProcess::NormalExit, qPrintable(out.report()));
        QVERIFY2(out.exitCode == kInicioFalhou, qPrintable(out.report()));
        QVERIFY2(out.elapsedMs < kQuickMs, qPrintable(out.report()));
        const QList<Seen> boxes = out.boxes();
        QVERIFY2(boxes.size() == 1, qPrintable("not exactly one message:\n" + out.report()));
        QCOMPARE(boxes[0].className, QString("Tfrmalerta")); // the system's own box
        for (const QString& needle : needles)
            QVERIFY2(boxes[0].text.contains(fill(needle)),
                     qPrintable("\"" + fill(needle) + "\" is not in:\n" + boxes[0].text));
        // The main window shows only when the data opened and its first activation failed.
        QCOMPARE(out.showed("Tfrmprinc"), windowShows);
    }

    void goodStartShowsTheListAndEndsWhenClosed_data() { addBackends(); }
    void goodStartShowsTheListAndEndsWhenClosed() {
        QFETCH(Backend, backend);
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(backend, tmp, &work, &why), qPrintable(why));
        user_.own(work);
        const Outcome out = start(work, 0, 1500);
        QVERIFY2(out.finished && out.status == QProcess::NormalExit && out.exitCode == 0,
                 qPrintable(out.report()));
        QVERIFY2(out.boxes().isEmpty(), qPrintable(out.report()));
        QVERIFY2(out.showed("Tfrmprinc"), qPrintable(out.report()));
        QVERIFY2(out.seen.last().event == "closed", qPrintable(out.report()));
    }

    // A refused login is not a failed start: its own message, then the program ends as before.
    void refusedLoginEndsTheProgramAsBefore() {
        QTemporaryDir tmp;
        QString work, why;
        QVERIFY2(makeWorkDir(Backend::Local, tmp, &work, &why), qPrintable(why));
        execOnSqliteFile(work + "/dblocal.db", "DELETE FROM configs"); // passwords are asked
        user_.own(work);
        const Outcome out = start(work);
        QVERIFY2(out.finished && out.status == QProcess::NormalExit && out.exitCode == 0,
                 qPrintable(out.report()));
        const QList<Seen> boxes = out.boxes();
        QVERIFY2(boxes.size() == 2, qPrintable(out.report()));
        QCOMPARE(boxes[0].title, QString("Segurança"));
        QCOMPARE(boxes[1].text, QString("Usuário não autorizado a realizar a operação !"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)

#include "test_startup.moc"
