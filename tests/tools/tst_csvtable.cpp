/*
 * Exercises the CSV reader through three entry points: parse on text that is already decoded,
 * fromBytes on raw bytes that must first be decoded, and readFile on a path. Each data-driven slot
 * pairs an _data function with a body. The _data function fills named columns with one row per
 * case, and the body fetches those columns with QFETCH. The body then compares the table's header
 * and rows, or the text of the thrown CsvError. Failure cases check only that the message contains
 * the expected fragment, so a message may carry more text, such as the path that readFile adds.
 * quotedValue, which shortens and escapes a value for display, is checked alongside.
 */
#include "tests/common/testsupport.h"
#include "tests/tools/admintestsupport.h"
#include "tools/csvreader.h"
#include "tools/quotedvalue.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using tv::admin::CsvError;
using tv::admin::CsvTable;
using tv::admin::quotedValue;

// QtTest runs the private slots in declaration order, and each slot whose name ends in _data
// supplies the rows for the slot of the same name without that suffix.
class TestCsvTable : public QObject {
    Q_OBJECT

private slots:
    void parsesRecords_data();
    void parsesRecords();
    void rejectsMalformedText_data();
    void rejectsMalformedText();
    void reportsTheLineWhereARowStarts();
    void decodesUtf8OrWindows1252_data();
    void decodesUtf8OrWindows1252();
    void refusesControlCharactersAndBrokenUtf8_data();
    void refusesControlCharactersAndBrokenUtf8();
    void namesTheFileInMessages();
    void quotesValuesShortly_data();
    void quotesValuesShortly();
    void findsColumnsByName();
    void readsTheSharedReferenceFiles_data();
    void readsTheSharedReferenceFiles();
    void reportsAMissingFile();
};

using Rows = QList<QStringList>;

// Each case gives the text, the header expected from its first nonblank record, and the data rows.
// Outside quotes, LF and CRLF both end a record; inside quotes they stay in the field verbatim.
void TestCsvTable::parsesRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");

    const QStringList abc{"a", "b", "c"};
    QTest::newRow("plain") << "a,b,c\n1,2,3\n4,5,6\n" << abc << Rows{{"1", "2", "3"}, {"4", "5", "6"}};
    QTest::newRow("no final line break") << "a,b,c\n1,2,3" << abc << Rows{{"1", "2", "3"}};
    QTest::newRow("CRLF") << "a,b,c\r\n1,2,3\r\n4,5,6\r\n" << abc << Rows{{"1", "2", "3"}, {"4", "5", "6"}};
    // The mark is a leading U+FEFF already in the decoded text, and parse must drop it so that the
    // first header name is a rather than the mark followed by a.
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a,b,c\n1,2,3\n"
                                     << abc << Rows{{"1", "2", "3"}};
    QTest::newRow("empty fields") << "a,b,c\n,,\n1,,3\n" << abc << Rows{{"", "", ""}, {"1", "", "3"}};
    QTest::newRow("quoted comma") << "a,b,c\n1,\"BANCO X, S.A.\",3\n"
                                  << abc << Rows{{"1", "BANCO X, S.A.", "3"}};
    // Inside quotes a doubled quote stands for one quote. The last field is four quote characters:
    // the outer pair encloses one doubled quote, so it reads as a single quote character.
    QTest::newRow("doubled quote") << "a,b,c\n1,\"O \"\"BOM\"\" BANCO\",\"\"\"\"\n"
                                   << abc << Rows{{"1", "O \"BOM\" BANCO", "\""}};
    QTest::newRow("quoted LF") << "a,b,c\n1,\"two\nlines\",3\n" << abc << Rows{{"1", "two\nlines", "3"}};
    QTest::newRow("quoted CRLF kept") << "a,b,c\r\n1,\"two\r\nlines\",3\r\n"
                                      << abc << Rows{{"1", "two\r\nlines", "3"}};
    QTest::newRow("quoted empty") << "a,b,c\n\"\",2,\"\"\n" << abc << Rows{{"", "2", ""}};
    // Blank lines, with LF or CRLF endings, are skipped before the header, between rows and at the
    // end, so only two rows come back.
    QTest::newRow("blank lines skipped") << "\na,b,c\n\n1,2,3\n\r\n4,5,6\n\n"
                                         << abc << Rows{{"1", "2", "3"}, {"4", "5", "6"}};
    // With one column, an empty unquoted line is blank and skipped, but a line holding only a
    // quoted empty string is a record with one empty field; this case tells the two apart.
    QTest::newRow("one column, quoted empty is a row") << "x\n\"\"\n\nv\n"
                                                       << QStringList{"x"} << Rows{{""}, {"v"}};
    QTest::newRow("accents") << "cidade\nSÃO JOSÉ\n" << QStringList{"cidade"} << Rows{{"SÃO JOSÉ"}};
    // A header with no data lines gives an empty row list, not an error; only text without any
    // header is refused as empty.
    QTest::newRow("header only") << "a,b,c\n" << abc << Rows{};
}

