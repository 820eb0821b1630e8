#include "platform/sqldialect.h"
#include "schema/tables.h"
#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using tv::test::AdminRun;
using tv::test::runAdmin;
using tv::test::SqliteFile;

namespace {

QString describe(const AdminRun& run) {
    return QString("exit %1\nstdout: %2\nstderr: %3").arg(run.exitCode).arg(run.out, run.err);
}

QString dataFile(const QString& name) {
    return QDir(tv::test::listsDir()).absoluteFilePath(name);
}

// The engine keeps a full-text table's contents in shadow tables of its own.
bool isWordIndexShadow(const QString& name) {
    for (const auto& t : tv::schema::mainTables())
        if (!t.wordColumns.isEmpty())
            for (const char* shadow : {"_data", "_idx", "_content", "_docsize", "_config"})
                if (name == tv::wordIndexName(t.name) + shadow)
                    return true;
    return false;
}

QSet<QString> names(SqliteFile& db, const QString& type) {
    QSet<QString> found;
    for (const QVariantList& row :
         db.rows("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'", {type}))
        if (!isWordIndexShadow(row.first().toString()))
            found << row.first().toString();
    return found;
}

// The tables of the schema, and the word index of each table searched by words (a full-text table,
// whose own shadow tables `names` leaves out).
QSet<QString> expectedTables(const QList<tv::schema::TableDef>& tables) {
    QSet<QString> set;
    for (const auto& t : tables) {
        set << t.name;
        if (!t.wordColumns.isEmpty())
            set << tv::wordIndexName(t.name);
    }
    return set;
}

QSet<QString> expectedIndexes(const QList<tv::schema::TableDef>& tables) {
    QSet<QString> set;
    for (const auto& t : tables) {
        for (const auto& i : t.indexes)
            set << tv::schema::sqlIndexName(t, i);
        for (const auto& i : t.uniqueIndexes)
            set << tv::schema::sqlIndexName(t, i);
    }
    return set;
}

QDate storedDate(const QVariant& v) {
    return QDate::fromString(v.toString(), Qt::ISODate);
}

bool wholeCents(double value) {
    return std::fabs(value * 100 - std::round(value * 100)) < 1e-6;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Copies a directory with everything in it, as a backup or a move to another machine does.
bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A working directory in local mode with an empty main database.
bool makeEmptyWorkDir(const QString& dir, QString& why) {
    for (const QStringList& args :
         {QStringList{"settings", dir, "--local", QDir(dir).filePath("dados")}, QStringList{"create", dir}}) {
        const AdminRun run = runAdmin(args);
        if (run.exitCode != 0) {
            why = args.join(' ') + ": " + describe(run);
            return false;
        }
    }
    return true;
}

// The rows of a table in a fixed order, to see that a refused import changed nothing.
QList<QVariantList> tableRows(const QString& mainFile, const QString& table) {
    return SqliteFile(mainFile).rows(
        QString("SELECT * FROM %1 ORDER BY %2").arg(table, table == "cidades" ? "id" : "codigo"));
}

// Test files spell a NUL byte "<NUL>".
QByteArray withNul(QByteArray text) {
    return text.replace("<NUL>", QByteArray(1, '\0'));
}

// A field far larger than any list holds, as a broken export can produce.
QByteArray hugeField() {
    return QByteArray(20 * 1024 * 1024, 'X');
}

} // namespace

// What the tool writes: the demo directory, imported reference lists and generated data.
class TestAdminData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void demoMakesAWorkingDirectory();
    void demoHasTheUsersAndRights();
    void demoHasTheCasesToTry();
    void demoHoldsEachSituationAfterTheCounter();
    void demoPasswordSwitch_data();
    void demoPasswordSwitch();
    void demoTakesTheDataFolderFromTheEnvironment();
    void demoRefusesAnExistingDirectoryUnlessForced();
    void demoChecksTheListsBeforeWritingAnything_data();
    void demoChecksTheListsBeforeWritingAnything();
    void aCopiedWorkingDirectoryUsesItsOwnDatabase_data();
    void aCopiedWorkingDirectoryUsesItsOwnDatabase();
    void importReplacesRowsAndReadsQuotedFields();
    void importReadsUtf8AndWindows1252_data();
    void importReadsUtf8AndWindows1252();
    void importEmptiesAListOnlyWhenAsked_data();
    void importEmptiesAListOnlyWhenAsked();
    void importRejectsABadFileAndKeepsTheRows_data();
    void importRejectsABadFileAndKeepsTheRows();
    void generatesConsistentData();
    void generatesTheSameDataForTheSameSeed();
    void generatesAfterExistingData();

private:
    QTemporaryDir demo_;
};

