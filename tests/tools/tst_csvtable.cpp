#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"
#include "tools/csvreader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using tv::admin::CsvError;
using tv::admin::CsvTable;

class TestCsvTable : public QObject {
    Q_OBJECT

private slots:
    void parsesRecords_data();
    void parsesRecords();
    void rejectsMalformedText_data();
    void rejectsMalformedText();
    void reportsTheLineWhereARowStarts();
    void findsColumnsByName();
    void readsTheSharedReferenceFiles_data();
    void readsTheSharedReferenceFiles();
    void reportsAMissingFile();
};

using Rows = QList<QStringList>;

void TestCsvTable::parsesRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");

    const QStringList abc{"a", "b", "c"};
    QTest::newRow("plain") << "a,b,c\n1,2,3\n4,5,6\n" << abc << Rows{{"1", "2", "3"}, {"4", "5", "6"}};
    QTest::newRow("no final line break") << "a,b,c\n1,2,3" << abc << Rows{{"1", "2", "3"}};
    QTest::newRow("CRLF") << "a,b,c\r\n1,2,3\r\n4,5,6\r\n" << abc << Rows{{"1", "2", "3"}, {"4", "5", "6"}};
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a,b,c\n1,2,3\n"
                                     << abc << Rows{{"1", "2", "3"}};
    QTest::newRow("empty fields") << "a,b,c\n,,\n1,,3\n" << abc << Rows{{"", "", ""}, {"1", "", "3"}};
    QTest::newRow("quoted comma") << "a,b,c\n1,\"BANCO X, S.A.\",3\n"
                                  << abc << Rows{{"1", "BANCO X, S.A.", "3"}};
    QTest::newRow("doubled quote") << "a,b,c\n1,\"O \"\"BOM\"\" BANCO\",\"\"\"\"\n"
                                   << abc << Rows{{"1", "O \"BOM\" BANCO", "\""}};
    QTest::newRow("quoted LF") << "a,b,c\n1,\"two\nlines\",3\n" << abc << Rows{{"1", "two\nlines", "3"}};
    QTest::newRow("quoted CRLF kept") << "a,b,c\r\n1,\"two\r\nlines\",3\r\n"
                                      << abc << Rows{{"1", "two\r\nlines", "3"}};
    QTest::newRow("quoted empty") << "a,b,c\n\"\",2,\"\"\n" << abc << Rows{{"", "2", ""}};
    QTest::newRow("blank lines skipped") << "\na,b,c\n\n1,2,3\n\r\n4,5,6\n\n"
                                         << abc << Rows{{"1", "2", "3"}, {"4", "5", "6"}};
    QTest::newRow("one column, quoted empty is a row") << "x\n\"\"\n\nv\n"
                                                       << QStringList{"x"} << Rows{{""}, {"v"}};
    QTest::newRow("accents") << "cidade\nSÃO JOSÉ\n" << QStringList{"cidade"} << Rows{{"SÃO JOSÉ"}};
    QTest::newRow("header only") << "a,b,c\n" << abc << Rows{};
}

void TestCsvTable::parsesRecords() {
    QFETCH(QString, text);
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);
    const CsvTable table = CsvTable::parse(text);
    QCOMPARE(table.header(), header);
    QCOMPARE(table.rows(), rows);
}

void TestCsvTable::rejectsMalformedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("unclosed quote") << "a,b\n1,\"open\n2,3\n"
                                    << "line 2: a quoted field is not closed";
    QTest::newRow("text after closing quote") << "a,b\n1,\"x\"y\n"
                                              << "line 2: text after the closing quote";
    QTest::newRow("quote inside field") << "a,b\n1,ab\"c\n"
                                        << "line 2: a quote inside an unquoted field";
    QTest::newRow("too few fields") << "a,b,c\n1,2,3\n1,2\n"
                                    << "line 3: 2 fields where the header has 3";
    QTest::newRow("too many fields") << "a,b\n1,2,3\n"
                                     << "line 2: 3 fields where the header has 2";
    QTest::newRow("line counted across quoted breaks") << "a,b\n\"x\ny\",1\n1\n"
                                                       << "line 4: 1 fields";
    QTest::newRow("empty") << ""
                           << "the file is empty";
    QTest::newRow("only blank lines") << "\n\r\n\n"
                                      << "the file is empty";
}

void TestCsvTable::rejectsMalformedText() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        CsvTable::parse(text);
        QFAIL("malformed text was accepted");
    } catch (const CsvError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
}

void TestCsvTable::reportsTheLineWhereARowStarts() {
    const CsvTable table = CsvTable::parse("a,b\n1,\"x\ny\"\n\n2,z\n");
    QCOMPARE(table.rows().size(), 2);
    QCOMPARE(table.lineOf(0), 2);
    QCOMPARE(table.lineOf(1), 5);
}

void TestCsvTable::findsColumnsByName() {
    const CsvTable table = CsvTable::parse("codigo,banco,pagina\n1,X,\n");
    QCOMPARE(table.column("codigo"), 0);
    QCOMPARE(table.column("pagina"), 2);
    QVERIFY_THROWS_EXCEPTION(CsvError, table.column("nome"));
    QVERIFY_THROWS_EXCEPTION(CsvError, table.column("Banco")); // names are exact
}

void TestCsvTable::readsTheSharedReferenceFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("header");
    QTest::newRow("banks") << "bancos.csv" << QStringList{"codigo", "banco", "pagina"};
    QTest::newRow("cities") << "cidades.csv" << QStringList{"id", "uf", "cidade"};
}

void TestCsvTable::readsTheSharedReferenceFiles() {
    QFETCH(QString, file);
    QFETCH(QStringList, header);
    const QString path = QDir(tv::test::listsDir()).absoluteFilePath(file);
    const CsvTable table = CsvTable::readFile(path);
    QCOMPARE(table.header(), header);
    QCOMPARE(table.rows().size(), tv::test::csvDataLines(path));
}

void TestCsvTable::reportsAMissingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("nothing.csv");
    try {
        CsvTable::readFile(path);
        QFAIL("a missing file was read");
    } catch (const CsvError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(path), e.what());
    }
}

int runCsvTableTests(int argc, char** argv) {
    TestCsvTable t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_csvtable.moc"