void TestCsvTable::parsesRecords() {
    QFETCH(QString, text);
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);
    // parse receives decoded text, so no encoding detection takes part in these cases.
    const CsvTable table = CsvTable::parse(text);
    QCOMPARE(table.header(), header);
    QCOMPARE(table.rows(), rows);
}

// Messages are matched as fragments, so each case pins the line number and the leading words of
// the message.
void TestCsvTable::rejectsMalformedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("unclosed quote") << "a,b\n1,\"open\n2,3\n"
                                    << "line 2: a quoted field is not closed";
    QTest::newRow("text after closing quote") << "a,b\n1,\"x\"y\n"
                                              << "line 2: text after the closing quote";
    QTest::newRow("quote inside field") << "a,b\n1,ab\"c\n"
                                        << "line 2: a quote inside an unquoted field";
    // The header fixes the field count, and a short or long row names both its own count and the
    // header's.
    QTest::newRow("too few fields") << "a,b,c\n1,2,3\n1,2\n"
                                    << "line 3: 2 fields where the header has 3";
    QTest::newRow("too many fields") << "a,b\n1,2,3\n"
                                     << "line 2: 3 fields where the header has 2";
    QTest::newRow("line counted across quoted breaks") << "a,b\n\"x\ny\",1\n1\n"
                                                       << "line 4: 1 fields";
    QTest::newRow("empty") << ""
                           << "the file is empty";
    // Blank lines alone count as empty, since they are skipped before any header is found.
    QTest::newRow("only blank lines") << "\n\r\n\n"
                                      << "the file is empty";
}

// A successful parse falls through to QFAIL. An exception of a type other than CsvError is not
// caught here, and QtTest then fails the slot.
void TestCsvTable::rejectsMalformedText() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        CsvTable::parse(text);
        QFAIL("malformed text was accepted");
    } catch (const CsvError& e) {
        // Passing e.what() as the failure text makes a mismatch print the whole message.
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
}

void TestCsvTable::reportsTheLineWhereARowStarts() {
    const CsvTable table = CsvTable::parse("a,b\n1,\"x\ny\"\n\n2,z\n");
    QCOMPARE(table.rows().size(), 2);
    QCOMPARE(table.lineOf(0), 2);
    QCOMPARE(table.lineOf(1), 5);
}

// Each case is raw bytes with the single column cidade, and its rows must decode to the listed
// names. A byte-order mark selects UTF-8, UTF-16 or UTF-32; without one, the case names show valid
// UTF-8 being read as UTF-8 and other bytes as Windows-1252.
void TestCsvTable::decodesUtf8OrWindows1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");
    const QStringList accented{"SÃO PAULO", "AÇAÍ"};
    QTest::newRow("UTF-8") << QByteArray("cidade\nS\xC3\x83O PAULO\nA\xC3\x87"
                                         "A\xC3\x8D\n")
                           << accented;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF"
                                                       "cidade\nS\xC3\x83O PAULO\nA\xC3\x87"
                                                       "A\xC3\x8D\n")
                                         << accented;
    // The same two names, in a single-byte encoding with CRLF endings, must read back as the same
    // accented list.
    QTest::newRow("Windows-1252") << QByteArray("cidade\r\nS\xC3O PAULO\r\nA\xC7"
                                                "A\xCD\r\n")
                                  << accented;
    // The codes where Windows-1252 differs from Latin-1.
    QTest::newRow("Windows-1252 quotes and dashes") << QByteArray("cidade\n\x93"
                                                                  "BOM\x94 \x96 \x80 1\n")
                                                    << QStringList{"“BOM” – € 1"};
    // Valid UTF-8 on one line does not keep that line as UTF-8. The other line fails as UTF-8, so
    // the whole file is read as Windows-1252, and the first name comes out as the expected list
    // shows.
    QTest::newRow("one byte that is not UTF-8 decides for the whole file")
        << QByteArray("cidade\nJOS\xC3\x89\nA\xC7"
                      "A\xCD\n")
        << QStringList{"JOSÃ‰", "AÇAÍ"};
    // The explicit length is required because the literal holds NUL bytes, which would otherwise
    // end the char* string at the first zero; the same holds for the UTF-32 case.
    QTest::newRow("UTF-16 with its mark") << QByteArray("\xFF\xFE"
                                                        "c\0i\0d\0a\0d\0e\0\n\0\xC3\0O\0\n\0",
                                                        22)
                                          << QStringList{"ÃO"};
    // Two UTF-16 code units must join into one character outside the basic plane.
    QTest::newRow("UTF-16 with a character outside the basic plane")
        << QByteArray("\xFF\xFE"
                      "c\0i\0d\0a\0d\0e\0\n\0\x3D\xD8\x00\xDE\n\0",
                      22)
        << QStringList{"😀"};
    QTest::newRow("UTF-32 with its mark")
        << QByteArray("\0\0\xFE\xFF\0\0\0c\0\0\0i\0\0\0d\0\0\0a\0\0\0d\0\0\0e"
                      "\0\0\0\n\0\0\0\xC3\0\x01\xF6\0",
                      40)
        << QStringList{"Ã😀"};
    QTest::newRow("plain ASCII") << QByteArray("cidade\nUBERLANDIA\n") << QStringList{"UBERLANDIA"};
}