void TestAdminData::initTestCase() {
    // No list folder given: the demo imports the lists built into the tool.
    const AdminRun run = runAdmin({"demo", demo_.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(run.out.contains("SUPERVISOR") && run.out.contains("dblocal.db"), qPrintable(run.out));
}

void TestAdminData::demoMakesAWorkingDirectory() {
    SqliteFile settings(demo_.filePath("dblocal.db"));
    QCOMPARE(names(settings, "table"), expectedTables(tv::schema::settingsTables()));
    const QVariantList path = settings.rows("SELECT local, dados FROM path").first();
    QCOMPARE(path.at(0).toInt(), 1);
    QCOMPARE(path.at(1).toString(), QString("dados")); // relative: a copy of the directory uses its own

    SqliteFile main(demo_.filePath("dados/banco.db"));
    QCOMPARE(names(main, "table"), expectedTables(tv::schema::mainTables()));
    QCOMPARE(names(main, "index"), expectedIndexes(tv::schema::mainTables()));
    for (const char* index :
         {"cheque_vencimento", "cheque_data", "cheque_nome", "cheque_documento", "cheque_cnpj", "cheque_ie",
          "cliente_cnpj", "cliente_ie", "cliente_nome", "banco_banco", "cidades_cidade", "cidades_id"})
        QVERIFY2(names(main, "index").contains(index), index);

    QCOMPARE(main.value("SELECT COUNT(*) FROM banco").toLongLong(),
             tv::test::csvDataLines(dataFile("bancos.csv")));
    QCOMPARE(main.value("SELECT COUNT(*) FROM cidades").toLongLong(),
             tv::test::csvDataLines(dataFile("cidades.csv")));
    // Cities carry their state code and number, taken from the IBGE code.
    QCOMPARE(
        main.value("SELECT COUNT(*) FROM cidades WHERE codigouf <> substr(id, 1, 2) OR codigo <> CAST(id AS "
                   "INTEGER) OR length(id) <> 7")
            .toInt(),
        0);
    QCOMPARE(main.rows("SELECT banco, pagina FROM banco WHERE codigo = 1").first().at(0).toString(),
             QString("BANCO DO BRASIL S.A."));
    // The Central Bank's return reasons, and the ones after which a cheque may not be presented
    // again: those that its reason 49 (a null remittance) names, and 49 itself.
    QCOMPARE(main.value("SELECT COUNT(*) FROM alinea").toLongLong(),
             tv::test::csvDataLines(dataFile("alineas.csv")));
    QList<int> notAgain;
    for (const QVariantList& r : main.rows("SELECT codigo FROM alinea WHERE reapresenta = 0 ORDER BY codigo"))
        notAgain << r.first().toInt();
    QCOMPARE(notAgain, (QList<int>{12, 13, 14, 20, 25, 28, 30, 35, 43, 44, 49}));
    QCOMPARE(main.value("SELECT descricao FROM alinea WHERE codigo = 11").toString(),
             QString("Cheque sem fundos - 1ª apresentação"));

    const auto company =
        main.rows("SELECT fantasia, razao, endereco, bairro, cidade, uf, telefone, movimento FROM sistema");
    QCOMPARE(company.size(), 1);
    for (int i = 0; i < 7; ++i)
        QVERIFY2(!company.first().at(i).toString().isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(company.first().at(7).toInt(), 0);
}

void TestAdminData::demoHasTheUsersAndRights() {
    SqliteFile main(demo_.filePath("dados/banco.db"));
    const QString login =
        "select funcion.codigo,funcion.nome,acessos.acesso from funcion,acessos where "
        "acessos.codigo=funcion.codigo and acesso=? and funcion.codenome=? and funcion.senha=?";
    struct Case {
        const char* login;
        int code;
        bool enters, deletes;
    };
    // Only the supervisor records returns, redemptions and write-offs (182), as only he deletes.
    for (const Case& c : {Case{"SUPERVISOR", 1, true, true}, Case{"CAIXA", 2, true, false},
                          Case{"VISITA", 3, false, false}}) {
        QCOMPARE(main.value(login, {182, c.login, "123"}).isNull(), !c.deletes);
        QCOMPARE(main.value("SELECT codigo FROM funcion WHERE codenome = ?", {c.login}).toInt(), c.code);
        QCOMPARE(main.value(login, {180, c.login, "123"}).isNull(), !c.enters);
        QCOMPARE(main.value(login, {181, c.login, "123"}).isNull(), !c.deletes);
        QVERIFY(main.value(login, {180, c.login, "124"}).isNull());
    }
}

void TestAdminData::demoHasTheCasesToTry() {
    SqliteFile main(demo_.filePath("dados/banco.db"));
    const int clients = main.value("SELECT COUNT(*) FROM cliente").toInt();
    QVERIFY2(clients >= 15 && clients <= 30, qPrintable(QString::number(clients)));
    QCOMPARE(main.value("SELECT COUNT(*) FROM cliente WHERE bloqueio = 1").toInt(), 1);
    QCOMPARE(main.value("SELECT COUNT(*) FROM cliente WHERE alerta = 1 AND obs <> ''").toInt(), 1);
    QCOMPARE(main.value("SELECT MAX(length(nome)) FROM cliente").toInt(), 40);
    for (const QVariantList& c : main.rows("SELECT codigo, id, cnpj FROM cliente")) {
        QVERIFY2(tv::test::eanValid(c.at(1).toString()), qPrintable(c.at(1).toString()));
        QCOMPARE(c.at(1).toString().mid(1, 11).toLongLong(), c.at(0).toLongLong());
        const QString doc = c.at(2).toString();
        QVERIFY2(tv::test::cpfValid(doc) || tv::test::cnpjValid(doc), qPrintable(doc));
    }

    const int cheques = main.value("SELECT COUNT(*) FROM cheque").toInt();
    QVERIFY2(cheques >= 30 && cheques <= 60, qPrintable(QString::number(cheques)));
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE status = 'A'").toInt() > 0);
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE status = 'D'").toInt() > 0);
    QCOMPARE(
        main.value("SELECT COUNT(*) FROM cheque WHERE status NOT IN ('A', 'D') OR status IS NULL").toInt(),
        0);
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE valor IS NULL").toInt() > 0);
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE bom = 0").toInt() > 0);
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE bom IS NULL OR bom = 1").toInt() > 0);
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE codigo IN (SELECT codigo FROM cliente)").toInt() >
            0);
    QVERIFY(main.value("SELECT COUNT(*) FROM cheque WHERE codigo IS NULL").toInt() > 0);
    // A client's own cheque: the holder's CPF/CNPJ is the responsible client's.
    QVERIFY(
        main.value("SELECT COUNT(*) FROM cheque c JOIN cliente k ON k.codigo = c.codigo AND k.cnpj = c.cnpj")
            .toInt() > 0);
    const QDate today = QDate::currentDate();
    for (const QVariantList& c : main.rows("SELECT data, vencimento FROM cheque")) {
        const QDate issued = storedDate(c.at(0)), due = storedDate(c.at(1));
        QVERIFY(issued.isValid() && due.isValid() && issued <= due);
        QVERIFY2(std::abs(issued.daysTo(today)) <= 120 && std::abs(due.daysTo(today)) <= 240,
                 qPrintable(c.at(0).toString() + " " + c.at(1).toString()));
    }

    QFile document(demo_.filePath("dados/dados/documentos/obscli_1.txt"));
    QVERIFY(document.open(QIODevice::ReadOnly));
    QVERIFY(document.readAll().startsWith("\xEF\xBB\xBF"));
}

// A few cheques in each situation after the counter, each with the history that brought it there,
// and one returned cheque not resolved yet, on a holder of its own that no client answers for.
void TestAdminData::demoHoldsEachSituationAfterTheCounter() {
    SqliteFile main(demo_.filePath("dados/banco.db"));
    QStringList last;
    for (const QVariantList& r :
         main.rows("SELECT c.status, c.bom, o.situacao FROM cheque c JOIN ocorrencia o ON o.movimento = "
                   "c.movimento WHERE o.codigo = (SELECT MAX(codigo) FROM ocorrencia WHERE movimento = "
                   "c.movimento) ORDER BY c.movimento DESC"))
        last << r.at(2).toString() + " " + r.at(0).toString() + (r.at(1).isNull() ? "-" : r.at(1).toString());
    QCOMPARE(last, (QStringList{"Depositado D-", "Depositado D-", "Compensado D1", "Reapresentado D0",
                                "Repassado D-", "Resgatado D1", "Baixado D0", "Devolvido 11 A0"}));
    // The deposits are on one slip.
    QCOMPARE(main.value("SELECT COUNT(DISTINCT lote) FROM ocorrencia WHERE tipo = 'D'").toInt(), 1);
    QVERIFY(main.value("SELECT COUNT(*) FROM ocorrencia WHERE tipo = 'D' AND lote IS NULL").toInt() == 0);
    // The only returned cheque in the shop's hands, whose holder signed nothing else.
    const auto returned = main.rows("SELECT cnpj, codigo FROM cheque WHERE status = 'A' AND bom = 0");
    QCOMPARE(returned.size(), 1);
    QVERIFY(returned.first().at(1).isNull());
    QCOMPARE(main.value("SELECT COUNT(*) FROM cheque WHERE cnpj = ?", {returned.first().at(0)}).toInt(), 1);
    // Their movement numbers stay clear of those the counter draws for the next cheques.
    QVERIFY(main.value("SELECT MAX(movimento) FROM cheque").toInt() < 0);
}

void TestAdminData::demoPasswordSwitch_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("senha");
    QTest::newRow("default asks") << QStringList{} << 1;
    QTest::newRow("--passwords") << QStringList{"--passwords"} << 1;
    QTest::newRow("--no-passwords") << QStringList{"--no-passwords"} << 0;
}

void TestAdminData::demoPasswordSwitch() {
    QFETCH(QStringList, options);
    QFETCH(int, senha);
    QTemporaryDir dir;
    const AdminRun run =
        runAdmin(QStringList{"demo", dir.path(), "--data-dir", tv::test::listsDir()} + options);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    SqliteFile settings(dir.filePath("dblocal.db"));
    QCOMPARE(settings.value("SELECT senha FROM configs WHERE programa = 'CHEQUES'").toInt(), senha);
}

void TestAdminData::demoTakesTheDataFolderFromTheEnvironment() {
    QTemporaryDir dir;
    const AdminRun run = runAdmin({"demo", dir.path()}, {{"TARVOLIN_DATA_DIR", tv::test::listsDir()}});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY(QFile::exists(dir.filePath("dados/banco.db")));
}

void TestAdminData::demoRefusesAnExistingDirectoryUnlessForced() {
    QTemporaryDir dir;
    const QStringList demo{"demo", dir.path(), "--data-dir", tv::test::listsDir()};
    QVERIFY(runAdmin(demo).exitCode == 0);
    QVERIFY(tv::test::execOnFile(dir.filePath("dados/banco.db"), "DELETE FROM cheque"));

    const AdminRun refused = runAdmin(demo + QStringList{"--no-passwords"});
    QVERIFY2(refused.exitCode == 1 && refused.err.contains("already exists"), qPrintable(describe(refused)));
    QCOMPARE(SqliteFile(dir.filePath("dados/banco.db")).value("SELECT COUNT(*) FROM cheque").toInt(), 0);
    QCOMPARE(SqliteFile(dir.filePath("dblocal.db")).value("SELECT senha FROM configs").toInt(), 1);

    // Only the main database is left from an earlier run: still refused.
    QVERIFY(QFile::remove(dir.filePath("dblocal.db")));
    const AdminRun stillRefused = runAdmin(demo);
    QVERIFY2(stillRefused.exitCode == 1, qPrintable(describe(stillRefused)));
    QVERIFY(!QFile::exists(dir.filePath("dblocal.db")));

    const AdminRun forced = runAdmin(demo + QStringList{"--no-passwords", "--force"});
    QVERIFY2(forced.exitCode == 0, qPrintable(describe(forced)));
    QVERIFY(SqliteFile(dir.filePath("dados/banco.db")).value("SELECT COUNT(*) FROM cheque").toInt() > 0);
    QCOMPARE(SqliteFile(dir.filePath("dblocal.db")).value("SELECT senha FROM configs").toInt(), 0);
}

void TestAdminData::demoChecksTheListsBeforeWritingAnything_data() {
    QTest::addColumn<QByteArray>("banks");
    QTest::addColumn<QByteArray>("cities");
    QTest::addColumn<QString>("message");
    const QByteArray banks("codigo,banco,pagina\n1,BANCO DO BRASIL S.A.,\n237,BRADESCO S.A.,\n");
    const QByteArray cities("id,uf,cidade\n3170206,MG,UBERLANDIA\n3550308,SP,SAO PAULO\n");
    QTest::newRow("no banks") << QByteArray("codigo,banco,pagina\n") << cities << "bancos.csv has no rows";
    QTest::newRow("no cities") << banks << QByteArray("id,uf,cidade\r\n\r\n") << "cidades.csv has no rows";
    QTest::newRow("bank code twice") << banks + "1,OUTRO,\n" << cities << "line 4: bank code 1 appears twice";
    QTest::newRow("city code twice") << banks << cities + "3170206,MG,OUTRA\n"
                                     << "line 4: city code 3170206 appears twice";
    QTest::newRow("NUL in a city name") << banks << cities + withNul("3106200,MG,BELO<NUL>HORIZONTE\n")
                                        << "line 4: the control character U+0000";
}

void TestAdminData::demoChecksTheListsBeforeWritingAnything() {
    QFETCH(QByteArray, banks);
    QFETCH(QByteArray, cities);
    QFETCH(QString, message);
    QTemporaryDir lists, dir;
    QVERIFY(writeFile(lists.filePath("bancos.csv"), banks));
    QVERIFY(writeFile(lists.filePath("cidades.csv"), cities));
    const AdminRun run = runAdmin({"demo", dir.path(), "--data-dir", lists.path()});
    QVERIFY2(run.exitCode == 1 && run.err.contains(message), qPrintable(describe(run)));
    QVERIFY2(QDir(dir.path()).isEmpty(), "a refused demo left files behind");
}

void TestAdminData::aCopiedWorkingDirectoryUsesItsOwnDatabase_data() {
    QTest::addColumn<bool>("keepOriginal");
    QTest::newRow("moved, the original gone") << false;
    QTest::newRow("copied, the original kept") << true;
}

void TestAdminData::aCopiedWorkingDirectoryUsesItsOwnDatabase() {
    QFETCH(bool, keepOriginal);
    QTemporaryDir temp;
    const QString original = temp.filePath("loja"), copy = temp.filePath("copia/loja");
    const AdminRun demo = runAdmin({"demo", original, "--data-dir", tv::test::listsDir()});
    QVERIFY2(demo.exitCode == 0, qPrintable(describe(demo)));
    QVERIFY(copyTree(original, copy));
    const QString kept = keepOriginal ? original : temp.filePath("loja-antiga");
    if (!keepOriginal)
        QVERIFY(QDir().rename(original, kept)); // nothing is left where the demo was made
    const int cheques = SqliteFile(kept + "/dados/banco.db").value("SELECT COUNT(*) FROM cheque").toInt();

    for (const QStringList& args : {QStringList{"generate", copy, "--cheques", "5"},
                                    QStringList{"import-banks", copy, dataFile("bancos.csv")}}) {
        const AdminRun run = runAdmin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(args.join(' ') + "\n" + describe(run)));
        QVERIFY2(run.out.contains(copy + "/dados/banco.db"), qPrintable(run.out));
    }
    QCOMPARE(SqliteFile(copy + "/dados/banco.db").value("SELECT COUNT(*) FROM cheque").toInt(), cheques + 5);
    QCOMPARE(SqliteFile(kept + "/dados/banco.db").value("SELECT COUNT(*) FROM cheque").toInt(), cheques);
}

