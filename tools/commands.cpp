/*
 * Each admin command is a function that parses its own arguments, reads the working directory's
 * settings to locate the main database through MainDatabase, and then drives one helper:
 * ReferenceImporter for lists, DataGenerator, UserAccounts, sqlitecopy or ServerDump, or the
 * schema upgrade. Commands that write read and check their input files before touching any
 * database, so a bad file changes nothing. Output goes to stdout through one shared stream, ending
 * with a summary line. Failures are thrown, as UsageError or AdminError here, for the caller to
 * report; each command returns 0 when it finishes.
 */
#include "tools/commands.h"

#include "schema/chequeidentity.h"
#include "schema/upgrade.h"
#include "tools/adminerror.h"
#include "tools/commandline.h"
#include "tools/confirmation.h"
#include "tools/csvreader.h"
#include "tools/datagenerator.h"
#include "tools/demodata.h"
#include "tools/maindatabase.h"
#include "tools/progress.h"
#include "tools/referenceimport.h"
#include "tools/secretinput.h"
#include "tools/serverdump.h"
#include "tools/sqlitecopy.h"
#include "tools/useraccounts.h"
#include "tools/workstationsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>
#include <optional>

namespace tv::admin {

namespace {

// The bank and city lists of the project's data/ folder, built into the program.
const QString shippedListsDir = QStringLiteral(":/listas");

// The lists an installed program ships under its own prefix (/usr/share/tarvolin beside
// /usr/bin), which the package updates; empty when the program runs from its build folder.
QString installedListsDir() {
    // Resolved against the executable's folder, not the working directory, so the lists are found
    // wherever the tool is called from; the folder counts only if both files exist.
    const QDir lists(QCoreApplication::applicationDirPath() + "/../share/tarvolin");
    if (lists.exists("bancos.csv") && lists.exists("cidades.csv"))
        return QDir::cleanPath(lists.absolutePath());
    return QString();
}

// Where the bank and city lists come from: --data-dir, TARVOLIN_DATA_DIR, the installed lists,
// else the lists built into this program.
QString listsDir(const CommandArguments& a) {
    // An explicit --data-dir goes through required, so a blank one is refused rather than falling
    // through; an unset or empty environment variable falls through to the next source.
    QString dataDir = a.has("data-dir") ? a.required("data-dir")
                                        : QProcessEnvironment::systemEnvironment().value("TARVOLIN_DATA_DIR");
    if (dataDir.isEmpty())
        dataDir = installedListsDir();
    if (dataDir.isEmpty())
        dataDir = shippedListsDir;
    return dataDir;
}

QTextStream& out() {
    // One stream for the whole process, made on first use; every message ends with Qt::endl, which
    // flushes it.
    static QTextStream stream(stdout);
    return stream;
}

QString absoluteDir(const QString& dir) {
    // Relative paths are resolved against the current directory and cleaned, so "work/../demo"
    // becomes the absolute path of "demo" in the current directory.
    return QDir::cleanPath(QDir::current().absoluteFilePath(dir));
}

QString existingFile(const QString& path) {
    // Checked up front so a missing list gives a one-line message naming the path; a folder with
    // that name is refused too.
    if (!QFileInfo(path).isFile())
        throw AdminError(QString("%1 does not exist or is not a file").arg(path));
    return path;
}

bool isIpAddress(const QString& host) {
    // Four dot-separated groups of one to three digits, with no check that each group is at most
    // 255; any text with a colon is also taken as an address.
    static const QRegularExpression ipv4("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$");
    return ipv4.match(host).hasMatch() || host.contains(':');
}

QString describe(const WorkstationSettings& s) {
    if (s.local)
        return "local mode, data in " + s.dataDir;
    // Shows the address when one was given, else the host name.
    return QString("server mode, database %1 on %2:%3 as %4")
        .arg(s.database, s.serverAddress.isEmpty() ? s.serverHost : s.serverAddress, s.port, s.user);
}

// The lists the tool imports: the file's name among the shipped lists, how it is read, and the
// words for messages.
struct ListKind {
    // file is looked up in the chosen lists folder; read turns the parsed CSV table into a
    // ReferenceList.
    const char* file;
    ReferenceList (*read)(const CsvTable&);
    const char* singular;
    const char* plural;
};
// The three kinds the tool imports; importReference and the create and demo commands each pick
// from these.
const ListKind kBanks{"bancos.csv", ReferenceList::banks, "bank", "banks"};
const ListKind kCities{"cidades.csv", ReferenceList::cities, "city", "cities"};
const ListKind kReturnReasons{"alineas.csv", ReferenceList::returnReasons, "return reason", "return reasons"};

// A list read and checked, before anything is written.
ReferenceList readList(const QString& path, const ListKind& kind) {
    // The whole file is read and converted in memory and nothing is written here, which lets
    // callers check every list before creating or changing anything.
    return kind.read(CsvTable::readFile(existingFile(path)));
}

// The return reasons built into this program: every database needs them for its returns.
ReferenceList shippedReturnReasons() {
    // Always taken from the built-in resource folder, whatever --data-dir says; only demo prefers
    // a file of its own in the lists folder.
    return readList(QDir(shippedListsDir).absoluteFilePath(kReturnReasons.file), kReturnReasons);
}

// Shared by the three import commands: it reads the whole file, refuses an empty one unless
// --allow-empty is given, then replaces the list in the database named by DIR's settings and
// prints the count.
void importReference(const QStringList& args, const ListKind& kind) {
    const CommandArguments a(args, {{"allow-empty", false}}, {"DIR", "FILE.csv"});
    const QString dir = absoluteDir(a.positional(0));
    const ReferenceList list = readList(a.positional(1), kind);
    // A file cut short by the program that exported it must not empty the list unnoticed.
    if (list.isEmpty() && !a.has("allow-empty"))
        throw AdminError(QString("%1 has no rows after its header; the %2 list is left as it is (use "
                                 "--allow-empty to empty it)")
                             .arg(a.positional(1), kind.singular));
    // The settings are read and the main database located only after the list has passed its
    // checks, so a bad file fails before any connection is made.
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    TerminalProgress bar(QString("Importing %1").arg(kind.plural));
    // The bar's reporter is attached before replace, which is the step that reports progress;
    // finish runs only after replace succeeds.
    ReferenceImporter importer(main.open());
    importer.setProgress(bar.report());
    const qint64 n = importer.replace(list);
    bar.finish();
    out() << QString("Imported %1 %2 into %3").arg(n).arg(kind.plural, main.description()) << Qt::endl;
}

// The server part of the settings: --server, --port, --user, --database and --host-name.
void readServerSettings(const CommandArguments& a, WorkstationSettings& s) {
    // Required, trimmed and non-empty; an address fills serverAddress and a name fills serverHost.
    const QString server = a.required("server");
    // An address goes where the program looks first; a name also locates the document server.
    if (isIpAddress(server))
        s.serverAddress = server;
    else
        s.serverHost = server;
    // Overrides serverHost only, so with an address as --server both fields end up filled.
    if (a.has("host-name"))
        s.serverHost = a.required("host-name");
    // The range 1 to 65535 is checked first; a missing --port gives the fallback 0, which the next
    // check refuses, so no settings are ever written with port 0.
    s.port = QString::number(a.number("port", 1, 65535, 0));
    if (!a.has("port"))
        throw UsageError("--port is required");
    s.user = a.required("user");
    s.database = a.required("database");
    // The name is checked before the password prompt, so a bad name fails without asking for a
    // password.
    requirePlainDatabaseName(s.database);
    // Read last, from TARVOLIN_DB_PASSWORD or a prompt, once every other server option has passed
    // its checks.
    s.password = readSecret("TARVOLIN_DB_PASSWORD", QString("Password of %1 on the server: ").arg(s.user));
}

ServerDump::Login serverLogin(const MainDatabase& main) {
    const WorkstationSettings& s = main.settings();
    // The port is kept as text in the settings and converted here; the host comes from
    // MainDatabase::serverHost rather than straight from the settings.
    return {main.serverHost(), s.port.trimmed().toInt(), s.user, s.password, s.database};
}

QString fileSize(const QString& file) {
    // Uses the C locale, one decimal and 1024-based units: 1536 bytes gives "1.5 KB".
    return QLocale::c().formattedDataSize(QFileInfo(file).size(), 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

int settingsCommand(const QStringList& args) {
    const CommandArguments a(args,
                             {{"local", true},
                              {"server", true},
                              {"port", true},
                              {"user", true},
                              {"database", true},
                              {"host-name", true},
                              {"doc-folder", true},
                              {"preview", false},
                              {"no-passwords", false},
                              {"force", false}},
                             {"DIR"});
    // Exactly one mode must be chosen: giving both or neither is refused with the same message.
    if (a.has("local") == a.has("server"))
        throw UsageError("give either --local DATADIR or --server HOST");
    WorkstationSettings s;
    s.local = a.has("local");
    s.preview = a.has("preview");
    s.askPasswords = !a.has("no-passwords");
    // Accepted in both modes and stored trimmed; when absent it is stored empty.
    s.documentFolder = a.value("doc-folder").trimmed();
    if (s.local) {
        // With a false condition, refuseUnless refuses any of these server-only options that was
        // given.
        a.refuseUnless(false, {"port", "user", "database", "host-name"}, "applies to --server only");
        // The data folder is made absolute against the current directory before it is stored.
        s.dataDir = absoluteDir(a.required("local"));
    } else {
        readServerSettings(a, s);
    }
    SettingsDatabase settings(absoluteDir(a.positional(0)));
    // The --force flag is passed on; write decides whether an existing settings file may be
    // replaced.
    settings.write(s, a.has("force"));
    out() << QString("Wrote %1 (%2, passwords %3)")
                 .arg(settings.filePath(), describe(s), s.askPasswords ? "asked" : "not asked")
          << Qt::endl;
    return 0;
}

int createCommand(const QStringList& args) {
    const CommandArguments a(args, {{"force", false}, {"lists", false}, {"data-dir", true}}, {"DIR"});
    // --data-dir without --lists is refused, since only the lists are read from it.
    a.refuseUnless(a.has("lists"), {"data-dir"}, "applies to --lists only");
    const QString dir = absoluteDir(a.positional(0));
    // The lists are read and checked before the database is made.
    const ReferenceList reasons = shippedReturnReasons();
    std::optional<ReferenceList> banks, cities;
    if (a.has("lists")) {
        const QString lists = listsDir(a);
        banks = readList(QDir(lists).absoluteFilePath(kBanks.file), kBanks);
        cities = readList(QDir(lists).absoluteFilePath(kCities.file), kCities);
    }
    // DIR must already hold its settings; create makes only the main database they name.
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    main.create(a.has("force"));
    ReferenceImporter importer(main.open());
    // The reasons are imported before the optional banks and cities.
    const qint64 reasonCount = importer.replace(reasons);
    // banks and cities are either both set or both empty, since --lists fills them together.
    if (banks && cities) {
        const qint64 bankCount = importer.replace(*banks);
        const qint64 cityCount = importer.replace(*cities);
        out() << QString("Created %1 with %2 banks, %3 cities and %4 return reasons")
                     .arg(main.description())
                     .arg(bankCount)
                     .arg(cityCount)
                     .arg(reasonCount)
              << Qt::endl;
    } else {
        out() << "Created " << main.description() << " with " << reasonCount << " return reasons" << Qt::endl;
    }
    return 0;
}

int importBanksCommand(const QStringList& args) {
    importReference(args, kBanks);
    return 0;
}

int importCitiesCommand(const QStringList& args) {
    importReference(args, kCities);
    return 0;
}

int importReturnReasonsCommand(const QStringList& args) {
    importReference(args, kReturnReasons);
    return 0;
}

int generateCommand(const QStringList& args) {
    const CommandArguments a(args, {{"cheques", true}, {"clients", true}, {"seed", true}}, {"DIR"});
    GenerateRequest request;
    // Both counts default to 0 when absent. The seed defaults to 1, so runs without --seed pass
    // the same seed; 0xFFFFFFFF is the largest value quint32 holds.
    request.cheques = a.number("cheques", 0, 100'000'000, 0);
    request.clients = a.number("clients", 0, 10'000'000, 0);
    request.seed = quint32(a.number("seed", 0, 0xFFFFFFFF, 1));
    // Checked after the ranges, so a bad number is reported before this missing-option message.
    if (!a.has("cheques") && !a.has("clients"))
        throw UsageError("give --cheques N and/or --clients M");
    const QString dir = absoluteDir(a.positional(0));
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    // Started before the database is opened, so the reported seconds include connecting as well as
    // generating.
    QElapsedTimer timer;
    timer.start();
    TerminalProgress bar("Generating");
    DataGenerator generator(main.open());
    generator.setProgress(bar.report());
    const GenerateSummary done = generator.run(request);
    bar.finish();
    // The code range is shown only when clients were added.
    QString clients = QString("%1 clients").arg(done.clients);
    if (done.clients > 0)
        clients += QString(" (codes %1 to %2)").arg(done.firstClientCode).arg(done.lastClientCode);
    // Elapsed milliseconds are printed as seconds with one decimal: 12345 ms prints as "12.3".
    out() << QString("Added %1 and %2 cheques to %3 in %4 s")
                 .arg(clients)
                 .arg(done.cheques)
                 .arg(main.description())
                 .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
          << Qt::endl;
    return 0;
}

int userCommand(const QStringList& args) {
    const CommandArguments a(
        args, {{"code", true}, {"name", true}, {"login", true}, {"access", true}, {"force", false}}, {"DIR"});
    UserAccount user;
    // The range 1 to 2147483647, the largest int, is checked first; a missing --code gives 0,
    // which is refused just below, so the cast never sees a value outside int.
    user.code = int(a.number("code", 1, 2147483647, 0));
    if (!a.has("code"))
        throw UsageError("--code is required");
    user.name = a.required("name");
    user.login = a.required("login");
    if (a.has("access"))
        for (const QString& part : a.value("access").split(',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int code = part.trimmed().toInt(&ok);
            if (!ok || code <= 0)
                throw UsageError(
                    QString("--access takes access codes separated by commas, not \"%1\"").arg(part));
            user.accesses << code;
        }
    const QString dir = absoluteDir(a.positional(0));
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    // Opened before the password prompt, so a wrong folder or an unreachable server fails without
    // asking for the password.
    Database& db = main.open();
    user.password = readSecret("TARVOLIN_USER_PASSWORD", QString("Password of %1: ").arg(user.login));
    // The --force flag is passed on to add; the summary prints the login upper-cased.
    UserAccounts(db).add(user, a.has("force"));
    out() << QString("User %1 (%2) added to %3").arg(user.code).arg(user.login.toUpper(), main.description())
          << Qt::endl;
    return 0;
}

int demoCommand(const QStringList& args) {
    const CommandArguments a(args,
                             {{"passwords", false},
                              {"no-passwords", false},
                              {"data-dir", true},
                              {"force", false},
                              {"server", true},
                              {"port", true},
                              {"user", true},
                              {"database", true},
                              {"host-name", true}},
                             {"DIR"});
    // The two flags contradict each other; with neither, passwords are asked, just as with
    // --passwords.
    if (a.has("passwords") && a.has("no-passwords"))
        throw UsageError("give --passwords or --no-passwords, not both");
    // Same source order as create --lists: --data-dir, TARVOLIN_DATA_DIR, the installed lists,
    // then the built-in ones.
    const QString dataDir = listsDir(a);
    // Everything is read and checked before anything is written.
    const QString banksFile = QDir(dataDir).absoluteFilePath(kBanks.file);
    const QString citiesFile = QDir(dataDir).absoluteFilePath(kCities.file);
    const ReferenceList banks = readList(banksFile, kBanks);
    const ReferenceList cities = readList(citiesFile, kCities);
    // A folder of lists without its own return reasons takes the shipped ones.
    const QString reasonsFile = QDir(dataDir).absoluteFilePath(kReturnReasons.file);
    const ReferenceList reasons =
        QFileInfo::exists(reasonsFile) ? readList(reasonsFile, kReturnReasons) : shippedReturnReasons();
    // Refused outright, with no --allow-empty here; when both lists are empty, the banks file is
    // named.
    if (banks.isEmpty() || cities.isEmpty())
        throw AdminError(QString("%1 has no rows after its header: a demo needs banks and cities")
                             .arg(banks.isEmpty() ? banksFile : citiesFile));

    const QString dir = absoluteDir(a.positional(0));
    const bool force = a.has("force");
    WorkstationSettings s;
    // Local unless --server was given; readServerSettings runs only in that case.
    s.local = !a.has("server");
    // The client documents of the demo are written here in both modes; the settings keep it
    // relative to the working directory.
    s.dataDir = QDir(dir).absoluteFilePath("dados");
    if (!s.local)
        readServerSettings(a, s);
    // Demo settings always turn preview on; passwords are asked unless --no-passwords is given.
    s.preview = true;
    s.askPasswords = !a.has("no-passwords");
    SettingsDatabase settings(dir);
    // Both existence checks come before any write, so without --force a demo never overwrites part
    // of an existing setup.
    if (settings.exists() && !force)
        throw AdminError(settings.filePath() + " already exists (use --force to replace it)");
    MainDatabase main(s, dir);
    if (main.exists() && !force)
        throw AdminError(main.description() + " already exists (use --force to replace it)");

    // The settings are written first, then the main database they name is created and filled with
    // the lists, the logo and the demo rows.
    settings.write(s, force);
    main.create(force);
    ReferenceImporter importer(main.open());
    const qint64 bankCount = importer.replace(banks);
    const qint64 cityCount = importer.replace(cities);
    const qint64 reasonCount = importer.replace(reasons);
    DemoData::writeLogo(dir);
    // DemoData gets today's date and writes its client documents under s.dataDir.
    const DemoData::Summary demo = DemoData(main.open(), QDate::currentDate()).seed(s.dataDir);

    // QString::arg fills the lowest remaining placeholder first, so the fifth call, with the
    // database name padded to 25 characters, fills %5 and the reason count fills %6; in server
    // mode the database name stands where the local file path would be.
    out() << "Demo working directory " << dir << ":\n"
          << "  dblocal.db                settings: " << describe(s) << ", passwords "
          << (s.askPasswords ? "asked" : "not asked") << "\n"
          << QString("  %5 %1 banks, %2 cities, %6 return reasons, %3 clients, %4 cheques, a company "
                     "record\n")
                 .arg(bankCount)
                 .arg(cityCount)
                 .arg(demo.clients)
                 .arg(demo.cheques)
                 .arg((s.local ? QString("dados/banco.db") : s.database).leftJustified(25))
                 .arg(reasonCount)
          << "  dados/dados/documentos/   documents of clients 1 and " << DemoData::alertClient << "\n"
          << "Users (demo passwords, for trying the program only):\n";
    // Each demo user is printed with its login padded to ten characters, its password and its
    // access codes joined by commas, or a note when it has none.
    for (const UserAccount& u : DemoData::users()) {
        QStringList rights;
        for (int access : u.accesses)
            rights << QString::number(access);
        out() << QString("  %1 / %2  code %3, %4\n")
                     .arg(u.login.leftJustified(10), u.password)
                     .arg(u.code)
                     .arg(rights.isEmpty() ? "no access codes" : "access codes " + rights.join(", "));
    }
    out() << QString("Client %1 is blocked and client %2 shows an alert. Start the program in %3")
                 .arg(DemoData::blockedClient)
                 .arg(DemoData::alertClient)
                 .arg(dir)
          << Qt::endl;
    return 0;
}

namespace {

// The cheques stored more than once, which keep the database from refusing a new copy; none once
// the unique indexes are made. Gives whether there were any.
bool reportDuplicates(Database& db, const QString& description) {
    // An empty list from schema::indexChequeIdentity means nothing is printed and the result is
    // false.
    const auto duplicates = schema::indexChequeIdentity(db);
    if (duplicates.isEmpty())
        return false;
    out() << QString("%1 holds %2 cheque(s) entered more than once; every row is kept, and the database "
                     "refuses new copies only once these are resolved (delete or correct the copies, then "
                     "run duplicates or start the program again):")
                 .arg(description)
                 .arg(duplicates.size())
          << Qt::endl;
    // Each line from schema::describeDuplicates is printed as it comes.
    for (const QString& line : schema::describeDuplicates(duplicates))
        out() << line << Qt::endl;
    return true;
}

} // namespace

int upgradeCommand(const QStringList& args) {
    const CommandArguments a(args, {}, {"DIR"});
    const QString dir = absoluteDir(a.positional(0));
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    // The upgrade runs first, so the return reason table exists before fillIfEmpty looks at it;
    // done holds the schema version before and after.
    const schema::SchemaUpgrade done = schema::upgradeSchema(main.open());
    // A database that has just got its table of return reasons gets the shipped ones.
    const qint64 reasons = ReferenceImporter(main.open()).fillIfEmpty(shippedReturnReasons());
    // fillIfEmpty returns the number of rows it wrote; nothing is printed when it wrote none.
    if (reasons > 0)
        out() << QString("Imported %1 return reasons into %2").arg(reasons).arg(main.description())
              << Qt::endl;
    // The result is not used: duplicates are reported but do not fail the upgrade.
    reportDuplicates(main.open(), main.description());
    // Equal versions mean the schema was already current.
    if (done.from == done.to)
        out()
            << QString("%1 is at schema version %2: nothing to upgrade").arg(main.description()).arg(done.to)
            << Qt::endl;
    else
        out() << QString("Upgraded %1 from schema version %2 to %3")
                     .arg(main.description())
                     .arg(done.from)
                     .arg(done.to)
              << Qt::endl;
    return 0;
}

int discardCommand(const QStringList& args) {
    const CommandArguments a(args, {}, {"DIR"});
    const QString dir = absoluteDir(a.positional(0));
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    // discardUnused decides whether the database may be dropped; when it throws, the message below
    // is never printed.
    main.discardUnused();
    out() << "Dropped " << main.description() << Qt::endl;
    return 0;
}

int backupCommand(const QStringList& args) {
    const CommandArguments a(args, {{"force", false}}, {"DIR", "FILE"});
    const QString dir = absoluteDir(a.positional(0));
    const QString target = absoluteDir(a.positional(1));
    // --force only allows replacing an existing target; a missing parent folder is refused even
    // with it.
    if (QFileInfo::exists(target) && !a.has("force"))
        throw AdminError(target + " already exists (use --force to replace it)");
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        throw AdminError("the folder of " + target + " does not exist");
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    TerminalProgress bar("Backing up");
    // Local mode copies the SQLite file directly. Server mode opens a maintenance connection, held
    // in `maintenance` until the block ends, and the dump uses it.
    if (main.settings().local) {
        sqlitecopy::backup(main.localFile(), target, bar.report());
    } else {
        const auto maintenance = main.openMaintenance();
        ServerDump(serverLogin(main), *maintenance).backup(main.open(), target, bar.report());
    }
    bar.finish();
    // The size is read from the finished file.
    out() << QString("Backed up %1 into %2 (%3)").arg(main.description(), target, fileSize(target))
          << Qt::endl;
    return 0;
}

int restoreCommand(const QStringList& args) {
    const CommandArguments a(args, {{"yes", false}, {"wait", true}}, {"DIR", "FILE"});
    const QString dir = absoluteDir(a.positional(0));
    const QString file = absoluteDir(a.positional(1));
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    // Both stay null in local mode. In server mode they are made before the question and reused,
    // so the dump that checked the file is the one that restores it.
    std::unique_ptr<Database> maintenance;
    std::unique_ptr<ServerDump> dump;
    // The file is checked before the question: a file that cannot be restored is refused at once.
    if (main.settings().local) {
        sqlitecopy::check(file);
    } else {
        maintenance = main.openMaintenance();
        dump = std::make_unique<ServerDump>(serverLogin(main), *maintenance);
        dump->check(file);
    }
    // --yes skips the question; a declined confirmation throws, so nothing has been changed.
    if (!a.has("yes") &&
        !confirm(QString("Replace %1 with the backup %2? Everything written to it since that backup is lost, "
                         "and the workstations using it should be closed first.")
                     .arg(main.description(), file),
                 "--yes"))
        throw AdminError("nothing was restored");
    TerminalProgress bar("Restoring");
    if (main.settings().local) {
        // The data folder is made first so the restored file has a folder to go into.
        main.makeDataDirectory();
        sqlitecopy::restore(file, main.localFile(), bar.report(),
                            int(a.number("wait", 1, 3600, sqlitecopy::defaultWaitSecs)));
    } else {
        dump->restore(file, bar.report());
    }
    bar.finish();
    out() << QString("Restored %1 from %2").arg(main.description(), file) << Qt::endl;
    return 0;
}

int duplicatesCommand(const QStringList& args) {
    const CommandArguments a(args, {}, {"DIR"});
    const QString dir = absoluteDir(a.positional(0));
    MainDatabase main(SettingsDatabase(dir).read(), dir);
    Database& db = main.open();
    // The schema is upgraded first, as the upgrade command does, so the check runs on this
    // version's tables.
    schema::upgradeSchema(db);
    // reportDuplicates prints the list itself; only its false result needs the message below.
    if (!reportDuplicates(db, main.description()))
        out() << QString("%1 holds no cheque entered twice: it refuses new copies").arg(main.description())
              << Qt::endl;
    return 0;
}

// The help text, describing each command above with its options, defaults and exit statuses.
QString usageText() {
    return QStringLiteral(
        R"(Usage: tarvolin-admin COMMAND DIR [options]

Creates and fills the databases that Tarvolin works on. DIR is a working directory: the
program is started in it, and its settings database dblocal.db says where the main database is.

Commands:
  settings DIR --local DATADIR [--preview] [--no-passwords] [--force]
  settings DIR --server HOST --port PORT --user USER --database NAME
               [--host-name NAME] [--doc-folder FOLDER] [--preview] [--no-passwords] [--force]
      Writes DIR/dblocal.db: the main database is DATADIR/banco.db, or the database NAME on a
      PostgreSQL server (HOST is an address or a host name; --host-name names the machine of the
      document server when HOST is an address). A DATADIR inside DIR is kept relative to DIR, so
      a copied or moved working directory uses its own copy; one outside stays absolute.
      --no-passwords lets the program start without a login. The server password is read from
      TARVOLIN_DB_PASSWORD or asked for.
  create DIR [--force] [--lists [--data-dir PATH]]
      Creates the main database that DIR's settings name, with all its tables and indexes and
      the return reasons built into this program. --lists also fills its bank and city lists,
      from the same place as demo takes them.
  upgrade DIR
      Brings the main database that DIR's settings name to this version's schema, keeping every
      row (the program does it too when it starts). A failed step changes nothing. An empty
      table of return reasons gets the ones built into this program.
  discard DIR
      Drops the main database that DIR's settings name, as create made it: one that holds a
      cheque, a client or a user is refused (a first start given up removes what it made).
  duplicates DIR
      Lists the cheques that the main database holds more than once (the same bank, agency,
      account and number, or the same CMC-7 line). Such a database keeps every row and refuses
      new copies only once they are resolved: then this command, an upgrade or the program's
      start makes the indexes that refuse them.
  import-banks DIR FILE.csv [--allow-empty]      (columns codigo,banco,pagina)
  import-cities DIR FILE.csv [--allow-empty]     (columns id,uf,cidade)
  import-alineas DIR FILE.csv [--allow-empty]    (columns codigo,descricao,reapresenta)
      Replace the bank list, the city list or the Central Bank's return reasons (reapresenta S
      or N: whether a returned cheque may be presented again) with the rows of the file, which is UTF-8 or, when
      it is not valid UTF-8, Windows-1252 (a spreadsheet's export). Every row is checked first
      (codes once each, no control characters, texts that fit); a bad file changes nothing. A
      file with only its header row is refused unless --allow-empty is given, which empties the
      list.
  generate DIR [--cheques N] [--clients M] [--seed S]
      Adds M random clients and N random cheques charged to the clients (for benchmarks).
  user DIR --code C --name NAME --login LOGIN [--access 180,181] [--force]
      Adds a user with access codes (180: enter the program, 181: delete cheques, 182: record
      a cheque's return, redemption or write-off). The password
      is read from TARVOLIN_USER_PASSWORD or asked for; login and password are kept upper-case.
  demo DIR [--passwords | --no-passwords] [--data-dir PATH] [--force]
           [--server HOST --port PORT --user USER --database NAME [--host-name NAME]]
      Makes DIR a ready working directory with demo data, in local mode or, with --server, on a
      PostgreSQL server (password as for settings). The banks and cities are PATH/bancos.csv
      and PATH/cidades.csv (or TARVOLIN_DATA_DIR's), else the lists installed with this program
      (share/tarvolin beside its bin folder), else the lists built into it.
  backup DIR FILE [--force]
      Writes a copy of the main database that DIR's settings name into FILE, while workstations
      go on using it: every change saved before the backup starts is in it. Local mode: a SQLite
      file, checked with integrity_check; server mode: pg_dump's custom format (the PostgreSQL
      client programs of the server's version, from Debian's postgresql-client).
  restore DIR FILE [--yes] [--wait SECONDS]
      Puts a backup made by the backup command in place of the main database that DIR's settings
      name, after asking for confirmation (--yes: without asking, for scripts). A file that is not
      such a backup, or that fails its check, is refused and nothing changes. The backup is
      written beside the database first and takes its place in one step: if the restore stops,
      the database is the old one. Close the workstations first: on a server their connections
      are ended. Local mode: while another connection is writing to the database the restore
      waits for it, up to SECONDS (60) without progress, then stops with the database as it was.
  help
      Shows this text.

generate, the imports, backup and restore draw a progress bar when the output is a terminal.
Nothing that exists is overwritten unless --force is given. Passwords are never taken on the
command line.
Exit status: 0 done, 1 failed, 2 wrong usage.
)");
}

} // namespace tv::admin
