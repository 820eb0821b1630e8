/*
 * Checks the money, text, date, version and check-digit helpers declared in util/ufuncoes.h with
 * Qt Test. Each X_data slot declares columns and adds named rows, and QtTest runs the slot X once
 * per row, where QFETCH reads that row's values by column name. The anonymous-namespace helpers
 * support the checks: exact compares doubles as text, conversionErrorOf captures the
 * tv::ConversionError message, and referenceCents works out the expected rounding in integers. The
 * randomized tests seed a local generator from the global one and put the seed in every failure
 * message, so a failing run can be repeated with that seed.
 */
#include "util/ufuncoes.h"
#include "version.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Every digit of a double, so two results compare exactly and a failure shows both values.
QString exact(double value) {
    // Seventeen significant digits are enough to tell any two different doubles apart, so equal
    // strings mean equal values. A NaN prints as the same text both times, which lets the
    // non-finite test compare it even though NaN == NaN is false.
    return QString::number(value, 'g', 17);
}

QString spaces(int count) {
    return QString(count, u' ');
}

// The message of the conversion error that the call raises; fails the test when none is raised.
template <typename Call> QString conversionErrorOf(Call call) {
    // Only tv::ConversionError is caught, so any other exception escapes to QtTest and is reported
    // there. When nothing is thrown the result is an empty string, and each caller decides pass or
    // fail with isEmpty or contains.
    try {
        call();
    } catch (const tv::ConversionError& error) {
        return error.text();
    }
    return QString();
}

// NBR 5891 to whole cents for a value given exactly as `scaled` units of 10^-decimals (3 to 5
// decimals, so nothing lies beyond the fifth place and the tolerance never decides).
qint64 referenceCents(qint64 scaled, int decimals) {
    // Rounding is done on the magnitude and the sign is put back afterwards, so -2.355 and 2.355
    // round mirror-wise. |scaled| stays below 10^15, so the negation cannot overflow.
    const qint64 magnitude = scaled < 0 ? -scaled : scaled;
    // This is one unit of the discarded part counted in steps of 10^-decimals: 10 for 3 decimals,
    // 100 for 4 and 1000 for 5. The loop runs decimals - 2 times.
    qint64 unitOfLastDiscarded = 1;
    for (int i = 2; i < decimals; ++i) {
        unitOfLastDiscarded *= 10;
    }
    const qint64 cents = magnitude / unitOfLastDiscarded;
    const qint64 discarded = magnitude % unitOfLastDiscarded;
    const qint64 half = unitOfLastDiscarded / 2;
    // A tie raises only an odd kept cent. For 2.355 given as (2355, 3): cents 235, discarded 5,
    // half 5, and 235 is odd, so the result is 236. For 2.345 the cents are 234, which is even, so
    // the value stays at 234.
    const bool raise = discarded > half || (discarded == half && cents % 2 != 0);
    const qint64 rounded = raise ? cents + 1 : cents;
    return scaled < 0 ? -rounded : rounded;
}

// The digits of the largest finite double, 2^1024 - 2^971, written out.
const char* const kLargestDoubleDigits =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817"
    "15404589535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685"
    "08455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124"
    "858368";

// Integer digits with a period between groups of three, counted from the right.
QString withThousands(const QString& digits) {
    // Example: for "1234567" (size 7), (7 - i) % 3 is 0 at i = 1 and i = 4, which gives
    // "1.234.567". Index 0 never takes a period, so no group separator leads the text.
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += u'.';
        }
        text += digits[i];
    }
    return text;
}

double powerOfTen(int exponent) {
    // Callers only pass exponents up to 15, so the results are whole numbers below 2^53 that cast
    // to qint64 without loss.
    return std::pow(10.0, exponent);
}

} // namespace