void TestAdminData::importReplacesRowsAndReadsQuotedFields() {
    QTemporaryDir dir;
    QVERIFY(runAdmin({"demo", dir.path(), "--data-dir", tv::test::listsDir()}).exitCode == 0);
    const QString csv = dir.filePath("bancos.csv");
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "codigo,banco,pagina\r\n1,\"BANCO \"\"UM\"\", S.A.\",\r\n237,BRADESCO,https://banco.bradesco\r\n");
    f.close();
    const AdminRun run = runAdmin({"import-banks", dir.path(), csv});
    QVERIFY2(run.exitCode == 0 && run.out.contains("Imported 2 banks"), qPrintable(describe(run)));
    SqliteFile main(dir.filePath("dados/banco.db"));
    const auto banks = main.rows("SELECT codigo, banco, pagina FROM banco ORDER BY codigo");
    QCOMPARE(banks.size(), 2);
    QCOMPARE(banks.at(0).at(0).toInt(), 1);
    QCOMPARE(banks.at(0).at(1).toString(), QString("BANCO \"UM\", S.A."));
    QVERIFY(banks.at(0).at(2).isNull()); // an empty address is stored as null
    QCOMPARE(banks.at(1).at(0).toInt(), 237);
    QCOMPARE(banks.at(1).at(1).toString(), QString("BRADESCO"));
    QCOMPARE(banks.at(1).at(2).toString(), QString("https://banco.bradesco"));
}

