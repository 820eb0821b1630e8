#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using tv::test::AdminRun;
using tv::test::runAdmin;
using tv::test::SqliteFile;
using Environment = QHash<QString, QString>;

namespace {

QString describe(const AdminRun& run) {
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err);
}

// A working directory in local mode with an empty main database.
bool makeLocalWorkDir(const QString& dir, QString& why) {
    for (const QStringList& args :
         {QStringList{"settings", dir, "--local", dir + "/dados"}, QStringList{"create", dir}}) {
        const AdminRun run = runAdmin(args);
        if (run.exitCode != 0) {
            why = args.join(' ') + ": " + describe(run);
            return false;
        }
    }
    return true;
}

} // namespace

// The command line: usage errors, passwords, and what exists is never overwritten unasked.
class TestAdminCommands : public QObject {
    Q_OBJECT

private slots:
    void helpPrintsUsage();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void refusesPasswordsOnTheCommandLine_data();
    void refusesPasswordsOnTheCommandLine();
    void writesLocalSettings_data();
    void writesLocalSettings();
    void keepsTheDataDirectoryRelativeOnlyInside_data();
    void keepsTheDataDirectoryRelativeOnlyInside();
    void writesServerSettingsWithThePasswordFromTheEnvironment();
    void needsAPasswordForServerSettings();
    void keepsExistingFilesUnlessForced_data();
    void keepsExistingFilesUnlessForced();
    void addsUsersWithTheirAccesses();
    void refusesUsersThatClash_data();
    void refusesUsersThatClash();
};

void TestAdminCommands::helpPrintsUsage() {
    const AdminRun run = runAdmin({"help"});
    QCOMPARE(run.exitCode, 0);
    for (const char* command :
         {"settings", "create", "import-banks", "import-cities", "generate", "user", "demo"})
        QVERIFY2(run.out.contains(command), command);
}

void TestAdminCommands::refusesBadArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // "DIR" stands for a fresh temporary directory; nothing may appear in it.
    QTest::newRow("no command") << QStringList{} << 2 << "no command given";
    QTest::newRow("unknown command") << QStringList{"frobnicate", "DIR"} << 2 << "unknown command";
    QTest::newRow("settings without mode")
        << QStringList{"settings", "DIR"} << 2 << "--local DATADIR or --server";
    QTest::newRow("settings with both modes")
        << QStringList{"settings", "DIR", "--local", "x", "--server", "h"} << 2 << "either --local";
    QTest::newRow("settings local with a port")
        << QStringList{"settings", "DIR", "--local", "x", "--port", "5432"} << 2
        << "--port applies to --server";
    QTest::newRow("settings server without port")
        << QStringList{"settings", "DIR", "--server", "127.0.0.1", "--user", "u", "--database", "d"} << 2
        << "--port is required";
    QTest::newRow("settings port out of range")
        << QStringList{"settings", "DIR",    "--server", "h",          "--port",
                       "70000",    "--user", "u",        "--database", "d"}
        << 2 << "--port must be a whole number from 1 to 65535";
    QTest::newRow("settings database name")
        << QStringList{"settings", "DIR",    "--server", "h",          "--port",
                       "5432",     "--user", "u",        "--database", "x;drop"}
        << 1 << "is not allowed";
    QTest::newRow("settings unknown option")
        << QStringList{"settings", "DIR", "--local", "x", "--colour", "red"} << 2
        << "unknown option --colour";
    QTest::newRow("option given twice")
        << QStringList{"settings", "DIR", "--local", "x", "--local", "y"} << 2 << "--local is given twice";
    QTest::newRow("option without value")
        << QStringList{"settings", "DIR", "--local"} << 2 << "--local needs a value";
    QTest::newRow("flag with value") << QStringList{"settings", "DIR", "--local", "x", "--force=yes"} << 2
                                     << "--force takes no value";
    QTest::newRow("create without DIR") << QStringList{"create"} << 2 << "missing DIR";
    QTest::newRow("create with extra argument")
        << QStringList{"create", "DIR", "more"} << 2 << "unexpected argument";
    QTest::newRow("create without settings")
        << QStringList{"create", "DIR"} << 1 << "dblocal.db does not exist";
    QTest::newRow("import without file") << QStringList{"import-banks", "DIR"} << 2 << "missing FILE.csv";
    QTest::newRow("import of a missing file")
        << QStringList{"import-cities", "DIR", "DIR/none.csv"} << 1 << "none.csv does not exist";
    QTest::newRow("generate without counts") << QStringList{"generate", "DIR"} << 2 << "--cheques N";
    QTest::newRow("generate count not a number")
        << QStringList{"generate", "DIR", "--cheques", "many"} << 2 << "--cheques must be a whole number";
    QTest::newRow("generate negative count")
        << QStringList{"generate", "DIR", "--clients=-5"} << 2 << "--clients must be a whole number";
    QTest::newRow("user without code")
        << QStringList{"user", "DIR", "--name", "N", "--login", "L"} << 2 << "--code is required";
    QTest::newRow("user with bad access")
        << QStringList{"user", "DIR", "--code", "5", "--name", "N", "--login", "L", "--access", "180,x"} << 2
        << "--access takes access codes";
    QTest::newRow("demo with both password switches")
        << QStringList{"demo", "DIR", "--passwords", "--no-passwords", "--data-dir", "x"} << 2 << "not both";
    QTest::newRow("demo with a folder without the files")
        << QStringList{"demo", "DIR", "--data-dir", "DIR"} << 1 << "bancos.csv does not exist";
}

