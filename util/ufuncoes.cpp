#include "util/ufuncoes.h"

#include "version.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

constexpr int moneyPlaces = 2;
constexpr qsizetype moneyWidth = 14;
// Rounding works on the magnitude brought to this many decimal places.
constexpr int workingPlaces = 9;
// The two digits that decide the rounding must both lie within the working places.
constexpr int maxRoundingPlaces = workingPlaces - 2;
// A tie with an even last kept digit is raised only when what follows the first discarded digit
// exceeds 0.00001 of a unit of that digit.
constexpr qint64 toleranceInverse = 100000;
constexpr int eanDataDigits = 12;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int digitValue(char digit) {
    return digit - '0';
}

QString invalidValueMessage(const QString& text) {
    return QStringLiteral("'%1' não é um valor válido").arg(text);
}

QString valueOutOfRangeMessage(const QString& text) {
    return QStringLiteral("'%1' está fora da faixa dos valores aceitos").arg(text);
}

// A non-negative decimal number held as its digits, of which the last `places` are decimals; there
// is always at least one integer digit.
struct Decimal {
    std::string digits;
    int places = 0;

    std::string integerPart() const { return digits.substr(0, digits.size() - places); }
    std::string fractionPart() const { return digits.substr(digits.size() - places); }
    bool isZero() const {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    }
};

// Adds one unit of the last digit, carrying to the left.
void raiseLastDigit(std::string& digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return;
        }
        *digit = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude at the working places, rounding half away from zero. It starts from the shortest
// decimal that reads back as the same double, the amount as it was typed or stored, not from its
// binary approximation: 2.345 (held as 2.34499999...) counts as 2.345, and so does the .355 of
// 123456789012.355, whose binary error is far larger than the working places.
Decimal atWorkingPlaces(double magnitude) {
    // Room for the longest fixed-notation text of any double (about 330 characters).
    std::array<char, 512> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed);
    if (error != std::errc()) {
        throw std::length_error("decimal text of a double does not fit its buffer");
    }
    const std::string_view text(buffer.data(), end);
    const auto point = text.find('.');
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    const std::string_view kept = fraction.substr(0, workingPlaces);

    Decimal result{std::string(text.substr(0, point)), workingPlaces};
    result.digits += kept;
    result.digits.append(workingPlaces - kept.size(), '0');
    if (fraction.size() > kept.size() && fraction[kept.size()] >= '5') {
        raiseLastDigit(result.digits);
    }
    return result;
}

// Whether the digits after the first discarded one, read as a fraction of a unit of that digit,
// exceed the tolerance. At most 8 digits, so the arithmetic is exact.
bool exceedsTolerance(std::string_view rest) {
    qint64 numerator = 0;
    qint64 denominator = 1;
    for (const char digit : rest) {
        numerator = numerator * 10 + digitValue(digit);
        denominator *= 10;
    }
    return numerator * toleranceInverse > denominator;
}

// NBR 5891 on a magnitude at the working places: the first two discarded digits decide; below 50
// truncates, above 50 raises, and exactly 50 raises an odd last digit, or an even one only when
// more than the tolerance follows.
Decimal roundAbnt(const Decimal& working, int places) {
    const std::size_t keptSize = working.digits.size() - (working.places - places);
    const std::string_view discarded = std::string_view(working.digits).substr(keptSize);
    const int deciding = digitValue(discarded[0]) * 10 + digitValue(discarded[1]);

    Decimal result{working.digits.substr(0, keptSize), places};
    bool raise = deciding > 50;
    if (deciding == 50) {
        const bool lastKeptOdd = digitValue(result.digits.back()) % 2 != 0;
        raise = lastKeptOdd || exceedsTolerance(discarded.substr(1));
    }
    if (raise) {
        raiseLastDigit(result.digits);
    }
    return result;
}

struct SignedDecimal {
    bool negative = false;
    Decimal magnitude;
};

// The sign is set aside and put back, except on a result of zero, which is never negative (so a
// small negative value does not show as "-0,00").
SignedDecimal roundFinite(double value, int places) {
    Decimal magnitude = roundAbnt(atWorkingPlaces(std::fabs(value)), places);
    const bool negative = value < 0 && !magnitude.isZero();
    return {negative, std::move(magnitude)};
}

SignedDecimal roundMoney(double value) {
    if (!std::isfinite(value)) {
        throw tv::ConversionError(invalidValueMessage(QString::number(value)));
    }
    return roundFinite(value, moneyPlaces);
}

// Groups of three integer digits joined by the period, the decimal comma and the decimals.
QString moneyText(const SignedDecimal& value) {
    const std::string integer = value.magnitude.integerPart();
    QString text;
    if (value.negative) {
        text += u'-';
    }
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) {
            text += u'.';
        }
        text += QLatin1Char(integer[i]);
    }
    text += u',';
    text += QLatin1String(value.magnitude.fractionPart());
    return text;
}

// The characters a money text is read from: the decimal comma, the minus sign and the digits.
QString moneyCharacters(const QString& text) {
    QString kept;
    for (const QChar c : text) {
        if (c == u',' || c == u'-' || isAsciiDigit(c)) {
            kept += c;
        }
    }
    return kept;
}

struct PlainNumber {
    bool negative = false;
    std::string integer;
    std::string fraction;
};

// An optional leading minus, digits, and at most one decimal comma, with at least one digit.
std::optional<PlainNumber> readPlainNumber(const QString& kept) {
    PlainNumber number;
    qsizetype i = 0;
    if (i < kept.size() && kept[i] == u'-') {
        number.negative = true;
        ++i;
    }
    bool afterComma = false;
    for (; i < kept.size(); ++i) {
        const QChar c = kept[i];
        if (isAsciiDigit(c)) {
            (afterComma ? number.fraction : number.integer) += char(c.unicode());
        } else if (c == u',' && !afterComma) {
            afterComma = true;
        } else {
            return std::nullopt; // a second comma or a minus that is not in front
        }
    }
    if (number.integer.empty() && number.fraction.empty()) {
        return std::nullopt;
    }
    return number;
}