void TestAdminData::importReadsUtf8AndWindows1252_data() {
    QTest::addColumn<QByteArray>("content");
    // "SÃO PAULO" and "AÇAÍ" as each encoding writes them.
    QTest::newRow("UTF-8") << QByteArray("id,uf,cidade\n3550308,SP,S\xC3\x83O PAULO\n1500131,PA,A\xC3\x87"
                                         "A\xC3\x8D\n");
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBFid,uf,cidade\r\n3550308,SP,S\xC3\x83O PAULO\r\n1500131,PA,A\xC3\x87"
                      "A\xC3\x8D\r\n");
    QTest::newRow("Windows-1252, as a spreadsheet exports it")
        << QByteArray("id,uf,cidade\r\n3550308,SP,S\xC3O PAULO\r\n1500131,PA,A\xC7"
                      "A\xCD\r\n");
}

void TestAdminData::importReadsUtf8AndWindows1252() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QString why;
    QVERIFY2(makeEmptyWorkDir(dir.path(), why), qPrintable(why));
    QVERIFY(writeFile(dir.filePath("cidades.csv"), content));
    const AdminRun run = runAdmin({"import-cities", dir.path(), dir.filePath("cidades.csv")});
    QVERIFY2(run.exitCode == 0 && run.out.contains("Imported 2 cities"), qPrintable(describe(run)));
    QCOMPARE(
        SqliteFile(dir.filePath("dados/banco.db")).rows("SELECT id, uf, cidade FROM cidades ORDER BY id"),
        (QList<QVariantList>{{"1500131", "PA", QString("AÇAÍ")}, {"3550308", "SP", QString("SÃO PAULO")}}));
}