// The private slots are the test functions QtTest discovers by introspection. A slot named X_data
// supplies the rows for X, and cleanup runs after each test function.
class TestUfuncoes : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void arredondaabnt_data();
    void arredondaabnt();
    void arredondaabntKeepsNonFiniteValues_data();
    void arredondaabntKeepsNonFiniteValues();
    void arredondaabntRejectsPlaces_data();
    void arredondaabntRejectsPlaces();
    void roundingMatchesReference_data();
    void roundingMatchesReference();

    void formatavalor_data();
    void formatavalor();
    void centavosabnt_data();
    void centavosabnt();
    void moneyOfNoNumberIsRefused_data();
    void moneyOfNoNumberIsRefused();

    void textovalor_data();
    void textovalor();
    void textovalorRefusesNonNumbers_data();
    void textovalorRefusesNonNumbers();
    void reformatavalor_data();
    void reformatavalor();
    void moneyTextsIgnoreTheLocale_data();
    void moneyTextsIgnoreTheLocale();

    void sonumeros_data();
    void sonumeros();
    void sodigitos_data();
    void sodigitos();

    void versaoprograma();

    void datas_data();
    void datas();
    void datatexto_data();
    void datatexto();

    void zerosesquerda_data();
    void zerosesquerda();
    void textobool_data();
    void textobool();
    void epar_data();
    void epar();

    void digitoean_data();
    void digitoean();
    void digitoeanRefusesNonDigits_data();
    void digitoeanRefusesNonDigits();
    void digitoeanDetectsEverySingleDigitChange();
};

void TestUfuncoes::cleanup() {
    // moneyTextsIgnoreTheLocale changes the process-wide default locale. Resetting it to C here
    // keeps one row's locale from reaching later tests.
    QLocale::setDefault(QLocale::c());
}

void TestUfuncoes::arredondaabnt_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("expected");

    // These rows expect the tie rule on the digits after the kept places: exactly half raises only
    // an odd last kept digit, and more than half always raises. Negative values mirror the
    // positive ones.
    QTest::newRow("tie, even kept digit truncates") << 2.345 << 2 << 2.34;
    QTest::newRow("tie, odd kept digit raises") << 2.355 << 2 << 2.36;
    QTest::newRow("5 then a digit raises") << 2.3451 << 2 << 2.35;
    QTest::newRow("below 50 truncates") << 2.3449 << 2 << 2.34;
    QTest::newRow("negative tie, odd") << -2.355 << 2 << -2.36;
    QTest::newRow("negative tie, even") << -2.345 << 2 << -2.34;
    // 0.125 is exactly representable, so this is a true tie. With an even kept digit it is
    // expected to truncate to 0.12.
    QTest::newRow("0.125 held below its decimal") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135") << 0.135 << 2 << 0.14;
    QTest::newRow("0.1251") << 0.1251 << 2 << 0.13;
    QTest::newRow("above 50") << 1.006 << 2 << 1.01;
    // With 2 places these rows expect an excess over the tie of up to 1e-8 to still count as a
    // tie, while 1.1e-8 or more raises.
    QTest::newRow("rest equal to the tolerance truncates") << 2.34500001 << 2 << 2.34;
    QTest::newRow("rest beyond the tolerance raises") << 2.345000011 << 2 << 2.35;
    QTest::newRow("rest well beyond the tolerance raises") << 2.3450001 << 2 << 2.35;
    // These rows expect the value first rounded half away from zero at the ninth decimal and the
    // tie rule applied after that. For example, 2.3549999996 becomes 2.355000000, an odd tie, and
    // so 2.36, while 2.3549999994 becomes 2.354999999 and so 2.35.
    QTest::newRow("ninth place rounds up into a tie") << 2.3549999996 << 2 << 2.36;
    QTest::newRow("half at the tenth place rounds away from zero") << 2.3549999995 << 2 << 2.36;
    QTest::newRow("ninth place rounds into an even tie") << 2.3449999996 << 2 << 2.34;
    QTest::newRow("ninth place stays below the tie") << 2.3549999994 << 2 << 2.35;
    QTest::newRow("tenth place dropped from a tie") << 2.3450000004 << 2 << 2.34;
    // A raise propagates through every nine, e.g. 999999.995 to 1000000.00, including at twelve
    // integer digits.
    QTest::newRow("carry into the units") << 0.995 << 2 << 1.0;
    QTest::newRow("carry through nines") << 999999.995 << 2 << 1000000.0;
    QTest::newRow("large tie, odd") << 123456789012.355 << 2 << 123456789012.36;
    QTest::newRow("large tie, even") << 123456789012.345 << 2 << 123456789012.34;
    QTest::newRow("large negative") << -123456789012.355 << 2 << -123456789012.36;
    QTest::newRow("largest carry") << 999999999999.995 << 2 << 1000000000000.0;
    QTest::newRow("small negative becomes plain zero") << -0.004 << 2 << 0.0;
    QTest::newRow("zero") << 0.0 << 2 << 0.0;
    // The double sum lies slightly above 0.3, and the row expects the nearest double to 0.3, not
    // the sum.
    QTest::newRow("sum held above its decimal") << 0.1 + 0.2 << 2 << 0.3;
    QTest::newRow("0 places, even tie") << 2.5 << 0 << 2.0;
    QTest::newRow("0 places, odd tie") << 3.5 << 0 << 4.0;
    QTest::newRow("0 places, beyond tie") << 2.51 << 0 << 3.0;
    QTest::newRow("3 places, even tie") << 1.0005 << 3 << 1.0;
    QTest::newRow("3 places, odd tie") << 1.0015 << 3 << 1.002;
    // Seven places is the largest count accepted; arredondaabntRejectsPlaces expects 8 to be
    // refused.
    QTest::newRow("7 places, even tie") << 0.000000250 << 7 << 0.0000002;
    QTest::newRow("7 places, digit beyond") << 0.000000251 << 7 << 0.0000003;
}