void TestAdminCommands::refusesBadArguments() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    args.replaceInStrings("DIR", dir.path());
    const AdminRun run = runAdmin(args);
    QVERIFY(run.finished);
    QVERIFY2(run.exitCode == exitCode, qPrintable(describe(run)));
    QVERIFY2(run.err.contains(message), qPrintable(describe(run)));
    QVERIFY2(run.out.isEmpty(), qPrintable(describe(run)));
    QVERIFY2(QDir(dir.path()).isEmpty(), "a refused command left files behind");
}

void TestAdminCommands::refusesPasswordsOnTheCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    const QStringList server{"settings", "DIR",    "--server", "127.0.0.1",  "--port",
                             "5432",     "--user", "u",        "--database", "d"};
    QTest::newRow("--password value") << server + QStringList{"--password", "s3cret"};
    QTest::newRow("--password=value") << server + QStringList{"--password=s3cret"};
    QTest::newRow("--pw") << server + QStringList{"--pw", "s3cret"};
    QTest::newRow("--db-password") << server + QStringList{"--db-password=s3cret"};
    QTest::newRow("--senha on user") << QStringList{"user", "DIR",     "--code", "4",       "--name",
                                                    "X",    "--login", "X",      "--senha", "s3cret"};
    QTest::newRow("--passwd on demo") << QStringList{"demo", "DIR", "--data-dir", "x", "--passwd", "s3cret"};
}

void TestAdminCommands::refusesPasswordsOnTheCommandLine() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    args.replaceInStrings("DIR", dir.path());
    const AdminRun run =
        runAdmin(args, {{"TARVOLIN_DB_PASSWORD", "fromenv"}, {"TARVOLIN_USER_PASSWORD", "fromenv"}});
    QVERIFY2(run.exitCode == 2, qPrintable(describe(run)));
    QVERIFY2(run.err.contains("never taken on the command line"), qPrintable(describe(run)));
    QVERIFY(!run.err.contains("s3cret"));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestAdminCommands::writesLocalSettings_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("askPasswords");
    QTest::newRow("defaults") << QStringList{} << false << true;
    QTest::newRow("preview, no passwords") << QStringList{"--preview", "--no-passwords"} << true << false;
}