void TestAdminData::importEmptiesAListOnlyWhenAsked_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("table");
    QTest::newRow("banks") << "import-banks" << QByteArray("codigo,banco,pagina\n") << "banco";
    QTest::newRow("cities, blank lines after the header")
        << "import-cities" << QByteArray("id,uf,cidade\r\n\r\n\n") << "cidades";
    QTest::newRow("return reasons") << "import-alineas" << QByteArray("codigo,descricao,reapresenta\n")
                                    << "alinea";
}

void TestAdminData::importEmptiesAListOnlyWhenAsked() {
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, table);
    QTemporaryDir dir;
    QVERIFY(runAdmin({"demo", dir.path(), "--data-dir", tv::test::listsDir()}).exitCode == 0);
    const QString csv = dir.filePath("vazio.csv"), mainFile = dir.filePath("dados/banco.db");
    QVERIFY(writeFile(csv, content));
    const QList<QVariantList> before = tableRows(mainFile, table);
    QVERIFY(!before.isEmpty());

    const AdminRun refused = runAdmin({command, dir.path(), csv});
    QVERIFY2(refused.exitCode == 1 && refused.err.contains("has no rows after its header") &&
                 refused.err.contains("--allow-empty"),
             qPrintable(describe(refused)));
    QCOMPARE(tableRows(mainFile, table), before);

    const AdminRun emptied = runAdmin({command, dir.path(), csv, "--allow-empty"});
    QVERIFY2(emptied.exitCode == 0 && emptied.out.contains("Imported 0 "), qPrintable(describe(emptied)));
    QCOMPARE(tableRows(mainFile, table), QList<QVariantList>{});
}