void TestUfuncoes::arredondaabnt() {
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(double, expected);
    // Comparing through exact makes the check bit-for-bit and shows all 17 digits of both values
    // on failure.
    QCOMPARE(exact(::arredondaabnt(value, places)), exact(expected));
}

void TestUfuncoes::arredondaabntKeepsNonFiniteValues_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void TestUfuncoes::arredondaabntKeepsNonFiniteValues() {
    QFETCH(double, value);
    // Infinities and NaN are expected back unchanged rather than rounded or rejected.
    QCOMPARE(exact(::arredondaabnt(value, 2)), exact(value));
}

void TestUfuncoes::arredondaabntRejectsPlaces_data() {
    QTest::addColumn<int>("places");
    QTest::newRow("negative") << -1;
    QTest::newRow("beyond the deciding digits") << 8;
}

void TestUfuncoes::arredondaabntRejectsPlaces() {
    QFETCH(int, places);
    // Places outside 0 through 7 are expected to throw std::out_of_range whatever the value; 1.5
    // is only a placeholder argument.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, ::arredondaabnt(1.5, places));
}

void TestUfuncoes::roundingMatchesReference_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("magnitudeDigits"); // values up to 10^magnitudeDigits
    // In every row decimals + magnitudeDigits is 15, so |scaled| < 10^15 < 2^53 and each scaled
    // integer becomes a double exactly.
    QTest::newRow("mills, small") << 3 << 3;
    QTest::newRow("mills, up to 10^12") << 3 << 12;
    QTest::newRow("ten-thousandths, up to 10^11") << 4 << 11;
    QTest::newRow("hundred-thousandths, up to 10^10") << 5 << 10;
}

// Random values with a few decimals, written exactly in decimal and read as the nearest double,
// against integer arithmetic on their decimal digits.
void TestUfuncoes::roundingMatchesReference() {
    QFETCH(int, decimals);
    QFETCH(int, magnitudeDigits);
    // A fresh seed each run widens coverage over time. It goes into every failure message so a
    // failing sequence can be replayed.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    // The limit is 10^15 for every row.
    const auto limit = static_cast<qint64>(powerOfTen(decimals + magnitudeDigits));
    for (int i = 0; i < 20000; ++i) {
        // bounded includes the lower bound and excludes the upper, so scaled lies in [-10^15,
        // 10^15).
        const qint64 scaled = random.bounded(-limit, limit);
        // Dividing an exact integer by an exact power of ten gives the double nearest the decimal
        // value.
        const double value = double(scaled) / powerOfTen(decimals);
        const qint64 expectedCents = referenceCents(scaled, decimals);
        const QByteArray where = QStringLiteral("value %1 (seed %2)").arg(exact(value)).arg(seed).toUtf8();

        // Each of the 20000 values is checked four ways: centavosabnt directly, arredondaabnt at 2
        // places, the cents read back from the formatavalor text, and the parsed text against the
        // rounded double.
        QVERIFY2(::centavosabnt(value) == expectedCents, where.constData());
        QVERIFY2(exact(::arredondaabnt(value, 2)) == exact(double(expectedCents) / 100.0), where.constData());
        const QString text = ::formatavalor(value);
        // textovalor returns a double, so it is scaled by 100 and rounded to an integer before the
        // cents are compared.
        QVERIFY2(qRound64(::textovalor(text) * 100.0) == expectedCents, where.constData());
        QVERIFY2(exact(::textovalor(text)) == exact(::arredondaabnt(value, 2)), where.constData());
    }
}