void TestAdminCommands::writesLocalSettings() {
    QFETCH(QStringList, options);
    QFETCH(bool, preview);
    QFETCH(bool, askPasswords);
    QTemporaryDir dir;
    const QString dataDir = dir.filePath("dados");
    const AdminRun run = runAdmin(QStringList{"settings", dir.path(), "--local", dataDir} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));

    SqliteFile settings(dir.filePath("dblocal.db"));
    QCOMPARE(settings.value("SELECT COUNT(*) FROM path").toInt(), 1);
    const QVariantList path = settings.rows("SELECT local, dados, preview, pw, ipserver FROM path").first();
    QCOMPARE(path.at(0).toInt(), 1);
    QCOMPARE(path.at(1).toString(), QString("dados")); // inside the working directory: relative
    QCOMPARE(path.at(2).toInt(), preview ? 1 : 0);
    QVERIFY(path.at(3).isNull());
    QVERIFY(path.at(4).isNull());
    const auto configs = settings.rows("SELECT programa, senha FROM configs");
    QCOMPARE(configs.size(), 1);
    QCOMPARE(configs.first().at(0).toString(), QString("CHEQUES"));
    QCOMPARE(configs.first().at(1).toInt(), askPasswords ? 1 : 0);
    // The settings only name the data directory; `create` makes it.
    QVERIFY(!QFile::exists(dataDir));
}

void TestAdminCommands::keepsTheDataDirectoryRelativeOnlyInside_data() {
    QTest::addColumn<QString>("dataDir"); // W: the working directory, T: the folder around it
    QTest::addColumn<QString>("stored");  // T as above
    QTest::addColumn<QString>("mainFile");
    QTest::newRow("inside") << "W/dados"
                            << "dados"
                            << "W/dados/banco.db";
    QTest::newRow("deeper inside") << "W/base/loja 1"
                                   << "base/loja 1"
                                   << "W/base/loja 1/banco.db";
    QTest::newRow("the working directory itself") << "W"
                                                  << "."
                                                  << "W/banco.db";
    QTest::newRow("inside, through ..") << "W/x/../dados"
                                        << "dados"
                                        << "W/dados/banco.db";
    QTest::newRow("outside") << "T/compartilhado"
                             << "T/compartilhado"
                             << "T/compartilhado/banco.db";
    QTest::newRow("the parent") << "T"
                                << "T"
                                << "T/banco.db";
    QTest::newRow("a neighbour whose name starts alike") << "T/trabalho2/dados"
                                                         << "T/trabalho2/dados"
                                                         << "T/trabalho2/dados/banco.db";
}

void TestAdminCommands::keepsTheDataDirectoryRelativeOnlyInside() {
    QFETCH(QString, dataDir);
    QFETCH(QString, stored);
    QFETCH(QString, mainFile);
    QTemporaryDir temp;
    const QString work = temp.filePath("trabalho");
    const auto place = [&](QString s) {
        return s.startsWith('W') ? work + s.mid(1) : temp.path() + s.mid(1);
    };
    const AdminRun settings = runAdmin({"settings", work, "--local", place(dataDir)});
    QVERIFY2(settings.exitCode == 0, qPrintable(describe(settings)));
    QCOMPARE(SqliteFile(work + "/dblocal.db").value("SELECT dados FROM path").toString(),
             stored.startsWith('T') ? place(stored) : stored);
    // The tool reads the settings back as the program does and makes the file where they point.
    const AdminRun create = runAdmin({"create", work});
    QVERIFY2(create.exitCode == 0, qPrintable(describe(create)));
    QVERIFY2(QFile::exists(place(mainFile)), qPrintable(place(mainFile)));
}