void TestAdminData::importRejectsABadFileAndKeepsTheRows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("bank code twice") << "import-banks"
                                     << QByteArray("codigo,banco,pagina\n1,A,\n2,B,\n1,C,\n")
                                     << "line 4: bank code 1 appears twice";
    QTest::newRow("bank code not a number") << "import-banks" << QByteArray("codigo,banco,pagina\nx1,A,\n")
                                            << "line 2: bank code \"x1\" is not a number";
    QTest::newRow("bank name too long") << "import-banks"
                                        << "codigo,banco,pagina\n1," + QByteArray(45, 'B') + ",\n"
                                        << "longer than 44 characters";
    QTest::newRow("missing column") << "import-banks" << QByteArray("codigo,nome\n1,A\n")
                                    << "no column \"banco\"";
    QTest::newRow("unclosed quote") << "import-cities" << QByteArray("id,uf,cidade\n3106200,MG,\"BELO\n")
                                    << "a quoted field is not closed";
    QTest::newRow("city code") << "import-cities" << QByteArray("id,uf,cidade\n3106200,MG,A\n310620,MG,B\n")
                               << "line 3: city code \"310620\" is not 7 digits";
    QTest::newRow("state") << "import-cities" << QByteArray("id,uf,cidade\n3106200,mg,A\n")
                           << "state \"mg\" is not two capital letters";
    QTest::newRow("only the header") << "import-banks" << QByteArray("codigo,banco,pagina\n")
                                     << "has no rows after its header";
    QTest::newRow("city code twice") << "import-cities"
                                     << QByteArray("id,uf,cidade\n3106200,MG,A\n3170206,MG,B\n3106200,MG,C\n")
                                     << "line 4: city code 3106200 appears twice (first on line 2)";
    QTest::newRow("city code twice, spaced")
        << "import-cities" << QByteArray("id,uf,cidade\n3106200,MG,A\n 3106200 ,MG,B\n")
        << "line 3: city code 3106200 appears twice";
    QTest::newRow("NUL in a bank name")
        << "import-banks" << withNul("codigo,banco,pagina\n1,A,\n2,BAN<NUL>CO,\n")
        << "line 3: the control character U+0000 is not allowed";
    QTest::newRow("NUL in a quoted city name")
        << "import-cities" << withNul("id,uf,cidade\n3106200,MG,\"BELO\nHORI<NUL>ZONTE\"\n")
        << "line 3: the control character U+0000";
    QTest::newRow("tab") << "import-cities" << QByteArray("id,uf,cidade\n3106200,MG,BELO\tHORIZONTE\n")
                         << "line 2: the control character U+0009";
    QTest::newRow("DEL") << "import-banks" << QByteArray("codigo,banco,pagina\n1,A\x7F,\n")
                         << "line 2: the control character U+007F";
    QTest::newRow("escape in the header") << "import-banks" << QByteArray("codigo,banco,pa\x1Bgina\n1,A,\n")
                                          << "line 1: the control character U+001B";
    QTest::newRow("huge bank name") << "import-banks"
                                    << "codigo,banco,pagina\n1," + hugeField() + ",\n"
                                    << "banco \"" + QString(40, 'X') + "...\" is longer than 44 characters";
    QTest::newRow("huge bank code") << "import-banks"
                                    << "codigo,banco,pagina\n" + hugeField() + ",A,\n"
                                    << "bank code \"" + QString(40, 'X') + "...\" is not a number";
    QTest::newRow("huge city code") << "import-cities"
                                    << "id,uf,cidade\n" + hugeField() + ",MG,A\n"
                                    << "city code \"" + QString(40, 'X') + "...\" is not 7 digits";
    QTest::newRow("huge state") << "import-cities"
                                << "id,uf,cidade\n3106200," + hugeField() + ",A\n"
                                << "state \"" + QString(40, 'X') + "...\" is not two capital";
    QTest::newRow("huge city name") << "import-cities"
                                    << "id,uf,cidade\n3106200,MG," + hugeField() + "\n"
                                    << "cidade \"" + QString(40, 'X') + "...\" is longer than 32";
    QTest::newRow("line break in a quoted code")
        << "import-banks" << QByteArray("codigo,banco,pagina\n\"1\n2\",A,\n")
        << "line 2: bank code \"1\\n2\" is not a number";
    QTest::newRow("return reason twice")
        << "import-alineas" << QByteArray("codigo,descricao,reapresenta\n11,A,S\n12,B,N\n11,C,S\n")
        << "line 4: return reason 11 appears twice (first on line 2)";
    QTest::newRow("return reason out of range")
        << "import-alineas" << QByteArray("codigo,descricao,reapresenta\n100,A,S\n")
        << "line 2: return reason \"100\" is not a number from 1 to 99";
    QTest::newRow("return reason without text")
        << "import-alineas" << QByteArray("codigo,descricao,reapresenta\n11, ,S\n")
        << "line 2: the return reason's text is empty";
    QTest::newRow("new presentation neither S nor N")
        << "import-alineas" << QByteArray("codigo,descricao,reapresenta\n11,A,SIM\n")
        << "line 2: reapresenta \"SIM\" is neither S nor N";
    QTest::newRow("marked UTF-8 that is not")
        << "import-cities" << QByteArray("\xEF\xBB\xBFid,uf,cidade\n3106200,MG,A\n3550308,SP,S\xC3O PAULO\n")
        << "line 3: not valid UTF-8";
}