void TestUfuncoes::formatavalor_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << spaces(10) + "0,00";
    // This is the widest value that fills the 14 characters without a sign; the negative
    // counterpart is one digit shorter to leave room for the minus.
    QTest::newRow("largest that fits") << 999999999.99 << "999.999.999,99";
    QTest::newRow("most negative that fits") << -99999999.99 << "-99.999.999,99";
    QTest::newRow("thousands") << 1234.5 << spaces(6) + "1.234,50";
    QTest::newRow("negative thousands") << -1234.5 << spaces(5) + "-1.234,50";
    QTest::newRow("two decimals") << 12.5 << spaces(9) + "12,50";
    QTest::newRow("millions") << 1234567.891 << spaces(2) + "1.234.567,89";
    QTest::newRow("exactly three digits") << 100.0 << spaces(8) + "100,00";
    QTest::newRow("0.125 ties to even") << 0.125 << spaces(10) + "0,12";
    QTest::newRow("0.135 ties to even") << 0.135 << spaces(10) + "0,14";
    QTest::newRow("0.1251 raises") << 0.1251 << spaces(10) + "0,13";
    QTest::newRow("rounding carries into a new group") << 999.995 << spaces(6) + "1.000,00";
    // A negative value that rounds to zero is expected without a minus sign, and so are negative
    // zero and the subnormal rows below.
    QTest::newRow("small negative shows no sign") << -0.004 << spaces(10) + "0,00";
    QTest::newRow("billion kept whole") << 1e9 << "1.000.000.000,00";
    QTest::newRow("minus hundred million kept whole") << -1e8 << "-100.000.000,00";
    // 1e17 is 1e19 cents, more than qint64 holds, yet its text is still expected exactly.
    QTest::newRow("beyond 64-bit cents kept whole") << 1e17 << "100.000.000.000.000.000,00";
    // Whether the text fits is decided by the rounded value, not by the value before rounding.
    QTest::newRow("rounds down to the most negative that fits") << -99999999.994 << "-99.999.999,99";
    // -99999999.999 rounds to -100000000.00, which is 15 characters, so the row expects it wider
    // than the field and unpadded.
    QTest::newRow("rounds across minus hundred million") << -99999999.999 << "-100.000.000,00";
    QTest::newRow("odd tie rounds across minus hundred million") << -99999999.995 << "-100.000.000,00";
    QTest::newRow("rounds down to the largest that fits") << 999999999.994 << "999.999.999,99";
    QTest::newRow("odd tie rounds across a billion") << 999999999.995 << "1.000.000.000,00";
    QTest::newRow("negative zero") << -0.0 << spaces(10) + "0,00";
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << spaces(10) + "0,00";
    QTest::newRow("negative smallest subnormal")
        << -std::numeric_limits<double>::denorm_min() << spaces(10) + "0,00";
    // The full integer digits of the largest double are expected, grouped in threes, with nothing
    // truncated or written in exponent form.
    QTest::newRow("largest finite double")
        << std::numeric_limits<double>::max() << withThousands(kLargestDoubleDigits) + ",00";
    QTest::newRow("most negative finite double")
        << std::numeric_limits<double>::lowest() << "-" + withThousands(kLargestDoubleDigits) + ",00";
}

void TestUfuncoes::formatavalor() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::formatavalor(value), expected);
}

void TestUfuncoes::centavosabnt_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("tie to even") << 0.125 << qint64(12);
    QTest::newRow("negative tie to odd") << -2.355 << qint64(-236);
    QTest::newRow("thousands") << 1234.5 << qint64(123450);
    // The carry reaches 10^14 cents.
    QTest::newRow("largest with carry") << 999999999999.995 << qint64(100000000000000);
    // 9e16 gives 9e18 cents, just below the qint64 maximum of about 9.22e18.
    QTest::newRow("near the 64-bit limit") << 9e16 << qint64(9000000000000000000);
    QTest::newRow("small negative") << -0.004 << qint64(0);
}

void TestUfuncoes::centavosabnt() {
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(::centavosabnt(value), expected);
}