// Only the first field of each row is gathered, since every case has the single column cidade.
void TestCsvTable::decodesUtf8OrWindows1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    const CsvTable table = CsvTable::fromBytes(bytes);
    QCOMPARE(table.header(), QStringList{"cidade"});
    QStringList read;
    for (const QStringList& row : table.rows())
        read << row.first();
    QCOMPARE(read, names);
}

// NUL bytes are written as <NUL> and swapped in by the lambda, because a NUL inside a string
// literal would cut it short when it becomes a QByteArray.
void TestCsvTable::refusesControlCharactersAndBrokenUtf8_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const auto nul = [](QByteArray text) {
        return text.replace("<NUL>", QByteArray(1, '\0'));
    };
    // Tab, unit separator, form feed and DEL are refused as well as NUL, each named by its U+ code
    // point, and quoting does not exempt them.
    QTest::newRow("NUL in a field") << nul("a,b\n1,x<NUL>y\n")
                                    << "line 2: the control character U+0000 is not allowed";
    QTest::newRow("NUL at the end of a field")
        << nul("a,b\n1,2\n3,4<NUL>\n") << "line 3: the control character U+0000";
    QTest::newRow("NUL in a quoted field, after a quoted line break")
        << nul("a,b\n1,\"x\ny<NUL>\"\n") << "line 3: the control character U+0000";
    QTest::newRow("NUL in the header") << nul("a<NUL>,b\n1,2\n") << "line 1: the control character U+0000";
    // The control check also runs after a Windows-1252 reading, not only on UTF-8 text.
    QTest::newRow("NUL in a Windows-1252 file")
        << nul("a,b\n1,S\xC3O<NUL>\n") << "line 2: the control character U+0000";
    QTest::newRow("tab") << QByteArray("a,b\n1,x\ty\n") << "line 2: the control character U+0009";
    QTest::newRow("unit separator") << QByteArray("a,b\n1,x\x1Fy\n")
                                    << "line 2: the control character U+001F";
    QTest::newRow("form feed in a quoted field")
        << QByteArray("a,b\n1,\"x\fy\"\n") << "line 2: the control character U+000C";
    QTest::newRow("DEL") << QByteArray("a,b\n1,\x7F\n") << "line 2: the control character U+007F";
    // After a UTF-8 mark there is no fallback to another encoding, so an invalid sequence is an
    // error that names its line.
    QTest::newRow("broken UTF-8 after its mark") << QByteArray("\xEF\xBB\xBF"
                                                               "a,b\n1,\xC3\x83\n2,\xC3O\n")
                                                 << "line 3: not valid UTF-8";
    QTest::newRow("UTF-8 cut in the middle of a character after its mark") << QByteArray("\xEF\xBB\xBF"
                                                                                         "a,b\n1,2\n3,\xC3")
                                                                           << "line 3: not valid UTF-8";
    // A UTF-16LE mark and a three-character header, to which each case appends a faulty body.
    const QByteArray utf16Header("\xFF\xFE"
                                 "a\0,\0b\0\n\0",
                                 10);
    // Five bytes leave half a code unit at the end.
    QTest::newRow("UTF-16 cut in the middle of a character")
        << utf16Header + QByteArray("1\0,\0x", 5) << "byte-order mark of UTF-16LE but is not valid UTF-16LE";
    // A leading surrogate is followed by an ordinary unit instead of its partner.
    QTest::newRow("UTF-16 with half of a surrogate pair")
        << utf16Header + QByteArray("1\0,\0\x3D\xD8x\0\n\0", 10)
        << "byte-order mark of UTF-16LE but is not valid UTF-16LE";
    // A trailing surrogate appears with no leading one before it.
    QTest::newRow("UTF-16 with the second half of a surrogate pair alone")
        << utf16Header + QByteArray("1\0,\0\x00\xDC\n\0", 8)
        << "byte-order mark of UTF-16LE but is not valid UTF-16LE";
    QTest::newRow("UTF-32 cut in the middle of a character")
        << QByteArray("\0\0\xFE\xFF\0\0\0a\0\0\0\n\0\0\0", 15)
        << "byte-order mark of UTF-32BE but is not valid UTF-32BE";
    // In UTF-32 a surrogate value is not a character, even though it occupies a whole four-byte
    // unit.
    QTest::newRow("UTF-32 with a surrogate")
        << QByteArray("\xFF\xFE\0\0a\0\0\0\n\0\0\0\x3D\xD8\0\0\n\0\0\0", 20)
        << "byte-order mark of UTF-32LE but is not valid UTF-32LE";
    // A four-byte unit whose value lies past the last Unicode code point is refused.
    QTest::newRow("UTF-32 beyond the last character")
        << QByteArray("\0\0\xFE\xFF\0\0\0a\0\0\0\n\x63\x6F\x64\x69\0\0\0\n", 20)
        << "byte-order mark of UTF-32BE but is not valid UTF-32BE";
}