void TestAdminData::importRejectsABadFileAndKeepsTheRows() {
    QFETCH(QString, command);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString csv = QDir(demo_.path()).absoluteFilePath("bad.csv");
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const AdminRun run = runAdmin({command, demo_.path(), csv});
    QVERIFY2(run.exitCode == 1 && run.err.contains(message), qPrintable(describe(run).left(2000)));
    // One short line, whatever the file holds.
    QVERIFY2(run.err.trimmed().size() < csv.size() + 200 && !run.err.trimmed().contains('\n'),
             qPrintable(describe(run).left(2000)));
    SqliteFile main(demo_.filePath("dados/banco.db"));
    QCOMPARE(main.value("SELECT COUNT(*) FROM banco").toLongLong(),
             tv::test::csvDataLines(dataFile("bancos.csv")));
    QCOMPARE(main.value("SELECT COUNT(*) FROM cidades").toLongLong(),
             tv::test::csvDataLines(dataFile("cidades.csv")));
}

void TestAdminData::generatesConsistentData() {
    QTemporaryDir dir;
    for (const QStringList& args :
         {QStringList{"settings", dir.path(), "--local", dir.filePath("dados")},
          QStringList{"create", dir.path()}, QStringList{"import-banks", dir.path(), dataFile("bancos.csv")},
          QStringList{"import-cities", dir.path(), dataFile("cidades.csv")},
          QStringList{"generate", dir.path(), "--cheques", "1000", "--clients", "200", "--seed", "11"}}) {
        const AdminRun run = runAdmin(args);
        QVERIFY2(run.exitCode == 0, qPrintable(args.join(' ') + "\n" + describe(run)));
    }
    SqliteFile db(dir.filePath("dados/banco.db"));
    QCOMPARE(names(db, "index"), expectedIndexes(tv::schema::mainTables())); // rebuilt after the bulk load
    QCOMPARE(db.value("SELECT COUNT(*) FROM cliente").toInt(), 200);
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque").toInt(), 1000);
    QCOMPARE(db.value("SELECT COUNT(*) FROM cheque WHERE codigo IS NULL OR codigo NOT IN (SELECT codigo FROM "
                      "cliente)")
                 .toInt(),
             0);
    // Movement numbers are handed out once each, and the company record holds the last one.
    QCOMPARE(db.value("SELECT COUNT(DISTINCT movimento) FROM cheque").toInt(), 1000);
    QCOMPARE(db.value("SELECT movimento FROM sistema").toInt(),
             db.value("SELECT MAX(movimento) FROM cheque").toInt());
    QCOMPARE(
        db.value("SELECT COUNT(*) FROM cheque WHERE codigobanco NOT IN (SELECT codigo FROM banco)").toInt(),
        0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM cliente WHERE idcidade NOT IN (SELECT id FROM cidades)").toInt(),
             0);

    for (const QVariantList& c : db.rows("SELECT cnpj, nome, valor, data, vencimento, status FROM cheque")) {
        const QString doc = c.at(0).toString();
        QVERIFY2(tv::test::cpfValid(doc) || tv::test::cnpjValid(doc), qPrintable(doc));
        QVERIFY(!c.at(1).toString().isEmpty());
        const double valor = c.at(2).toDouble();
        QVERIFY2(valor >= 10.0 && valor <= 20000.0 && wholeCents(valor), qPrintable(c.at(2).toString()));
        QVERIFY(storedDate(c.at(3)).isValid() && storedDate(c.at(3)) <= storedDate(c.at(4)));
        QVERIFY(c.at(5) == "A" || c.at(5) == "D");
    }
    for (const QVariantList& c : db.rows("SELECT codigo, id FROM cliente")) {
        QVERIFY2(tv::test::eanValid(c.at(1).toString()), qPrintable(c.at(1).toString()));
        QCOMPARE(c.at(1).toString().mid(1, 11).toLongLong(), c.at(0).toLongLong());
    }
    // Every text fits its field, or the server would refuse it.
    for (const char* table : {"cheque", "cliente"})
        for (const tv::schema::FieldDef& f : tv::schema::table(table).fields)
            if (f.type == tv::FieldType::String || f.type == tv::FieldType::FixedString)
                QVERIFY2(db.value(QString("SELECT COALESCE(MAX(length(%1)), 0) FROM %2").arg(f.name, table))
                                 .toInt() <= f.size,
                         qPrintable(QString(table) + "." + f.name));
    // Data for realistic benchmarks: many holders return, values and dates spread.
    QVERIFY(db.value("SELECT COUNT(DISTINCT cnpj) FROM cheque").toInt() < 900);
    QVERIFY(db.value("SELECT COUNT(DISTINCT codigo) FROM cheque").toInt() > 100);
    QVERIFY(db.value("SELECT COUNT(DISTINCT data) FROM cheque").toInt() > 300);
    QVERIFY(db.value("SELECT COUNT(*) FROM cheque WHERE status = 'A'").toInt() > 0);
    QVERIFY(db.value("SELECT COUNT(*) FROM cheque WHERE status = 'D'").toInt() > 0);
}