double toDouble(const PlainNumber& number, const QString& original) {
    const std::string integer = number.integer.empty() ? "0" : number.integer;
    std::string text; // by appends, for the same GCC 12 warning
    if (number.negative)
        text += '-';
    text += integer;
    text += '.';
    text += number.fraction;
    text += '0';
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is an error, never a wrong amount.
        if (std::all_of(integer.begin(), integer.end(), [](char c) { return c == '0'; })) {
            return 0;
        }
        throw tv::ConversionError(valueOutOfRangeMessage(original));
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        throw tv::ConversionError(invalidValueMessage(original));
    }
    return value;
}

// The number written by `count` digits from the position, or -1 when one of them is not a digit.
int readDigits(const QString& text, qsizetype from, qsizetype count) {
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isAsciiDigit(text[i])) {
            return -1;
        }
        number = number * 10 + (text[i].unicode() - u'0');
    }
    return number;
}

std::optional<QDate> readDate(const QString& text) {
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/') {
        return std::nullopt;
    }
    const int day = readDigits(text, 0, 2);
    const int month = readDigits(text, 3, 2);
    const int year = readDigits(text, 6, 4);
    if (day < 0 || month < 0 || year < 0) {
        return std::nullopt;
    }
    const QDate date(year, month, day); // invalid for year 0 and for days the calendar lacks
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

} // namespace

QString sonumeros(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            digits += c;
        }
    }
    return digits;
}

bool sodigitos(const QString& text) {
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

QString versaoprograma() {
    return QString::asprintf("%d.%d.%d.%d", TARVOLIN_VERSION_MAJOR, TARVOLIN_VERSION_MINOR,
                             TARVOLIN_VERSION_RELEASE, TARVOLIN_VERSION_BUILD);
}

double arredondaabnt(double value, int places) {
    if (places < 0 || places > maxRoundingPlaces) {
        throw std::out_of_range("arredondaabnt rounds to 0..7 decimal places");
    }
    if (!std::isfinite(value)) {
        return value;
    }
    const SignedDecimal rounded = roundFinite(value, places);
    // Built by appends: GCC 12 at -O3 misreads `const char* + std::string` (bug 105329).
    std::string text;
    if (rounded.negative)
        text += '-';
    text += rounded.magnitude.integerPart();
    text += '.';
    text += rounded.magnitude.fractionPart();
    text += '0';
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

qint64 centavosabnt(double value) {
    // An amount typed to the cent, as nearly every stored one is, lies within a hair of a whole
    // number of cents, and the rounding below gives exactly that number: under 10^11 the double's
    // own error and the product's stay under a thousandth of a cent, so the two digits the rule looks
    // at are 00 or 99. The decimal work is left for the rest, a list of a million amounts adds up
    // several times faster.
    if (std::fabs(value) < 1e11) {
        const double cents = value * 100.0;
        const double whole = std::nearbyint(cents);
        if (std::fabs(cents - whole) < 1e-6)
            return qint64(whole);
    }
    const SignedDecimal rounded = roundMoney(value);
    const std::string& digits = rounded.magnitude.digits;
    qint64 cents = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cents);
    if (error != std::errc()) {
        throw tv::ConversionError(valueOutOfRangeMessage(QString::number(value, 'g', 17)));
    }
    return rounded.negative ? -cents : cents;
}

QString formatavalor(double value) {
    // A text longer than the field (1.000.000.000,00 and above, -100.000.000,00 and below) is kept
    // whole: cutting digits off its left would show a different amount.
    return moneyText(roundMoney(value)).rightJustified(moneyWidth, u' ');
}

double textovalor(const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    const std::optional<PlainNumber> number = readPlainNumber(moneyCharacters(text));
    if (!number) {
        throw tv::ConversionError(invalidValueMessage(text));
    }
    return toDouble(*number, text);
}

QString reformatavalor(const QString& text) {
    return formatavalor(textovalor(text));
}

bool datavalida(const QString& text) {
    return readDate(text).has_value();
}

QDate textodata(const QString& text) {
    const std::optional<QDate> date = readDate(text);
    if (!date) {
        throw tv::ConversionError(QStringLiteral("'%1' não é uma data válida").arg(text));
    }
    return *date;
}

QString datatexto(const QDate& date) {
    if (!date.isValid()) {
        return QString();
    }
    return QString::asprintf("%02d/%02d/%04d", date.day(), date.month(), date.year());
}

QString zerosesquerda(qint64 number, int width) {
    if (width <= 0) {
        return QString();
    }
    return (QString(width, u'0') + QString::number(number)).right(width);
}

bool textobool(const QString& text) {
    return text.toUpper() == QLatin1String("TRUE");
}

bool epar(qint64 number) {
    return number % 2 == 0;
}

QString digitoean(const QString& text) {
    if (text.size() < eanDataDigits) {
        throw tv::ConversionError(QStringLiteral("'%1' não tem os 12 dígitos de um código EAN-13").arg(text));
    }
    int sum = 0;
    for (int position = 1; position <= eanDataDigits; ++position) {
        const QChar c = text[position - 1];
        if (!isAsciiDigit(c)) {
            throw tv::ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(c));
        }
        const int digit = c.unicode() - u'0';
        sum += epar(position) ? 3 * digit : digit;
    }
    return QString::number((10 - sum % 10) % 10);
}