void TestCsvTable::refusesControlCharactersAndBrokenUtf8() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        CsvTable::fromBytes(bytes);
        QFAIL("the bytes were accepted");
    } catch (const CsvError& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
}

void TestCsvTable::namesTheFileInMessages() {
    QTemporaryDir dir;
    const QString path = dir.filePath("bancos.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("codigo,banco\n1,A\n\n7,B\n");
    f.close();
    const CsvTable table = CsvTable::readFile(path);
    QCOMPARE(table.placeOf(1), path + ": line 4");
    QCOMPARE(CsvTable::parse("a\n1\n").placeOf(0), QString("line 2"));
    try {
        table.column("pagina");
        QFAIL("a missing column was found");
    } catch (const CsvError& e) {
        QCOMPARE(QString::fromStdString(e.what()), path + ": the header has no column \"pagina\"");
    }
}

// Each case gives a value and its expected display form, which is always wrapped in double quotes,
// even for an empty value.
void TestCsvTable::quotesValuesShortly_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("short") << "BANCO DO BRASIL"
                           << "\"BANCO DO BRASIL\"";
    // The limit is 40 characters: exactly 40 are kept whole, while 41 keep the first 40 and add
    // three dots inside the quotes.
    QTest::newRow("40 characters, whole") << QString(40, 'A') << "\"" + QString(40, 'A') + "\"";
    QTest::newRow("41 characters, cut") << QString(41, 'A') << "\"" + QString(40, 'A') + "...\"";
    // Even 20 million characters yield 40 characters and the dots, so the output stays short
    // whatever the input length.
    QTest::newRow("20 million characters, cut")
        << QString(20'000'000, 'B') << "\"" + QString(40, 'B') + "...\"";
    // CR and LF become backslash escapes, which keeps the quoted value on one line.
    QTest::newRow("line breaks on one line") << "1\r\n2"
                                             << "\"1\\r\\n2\"";
    // Other controls become \x followed by two lowercase hex digits, here NUL and DEL.
    QTest::newRow("other controls as codes") << QString("a") + QChar(0) + "b\x7F"
                                             << "\"a\\x00b\\x7f\"";
    QTest::newRow("accents kept") << "SÃO PAULO"
                                  << "\"SÃO PAULO\"";
    // A character outside the basic plane takes two code units; it is never cut in half.
    QTest::newRow("cut before a whole character")
        << QString(39, 'C') + QString::fromUtf8("\xF0\x9F\x98\x80") + "D"
        << "\"" + QString(39, 'C') + "...\"";
}

void TestCsvTable::quotesValuesShortly() {
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(quotedValue(value), quoted);
}

// column returns the zero-based position in the header, and a column whose values are empty, like
// pagina here, is still found.
void TestCsvTable::findsColumnsByName() {
    const CsvTable table = CsvTable::parse("codigo,banco,pagina\n1,X,\n");
    QCOMPARE(table.column("codigo"), 0);
    QCOMPARE(table.column("pagina"), 2);
    QVERIFY_THROWS_EXCEPTION(CsvError, table.column("nome"));
    QVERIFY_THROWS_EXCEPTION(CsvError, table.column("Banco")); // names are exact
}

// Both files come from the shared lists directory, and their row counts are compared with
// csvDataLines for the same path.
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

// QTemporaryDir gives a fresh directory, so the path cannot exist; the CsvError text must include
// it.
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

// Runs every slot of the class with the given arguments and returns the result of qExec, which is
// nonzero when any slot failed.
int runCsvTableTests(int argc, char** argv) {
    TestCsvTable t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_csvtable.moc"