void TestUfuncoes::moneyOfNoNumberIsRefused_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("formattable");
    // centavosabnt is expected to refuse every row, while formatavalor refuses only the non-finite
    // ones. The ±1e17 rows overflow qint64 cents but still have decimal text.
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("cents beyond 64 bits") << 1e17 << true;
    QTest::newRow("negative cents beyond 64 bits") << -1e17 << true;
}

void TestUfuncoes::moneyOfNoNumberIsRefused() {
    QFETCH(double, value);
    QFETCH(bool, formattable);
    // The lambdas discard the return values; only whether a conversion error is raised matters
    // here.
    QVERIFY(!conversionErrorOf([&] { ::centavosabnt(value); }).isEmpty());
    QCOMPARE(conversionErrorOf([&] { ::formatavalor(value); }).isEmpty(), formattable);
}

void TestUfuncoes::textovalor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Empty text is expected to read as zero, not as an error.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("formatted") << "1.234,56" << 1234.56;
    QTest::newRow("formatted with padding") << spaces(6) + "1.234,50" << 1234.5;
    QTest::newRow("one decimal") << "1234,5" << 1234.5;
    QTest::newRow("currency sign") << "R$ 1.234,50" << 1234.5;
    QTest::newRow("negative") << "-12,50" << -12.5;
    QTest::newRow("negative after a currency sign") << "R$ -0,01" << -0.01;
    QTest::newRow("no integer digits") << ",5" << 0.5;
    QTest::newRow("no decimals after the comma") << "5," << 5.0;
    QTest::newRow("integer") << "42" << 42.0;
    // The period is only a thousands separator, so "12.345" reads as twelve thousand three hundred
    // forty-five.
    QTest::newRow("period is only a separator") << "12.345" << 12345.0;
    // The letter is dropped and "1,53" is left, so no exponent is read.
    QTest::newRow("letters dropped") << "1,5e3" << 1.53;
    QTest::newRow("large") << "999.999.999.999,99" << 999999999999.99;
    QTest::newRow("many decimals") << "0,1234567890123" << 0.1234567890123;
    // An underflow to zero is accepted, while overflow past the largest double is refused in the
    // other test.
    QTest::newRow("too small to hold") << "0," + QString(400, u'0') + "1" << 0.0;
}

void TestUfuncoes::textovalor() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(exact(::textovalor(text)), exact(expected));
}

void TestUfuncoes::textovalorRefusesNonNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("only a minus") << "-";
    QTest::newRow("lone comma") << ",";
    QTest::newRow("minus and comma") << "-,";
    QTest::newRow("two commas") << "12,3,4";
    QTest::newRow("minus between digits") << "1-2";
    QTest::newRow("trailing minus") << "12,50-";
    QTest::newRow("two minus signs") << "--5";
    QTest::newRow("currency sign alone") << "R$";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("too large to hold") << QString(400, u'9');
    // 1.8e308 lies just above the largest double, about 1.797e308, so it is expected to be refused
    // rather than turned into infinity.
    QTest::newRow("just beyond the largest double") << "18" + QString(307, u'0');
}

void TestUfuncoes::textovalorRefusesNonNumbers() {
    QFETCH(QString, text);
    const QString message = conversionErrorOf([&] { ::textovalor(text); });
    // The message must quote the offending text in single quotes, and reformatavalor must raise
    // the very same message.
    QVERIFY2(message.contains("'" + text + "'"), qPrintable(message));
    QCOMPARE(conversionErrorOf([&] { ::reformatavalor(text); }), message);
}

