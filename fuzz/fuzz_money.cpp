// Feeds arbitrary text to the money, digit and date readers, and the input's first eight bytes as
// a double to formatavalor, and checks what must hold for every text they accept and every value
// they format. A broken invariant aborts, so the fuzzer keeps the input.

#include "util/ufuncoes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::optional<double> readMoney(const QString& text) {
    try {
        return textovalor(text);
    } catch (const tv::ConversionError&) {
        return std::nullopt;
    }
}

std::optional<QString> reformatMoney(const QString& text) {
    try {
        return reformatavalor(text);
    } catch (const tv::ConversionError&) {
        return std::nullopt;
    }
}

// What formatavalor promises for every finite value: the rounded value with its sign, thousands
// groups, decimal comma and two decimals, right-aligned in 14 characters; a longer text is kept
// whole. Whether it fits is a matter of the rounded value, not of the value read: -99999999.999
// is under 1e8 but rounds to -100.000.000,00.
void checkFormatted(double value, const QString& formatted) {
    static const QRegularExpression shape(
        QStringLiteral("^ *(-?(0|[1-9][0-9]{0,2})(\\.[0-9]{3})*,[0-9]{2})$"));
    const QRegularExpressionMatch match = shape.match(formatted);
    require(match.hasMatch());
    const QString amount = match.captured(1);
    require(formatted.size() == std::max<qsizetype>(14, amount.size()));
    const double rounded = arredondaabnt(value, 2);
    require(textovalor(formatted) == rounded);
    require(formatavalor(rounded) == formatted);
    require(amount.startsWith(u'-') == (rounded < 0));
    const bool fits = rounded >= -99999999.99 && rounded <= 999999999.99;
    require(fits == (amount.size() <= 14));
    if (fits) {
        // Within the field the cents are what totals add up.
        require(std::llround(rounded * 100.0) == centavosabnt(value));
    }
}

void checkMoney(const QString& text) {
    const std::optional<double> value = readMoney(text);
    const std::optional<QString> reformatted = reformatMoney(text);
    require(value.has_value() == reformatted.has_value());
    if (!value) {
        return;
    }
    require(std::isfinite(*value));
    const QString formatted = formatavalor(*value);
    require(*reformatted == formatted);
    checkFormatted(*value, formatted);
}

// The first eight bytes as a double: every finite one formats, and no other does.
void checkAnyDouble(const uint8_t* data, size_t size) {
    double value = 0;
    if (size < sizeof value) {
        return;
    }
    std::memcpy(&value, data, sizeof value);
    if (!std::isfinite(value)) {
        bool refused = false;
        try {
            formatavalor(value);
        } catch (const tv::ConversionError&) {
            refused = true;
        }
        require(refused);
        return;
    }
    checkFormatted(value, formatavalor(value));
}

void checkDigits(const QString& text) {
    const QString digits = sonumeros(text);
    require(sodigitos(digits));
    require(digits.size() <= text.size());
    require(sodigitos(text) == (digits == text));
}

void checkDate(const QString& text) {
    bool converted = true;
    try {
        const QDate date = textodata(text);
        require(date.isValid());
        require(datatexto(date) == text);
    } catch (const tv::ConversionError&) {
        converted = false;
    }
    require(datavalida(text) == converted);
}

// The check digit completes the weighted sum of the 13 digits to a multiple of ten.
void checkEan(const QString& text) {
    const QString data = text.left(12);
    if (!sodigitos(data)) {
        bool refused = false;
        try {
            digitoean(text);
        } catch (const tv::ConversionError&) {
            refused = true;
        }
        require(refused);
        return;
    }
    const QString check = digitoean(text);
    require(check.size() == 1 && sodigitos(check));
    const QString full = data + check;
    int weightedSum = 0;
    for (qsizetype i = 0; i < full.size(); ++i) {
        weightedSum += (full[i].unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    }
    require(weightedSum % 10 == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    checkMoney(text);
    checkAnyDouble(data, size);
    checkDigits(text);
    checkDate(text);
    if (text.size() >= 12) {
        checkEan(text);
    }
    return 0;
}
