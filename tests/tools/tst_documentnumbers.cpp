/*
 * Checks the CPF and CNPJ helpers, the EAN-13 client id and the RandomPeople generator. Each known
 * number is reduced to its digits, and its leading part goes to the check-digit function, whose
 * result must equal the trailing two digits. Formatting the digits must rebuild the original
 * punctuated text. Random documents are checked with validators from the test support, and
 * determinism is checked by comparing generators built from the same seed.
 */
#include "tests/tools/admintestsupport.h"
#include "tools/documentnumbers.h"
#include "tools/randompeople.h"

#include <QRegularExpression>
#include <QtTest>

using namespace tv::admin;

namespace {
// Removes every character except the ASCII digits, so 529.982.247-25 becomes 52998224725.
QString digitsOf(const QString& text) {
    return QString(text).remove(QRegularExpression("[^0-9]"));
}
} // namespace

// Known valid numbers are published examples; generated ones are checked by the test's own rule.
class TestDocumentNumbers : public QObject {
    Q_OBJECT

private slots:
    void cpfCheckDigitsOfKnownNumbers_data();
    void cpfCheckDigitsOfKnownNumbers();
    void cnpjCheckDigitsOfKnownNumbers_data();
    void cnpjCheckDigitsOfKnownNumbers();
    void refusesWrongDigitCounts_data();
    void refusesWrongDigitCounts();
    void clientIdIsAnEan13OfTheCode_data();
    void clientIdIsAnEan13OfTheCode();
    void randomDocumentsAreValid();
    void sameSeedSameData();
};

void TestDocumentNumbers::cpfCheckDigitsOfKnownNumbers_data() {
    QTest::addColumn<QString>("cpf");
    for (const char* cpf :
         {"529.982.247-25", "111.444.777-35", "390.533.447-05", "000.000.001-91", "123.456.789-09"})
        QTest::newRow(cpf) << QString(cpf);
}

// Nine base digits give two check digits; 529982247 must give 25.
void TestDocumentNumbers::cpfCheckDigitsOfKnownNumbers() {
    QFETCH(QString, cpf);
    const QString digits = digitsOf(cpf);
    QCOMPARE(cpfCheckDigits(digits.left(9)), digits.right(2));
    QCOMPARE(formatCpf(digits), cpf);
}

void TestDocumentNumbers::cnpjCheckDigitsOfKnownNumbers_data() {
    QTest::addColumn<QString>("cnpj");
    for (const char* cnpj :
         {"11.222.333/0001-81", "11.444.777/0001-61", "00.000.000/0001-91", "60.701.190/0001-04"})
        QTest::newRow(cnpj) << QString(cnpj);
}

// Twelve base digits give two check digits; 112223330001 must give 81.
void TestDocumentNumbers::cnpjCheckDigitsOfKnownNumbers() {
    QFETCH(QString, cnpj);
    const QString digits = digitsOf(cnpj);
    QCOMPARE(cnpjCheckDigits(digits.left(12)), digits.right(2));
    QCOMPARE(formatCnpj(digits), cnpj);
}

// kind indexes the function array in the body: 0 is cpfCheckDigits, 1 cnpjCheckDigits, 2 formatCpf
// and 3 formatCnpj.
void TestDocumentNumbers::refusesWrongDigitCounts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("input");
    QTest::newRow("cpf short") << 0 << "12345678";
    QTest::newRow("cpf letter") << 0 << "12345678a";
    QTest::newRow("cnpj long") << 1 << "1234567800011";
    QTest::newRow("format cpf short") << 2 << "1234567890";
    // formatCnpj takes bare digits, so a number that is already formatted is refused.
    QTest::newRow("format cnpj formatted") << 3 << "11.222.333/0001-81";
}

void TestDocumentNumbers::refusesWrongDigitCounts() {
    QFETCH(int, kind);
    QFETCH(QString, input);
    // std::function lets the four functions, each taking and returning a QString, share one array
    // indexed by kind.
    const std::function<QString(const QString&)> functions[] = {cpfCheckDigits, cnpjCheckDigits, formatCpf,
                                                                formatCnpj};
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, functions[kind](input));
}

void TestDocumentNumbers::clientIdIsAnEan13OfTheCode_data() {
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("id");
    // The other rows leave the id empty, so only its structure is checked for them, not a fixed
    // value.
    QTest::newRow("GS1 example") << qint64(90123412345) << "5901234123457";
    for (qint64 code : {1LL, 9LL, 125LL, 99999LL, 12345678901LL})
        QTest::newRow(qPrintable(QString::number(code))) << code << QString();
}

void TestDocumentNumbers::clientIdIsAnEan13OfTheCode() {
    QFETCH(qint64, code);
    QFETCH(QString, id);
    // The id must pass the EAN check, start with 5 and hold the code in the 11 digits after it;
    // code 90123412345 gives 5901234123457.
    const QString made = clientId(code);
    if (!id.isEmpty())
        QCOMPARE(made, id);
    QVERIFY2(tv::test::eanValid(made), qPrintable(made));
    QVERIFY(made.startsWith('5'));
    QCOMPARE(made.mid(1, 11).toLongLong(), code);
}

// A fixed seed keeps the 2000 draws repeatable between runs.
void TestDocumentNumbers::randomDocumentsAreValid() {
    RandomPeople people(4242);
    for (int i = 0; i < 2000; ++i) {
        const QString cpf = people.cpf();
        const QString cnpj = people.cnpj();
        QVERIFY2(tv::test::cpfValid(cpf), qPrintable(cpf));
        QVERIFY2(tv::test::cnpjValid(cnpj), qPrintable(cnpj));
    }
}

// Each generator receives the same sequence of calls, so generators seeded with 7 must yield
// identical lists, while seed 8 must differ somewhere in the 50 rounds.
void TestDocumentNumbers::sameSeedSameData() {
    RandomPeople a(7), b(7), c(8);
    QStringList fromA, fromB, fromC;
    for (int i = 0; i < 50; ++i) {
        fromA << a.personName() + a.cpf() + a.phone();
        fromB << b.personName() + b.cpf() + b.phone();
        fromC << c.personName() + c.cpf() + c.phone();
    }
    QCOMPARE(fromA, fromB);
    QVERIFY(fromA != fromC);
}

int runDocumentNumberTests(int argc, char** argv) {
    TestDocumentNumbers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documentnumbers.moc"