void TestUfuncoes::reformatavalor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each row's text is read as a value and written back in the padded formatavalor layout.
    QTest::newRow("typed with one decimal") << "1234,5" << spaces(6) + "1.234,50";
    QTest::newRow("with currency and thousands") << "R$ 1.234,50" << spaces(6) + "1.234,50";
    QTest::newRow("typed with two decimals") << "1234,50" << spaces(6) + "1.234,50";
    QTest::newRow("empty edit") << "" << spaces(10) + "0,00";
    QTest::newRow("rounded on leaving") << "0,125" << spaces(10) + "0,12";
    // Rounding happens on output: -1234.555 ties with an odd kept digit, so it becomes -1.234,56.
    QTest::newRow("negative rounded") << "-1.234,555" << spaces(5) + "-1.234,56";
    QTest::newRow("already formatted") << spaces(2) + "1.234.567,89" << spaces(2) + "1.234.567,89";
    // Every character but the digits, the comma and the minus is dropped, even bytes that were not
    // UTF-8; what is left rounds across the field's edge.
    QTest::newRow("junk around a value that rounds across the edge")
        << QString::fromUtf8("-\x05 9*9999999,999\xff\xfe") << "-100.000.000,00";
    QTest::newRow("just inside the edge") << "-99.999.999,994"
                                          << "-99.999.999,99";
    QTest::newRow("negative zero") << "-0,00" << spaces(10) + "0,00";
    QTest::newRow("negative value that rounds to zero") << "-0,004" << spaces(10) + "0,00";
    // The digit string is parsed back to the largest double and written out whole.
    QTest::newRow("largest finite double")
        << QString::fromLatin1(kLargestDoubleDigits) << withThousands(kLargestDoubleDigits) + ",00";
}

void TestUfuncoes::reformatavalor() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::reformatavalor(text), expected);
}

void TestUfuncoes::moneyTextsIgnoreTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil);
}

void TestUfuncoes::moneyTextsIgnoreTheLocale() {
    QFETCH(QLocale, locale);
    // The default locale is set per row; cleanup restores C afterwards.
    QLocale::setDefault(locale);
    // The expected text keeps comma decimals and period groups under every locale row: 13
    // characters plus one leading space.
    QCOMPARE(::formatavalor(-1234567.891), spaces(1) + "-1.234.567,89");
    QCOMPARE(exact(::textovalor("1.234,56")), exact(1234.56));
    QCOMPARE(::reformatavalor("1234,5"), spaces(6) + "1.234,50");
    // Two commas are refused no matter which separators the locale uses.
    QVERIFY(!conversionErrorOf([] { ::textovalor("1,2,3"); }).isEmpty());
}

void TestUfuncoes::sonumeros_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("separators dropped") << "1.2-3"
                                        << "123";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no digits") << "abc"
                               << "";
    QTest::newRow("money text") << "R$ 1.234,56"
                                << "123456";
    QTest::newRow("order kept") << "9a8b7"
                                << "987";
    // Only ASCII 0 to 9 count as digits; digits from other scripts are dropped.
    QTest::newRow("other scripts' digits dropped") << QString::fromUtf8("\u0661\u0662\uFF13") << "";
}

void TestUfuncoes::sonumeros() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::sonumeros(text), expected);
}

void TestUfuncoes::sodigitos_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // Empty text is expected to count as all digits.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("every digit") << "0123456789" << true;
    QTest::newRow("with a period") << "123.4" << false;
    QTest::newRow("leading space") << " 1" << false;
    QTest::newRow("trailing letter") << "12a" << false;
    QTest::newRow("minus sign") << "-1" << false;
    QTest::newRow("other scripts' digits") << QString::fromUtf8("\u0661\u0662") << false;
}

void TestUfuncoes::sodigitos() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(::sodigitos(text), expected);
}

void TestUfuncoes::versaoprograma() {
    const QString version = ::versaoprograma();
    // The version must be four dot-separated decimal numbers, and each part must match its macro
    // from version.h.
    QVERIFY2(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(version).hasMatch(),
             qPrintable(version));
    QCOMPARE(version, QStringLiteral(TARVOLIN_VERSION));
    const QStringList parts = version.split('.');
    QCOMPARE(parts.at(0).toInt(), TARVOLIN_VERSION_MAJOR);
    QCOMPARE(parts.at(1).toInt(), TARVOLIN_VERSION_MINOR);
    QCOMPARE(parts.at(2).toInt(), TARVOLIN_VERSION_RELEASE);
    QCOMPARE(parts.at(3).toInt(), TARVOLIN_VERSION_BUILD);
}

