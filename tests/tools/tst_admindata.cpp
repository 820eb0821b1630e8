#include "schema/tables.h"
#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"

#include <QDir>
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

QSet<QString> names(SqliteFile& db, const QString& type) {
    QSet<QString> found;
    for (const QVariantList& row :
         db.rows("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%'", {type}))
        found << row.first().toString();
    return found;
}

QSet<QString> expectedTables(const QList<tv::schema::TableDef>& tables) {
    QSet<QString> set;
    for (const auto& t : tables)
        set << t.name;
    return set;
}

QSet<QString> expectedIndexes(const QList<tv::schema::TableDef>& tables) {
    QSet<QString> set;
    for (const auto& t : tables)
        for (const auto& i : t.indexes)
            set << tv::schema::sqlIndexName(t, i);
    return set;
}

QDate storedDate(const QVariant& v) {
    return QDate::fromString(v.toString(), Qt::ISODate);
}

bool wholeCents(double value) {
    return std::fabs(value * 100 - std::round(value * 100)) < 1e-6;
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
    void demoPasswordSwitch_data();
    void demoPasswordSwitch();
    void demoTakesTheDataFolderFromTheEnvironment();
    void demoRefusesAnExistingDirectoryUnlessForced();
    void importReplacesRowsAndReadsQuotedFields();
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
    QCOMPARE(path.at(1).toString(), demo_.filePath("dados"));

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
    for (const Case& c : {Case{"SUPERVISOR", 1, true, true}, Case{"CAIXA", 2, true, false},
                          Case{"VISITA", 3, false, false}}) {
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
    QVERIFY2(run.exitCode == 1 && run.err.contains(message), qPrintable(describe(run)));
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