void TestAdminCommands::writesServerSettingsWithThePasswordFromTheEnvironment() {
    QTemporaryDir dir;
    const AdminRun run = runAdmin({"settings", dir.path(), "--server", "db.loja.local", "--port", "5433",
                                   "--user", "caixa", "--database", "loja_1", "--doc-folder", "docs"},
                                  {{"TARVOLIN_DB_PASSWORD", "p'w \"x"}});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY(!run.out.contains("p'w"));
    SqliteFile settings(dir.filePath("dblocal.db"));
    const QVariantList p =
        settings
            .rows("SELECT local, ipserver, hostserver, portabanco, user, pw, banco, php_pasta "
                  "FROM path")
            .first();
    QCOMPARE(p.at(0).toInt(), 0);
    QVERIFY(p.at(1).isNull()); // a host name, not an address
    QCOMPARE(p.at(2).toString(), QString("db.loja.local"));
    QCOMPARE(p.at(3).toString(), QString("5433"));
    QCOMPARE(p.at(4).toString(), QString("caixa"));
    QCOMPARE(p.at(5).toString(), QString("p'w \"x"));
    QCOMPARE(p.at(6).toString(), QString("loja_1"));
    QCOMPARE(p.at(7).toString(), QString("docs"));

    QTemporaryDir byAddress;
    const AdminRun second = runAdmin({"settings", byAddress.path(), "--server", "10.0.0.7", "--host-name",
                                      "servidor", "--port", "5432", "--user", "u", "--database", "d"},
                                     {{"TARVOLIN_DB_PASSWORD", ""}});
    QVERIFY2(second.exitCode == 0, qPrintable(describe(second)));
    SqliteFile other(byAddress.filePath("dblocal.db"));
    QCOMPARE(other.rows("SELECT ipserver, hostserver FROM path").first(),
             (QVariantList{QString("10.0.0.7"), QString("servidor")}));
}

void TestAdminCommands::needsAPasswordForServerSettings() {
    QTemporaryDir dir;
    // No variable and no terminal to ask on.
    const AdminRun run = runAdmin({"settings", dir.path(), "--server", "127.0.0.1", "--port", "5432",
                                   "--user", "u", "--database", "d"});
    QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
    QVERIFY2(run.err.contains("TARVOLIN_DB_PASSWORD is not set"), qPrintable(describe(run)));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestAdminCommands::keepsExistingFilesUnlessForced_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("marker"); // a change that only survives when the file is kept
    QTest::addColumn<QString>("check");
    QTest::newRow("settings") << QStringList{"settings", "DIR", "--local", "DIR/dados"} << "dblocal.db"
                              << "UPDATE path SET descricao = 'KEEP'"
                              << "SELECT COUNT(*) FROM path WHERE descricao = 'KEEP'";
    QTest::newRow("create") << QStringList{"create", "DIR"} << "dados/banco.db"
                            << "INSERT INTO banco (codigo, banco) VALUES (999, 'KEEP')"
                            << "SELECT COUNT(*) FROM banco WHERE banco = 'KEEP'";
}

void TestAdminCommands::keepsExistingFilesUnlessForced() {
    QFETCH(QStringList, command);
    QFETCH(QString, file);
    QFETCH(QString, marker);
    QFETCH(QString, check);
    QTemporaryDir dir;
    QString why;
    QVERIFY2(makeLocalWorkDir(dir.path(), why), qPrintable(why));
    command.replaceInStrings("DIR", dir.path());
    QVERIFY(tv::test::execOnFile(dir.filePath(file), marker));

    const AdminRun refused = runAdmin(command);
    QVERIFY2(refused.exitCode == 1, qPrintable(describe(refused)));
    QVERIFY2(refused.err.contains("already exists (use --force"), qPrintable(describe(refused)));
    QCOMPARE(SqliteFile(dir.filePath(file)).value(check).toInt(), 1);

    const AdminRun forced = runAdmin(command + QStringList{"--force"});
    QVERIFY2(forced.exitCode == 0, qPrintable(describe(forced)));
    QCOMPARE(SqliteFile(dir.filePath(file)).value(check).toInt(), 0);
}