void TestUfuncoes::datas_data() {
    QTest::addColumn<QString>("text");
    // The rows expect exactly two-digit day, two-digit month and four-digit year separated by
    // slashes, with no trimming or other separators.
    QTest::addColumn<QDate>("expected"); // invalid when the text is not a date

    QTest::newRow("leap day of a leap year") << "29/02/2024" << QDate(2024, 2, 29);
    QTest::newRow("leap day of a common year") << "29/02/2023" << QDate();
    QTest::newRow("31 in a 30-day month") << "31/04/2024" << QDate();
    // 1900 is divisible by 100 but not by 400, so it has no leap day, while 2000 does.
    QTest::newRow("leap day of a century") << "29/02/1900" << QDate();
    QTest::newRow("leap day of a 400th year") << "29/02/2000" << QDate(2000, 2, 29);
    QTest::newRow("the repair date") << "01/01/1800" << QDate(1800, 1, 1);
    QTest::newRow("last day of the calendar") << "31/12/9999" << QDate(9999, 12, 31);
    QTest::newRow("empty mask") << "  /  /    " << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("day zero") << "00/01/2024" << QDate();
    QTest::newRow("month zero") << "01/00/2024" << QDate();
    QTest::newRow("month 13") << "01/13/2024" << QDate();
    QTest::newRow("year zero") << "01/02/0000" << QDate();
    QTest::newRow("one-digit day") << "1/02/2024" << QDate();
    QTest::newRow("two-digit year") << "01/02/24" << QDate();
    QTest::newRow("dashes") << "01-02-2024" << QDate();
    QTest::newRow("ISO order") << "2024-02-29" << QDate();
    QTest::newRow("trailing space") << "01/02/2024 " << QDate();
    QTest::newRow("partly typed") << "01/02/20  " << QDate();
    QTest::newRow("letters") << "ab/cd/efgh" << QDate();
    QTest::newRow("other scripts' digits")
        << QString::fromUtf8("\u0660\u0661/\u0660\u0662/\u0662\u0660\u0662\u0664") << QDate();
}

void TestUfuncoes::datas() {
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    // datavalida must agree with the row's validity. For valid text, textodata must give the date
    // and datatexto must give back the same text; invalid text must make textodata raise an error
    // quoting the input.
    QCOMPARE(::datavalida(text), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(::textodata(text), expected);
        QCOMPARE(::datatexto(expected), text);
    } else {
        const QString message = conversionErrorOf([&] { ::textodata(text); });
        QVERIFY2(message.contains("'" + text + "'"), qPrintable(message));
    }
}

void TestUfuncoes::datatexto_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one-digit day and month") << QDate(2024, 2, 5) << "05/02/2024";
    QTest::newRow("two-digit day and month") << QDate(1999, 12, 31) << "31/12/1999";
    // An invalid date is expected to give empty text rather than an error.
    QTest::newRow("invalid date") << QDate() << "";
}

void TestUfuncoes::datatexto() {
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(::datatexto(date), expected);
}

void TestUfuncoes::zerosesquerda_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("client number") << qint64(42) << 11 << "00000000042";
    QTest::newRow("one digit") << qint64(7) << 3 << "007";
    // When the number has more digits than the width, only the rightmost width digits are
    // expected, so 12345 at width 3 gives "345".
    QTest::newRow("longer than the width") << qint64(12345) << 3 << "345";
    QTest::newRow("exactly the width") << qint64(123) << 3 << "123";
    QTest::newRow("zero") << qint64(0) << 4 << "0000";
    // The qint64 maximum has 19 digits, so width 21 adds two zeros.
    QTest::newRow("largest number") << std::numeric_limits<qint64>::max() << 21 << "009223372036854775807";
    // A width of zero or less is expected to give empty text.
    QTest::newRow("width zero") << qint64(5) << 0 << "";
    QTest::newRow("negative width") << qint64(5) << -1 << "";
}

void TestUfuncoes::zerosesquerda() {
    QFETCH(qint64, number);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(::zerosesquerda(number, width), expected);
}

void TestUfuncoes::textobool_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // Only "true" in any letter case is expected to read as true; no trimming is applied and
    // nothing else, not even "1", counts.
    QTest::newRow("lower case") << "true" << true;
    QTest::newRow("display text") << "True" << true;
    QTest::newRow("upper case") << "TRUE" << true;
    QTest::newRow("mixed case") << "tRuE" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("false") << "False" << false;
    QTest::newRow("one") << "1" << false;
    QTest::newRow("leading space") << " TRUE" << false;
    QTest::newRow("trailing space") << "TRUE " << false;
    QTest::newRow("abbreviated") << "T" << false;
}

void TestUfuncoes::textobool() {
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(::textobool(text), expected);
}