void TestAdminData::generatesTheSameDataForTheSameSeed() {
    QStringList dumps;
    for (const QString& seed : QStringList{"5", "5", "6"}) {
        QTemporaryDir dir;
        for (const QStringList& args :
             {QStringList{"settings", dir.path(), "--local", dir.filePath("dados")},
              QStringList{"create", dir.path()},
              QStringList{"generate", dir.path(), "--cheques", "50", "--clients", "10", "--seed", seed}})
            QVERIFY(runAdmin(args).exitCode == 0);
        SqliteFile db(dir.filePath("dados/banco.db"));
        QStringList rows;
        for (const QVariantList& r :
             db.rows("SELECT nome, cnpj, valor, data, codigo FROM cheque ORDER BY rid"))
            rows << QVariant(r).toStringList().join('|');
        dumps << rows.join('\n');
    }
    QCOMPARE(dumps.at(0), dumps.at(1));
    QVERIFY(dumps.at(0) != dumps.at(2));
}

void TestAdminData::generatesAfterExistingData() {
    QTemporaryDir dir;
    QVERIFY(runAdmin({"demo", dir.path(), "--data-dir", tv::test::listsDir()}).exitCode == 0);
    SqliteFile before(dir.filePath("dados/banco.db"));
    const int clients = before.value("SELECT MAX(codigo) FROM cliente").toInt();
    const int cheques = before.value("SELECT COUNT(*) FROM cheque").toInt();
    const AdminRun run = runAdmin({"generate", dir.path(), "--clients", "5", "--cheques", "20"});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(run.out.contains(QString("codes %1 to %2").arg(clients + 1).arg(clients + 5)),
             qPrintable(run.out));
    SqliteFile after(dir.filePath("dados/banco.db"));
    QCOMPARE(after.value("SELECT MIN(codigo) FROM cliente WHERE codigo > ?", {clients}).toInt(), clients + 1);
    QCOMPARE(after.value("SELECT COUNT(*) FROM cliente").toInt(), clients + 5);
    QCOMPARE(after.value("SELECT COUNT(*) FROM cheque").toInt(), cheques + 20);
    QCOMPARE(after.value("SELECT movimento FROM sistema").toInt(), 20);
    // New cheques go to new and old clients alike.
    QCOMPARE(
        after
            .value("SELECT COUNT(*) FROM cheque WHERE movimento IS NOT NULL AND codigo NOT IN (SELECT codigo "
                   "FROM cliente)")
            .toInt(),
        0);
}

int runAdminDataTests(int argc, char** argv) {
    TestAdminData t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_admindata.moc"