void TestAdminCommands::addsUsersWithTheirAccesses() {
    QTemporaryDir dir;
    QString why;
    QVERIFY2(makeLocalWorkDir(dir.path(), why), qPrintable(why));
    const AdminRun run = runAdmin({"user", dir.path(), "--code", "7", "--name", "Ana Souza", "--login", "ana",
                                   "--access", "180, 181,180"},
                                  {{"TARVOLIN_USER_PASSWORD", "segredo"}});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    {
        SqliteFile db(dir.filePath("dados/banco.db"));
        QCOMPARE(db.rows("SELECT codigo, nome, codenome, senha FROM funcion"),
                 (QList<QVariantList>{{7, "Ana Souza", "ANA", "SEGREDO"}}));
        QCOMPARE(db.rows("SELECT acesso FROM acessos WHERE codigo = 7 ORDER BY acesso"),
                 (QList<QVariantList>{{180}, {181}}));
        // The login statement of the program finds the user for each access code granted.
        const QString login =
            "select funcion.codigo,funcion.nome,acessos.acesso from funcion,acessos where "
            "acessos.codigo=funcion.codigo and acesso=? and funcion.codenome=? and funcion.senha=?";
        QCOMPARE(db.value(login, {181, "ANA", "SEGREDO"}).toInt(), 7);
        QVERIFY(db.value(login, {182, "ANA", "SEGREDO"}).isNull());
    }
    // Replacing the user replaces its rights too.
    const AdminRun replaced = runAdmin(
        {"user", dir.path(), "--code", "7", "--name", "Ana", "--login", "ANA2", "--access", "180", "--force"},
        {{"TARVOLIN_USER_PASSWORD", "x"}});
    QVERIFY2(replaced.exitCode == 0, qPrintable(describe(replaced)));
    SqliteFile db(dir.filePath("dados/banco.db"));
    QCOMPARE(db.rows("SELECT codigo, codenome FROM funcion"), (QList<QVariantList>{{7, "ANA2"}}));
    QCOMPARE(db.rows("SELECT acesso FROM acessos WHERE codigo = 7"), (QList<QVariantList>{{180}}));
}

void TestAdminCommands::refusesUsersThatClash_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Environment>("env");
    QTest::addColumn<QString>("message");
    const Environment password{{"TARVOLIN_USER_PASSWORD", "123"}};
    QTest::newRow("code in use") << QStringList{"--code", "1", "--name", "B", "--login", "B"} << password
                                 << "user 1 already exists (use --force";
    QTest::newRow("login of another user, even forced")
        << QStringList{"--code", "2", "--name", "B", "--login", "a", "--force"} << password
        << "belongs to user 1";
    QTest::newRow("login too long") << QStringList{"--code", "2", "--name", "B", "--login", QString(31, 'L')}
                                    << password << "longer than 30";
    QTest::newRow("no password and no terminal") << QStringList{"--code", "2", "--name", "B", "--login", "B"}
                                                 << Environment{} << "TARVOLIN_USER_PASSWORD is not set";
    QTest::newRow("empty password") << QStringList{"--code", "2", "--name", "B", "--login", "B"}
                                    << Environment{{"TARVOLIN_USER_PASSWORD", ""}} << "senha is empty";
}

void TestAdminCommands::refusesUsersThatClash() {
    QFETCH(QStringList, args);
    QFETCH(Environment, env);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString why;
    QVERIFY2(makeLocalWorkDir(dir.path(), why), qPrintable(why));
    const AdminRun first =
        runAdmin({"user", dir.path(), "--code", "1", "--name", "A", "--login", "A", "--access", "180"},
                 {{"TARVOLIN_USER_PASSWORD", "1"}});
    QVERIFY2(first.exitCode == 0, qPrintable(describe(first)));

    const AdminRun run = runAdmin(QStringList{"user", dir.path()} + args, env);
    QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
    QVERIFY2(run.err.contains(message), qPrintable(describe(run)));
    SqliteFile db(dir.filePath("dados/banco.db"));
    QCOMPARE(db.rows("SELECT codigo, codenome FROM funcion"), (QList<QVariantList>{{1, "A"}}));
    QCOMPARE(db.rows("SELECT codigo, acesso FROM acessos"), (QList<QVariantList>{{1, 180}}));
}

int runAdminCommandTests(int argc, char** argv) {
    TestAdminCommands t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_admincommands.moc"