void TestUfuncoes::epar_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<bool>("expected");
    QTest::newRow("zero") << qint64(0) << true;
    QTest::newRow("one") << qint64(1) << false;
    QTest::newRow("two") << qint64(2) << true;
    // Negative odd numbers must also read as odd. The qint64 minimum is even, the maximum odd.
    QTest::newRow("minus one") << qint64(-1) << false;
    QTest::newRow("minus two") << qint64(-2) << true;
    QTest::newRow("minus three") << qint64(-3) << false;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << true;
}

void TestUfuncoes::epar() {
    QFETCH(qint64, number);
    QFETCH(bool, expected);
    QCOMPARE(::epar(number), expected);
}

void TestUfuncoes::digitoean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The check digit weights the 12 digits 1, 3, 1, 3 and so on from the left and completes the
    // sum to a multiple of ten. Here 5+0+2+4+2+4 = 17 and 3 × (9+1+3+1+3+5) = 66, which gives 83
    // and so 7.
    QTest::newRow("worked example") << "590123412345"
                                    << "7";
    // 1 × 1 + 3 × 3 = 10 is already a multiple of ten, so the check digit is 0, not 10.
    QTest::newRow("weighted sum a multiple of ten") << "130000000000"
                                                    << "0";
    QTest::newRow("all zeros") << "000000000000"
                               << "0";
    QTest::newRow("retail code") << "400638133393"
                                 << "1";
    QTest::newRow("book number") << "978030640615"
                                 << "7";
    // Only the first 12 characters are read, so a 13th digit or trailing letters change nothing.
    QTest::newRow("only the first 12 count") << "5901234123457"
                                             << "7";
    QTest::newRow("anything after 12 ignored") << "590123412345abc"
                                               << "7";
    // "500000000042" gives 5 × 1 + 4 × 1 + 2 × 3 = 15, so the check digit is 5.
    QTest::newRow("client identifier") << "5" + ::zerosesquerda(42, 11) << "5";
}

void TestUfuncoes::digitoean() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::digitoean(text), expected);
}

void TestUfuncoes::digitoeanRefusesNonDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("letter last") << "59012341234a";
    QTest::newRow("letter first") << "a90123412345";
    QTest::newRow("space inside") << "5901234 2345";
    QTest::newRow("minus sign") << "-90123412345";
    // Text must have 12 leading characters that are all digits; anything shorter, or a non-digit
    // within them, must raise a conversion error.
    QTest::newRow("too short") << "59012341234";
    QTest::newRow("empty") << "";
}

void TestUfuncoes::digitoeanRefusesNonDigits() {
    QFETCH(QString, text);
    QVERIFY(!conversionErrorOf([&] { ::digitoean(text); }).isEmpty());
}

// Weights 1 and 3 are both prime to ten, so a change of any one digit changes the check digit, and
// the check digit completes the weighted sum to a multiple of ten.
void TestUfuncoes::digitoeanDetectsEverySingleDigitChange() {
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 200; ++round) {
        QString code;
        for (int i = 0; i < 12; ++i) {
            // Each of the 12 characters is a random ASCII digit.
            code += QChar(u'0' + random.bounded(10));
        }
        const QString check = ::digitoean(code);
        const QByteArray where = QStringLiteral("%1 (seed %2)").arg(code).arg(seed).toUtf8();
        QVERIFY2(check.size() == 1 && ::sodigitos(check), where.constData());

        // The sum is recomputed over all 13 digits with the same alternating weights, so the
        // returned digit must make it divisible by ten.
        int weightedSum = 0;
        const QString full = code + check;
        for (int i = 0; i < full.size(); ++i) {
            weightedSum += (full[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
        }
        QVERIFY2(weightedSum % 10 == 0, where.constData());

        for (int position = 0; position < 12; ++position) {
            QString changed = code;
            // Adding 1 to 9 modulo ten always yields a digit different from the original one. Its
            // weighted difference, 1 or 3 times 1 to 9, is never a multiple of ten, so the check
            // digit has to change.
            changed[position] = QChar(u'0' + (code[position].unicode() - u'0' + 1 + random.bounded(9)) % 10);
            QVERIFY2(::digitoean(changed) != check,
                     (where + " changed at " + QByteArray::number(position)).constData());
        }
    }
}

// Builds a main that runs the tests with a QCoreApplication and no GUI. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUfuncoes)
#include "test_ufuncoes.moc"
