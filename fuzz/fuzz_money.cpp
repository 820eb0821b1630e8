// Feeds arbitrary text to the money, digit and date readers and checks what must hold for every
// text they accept. A broken invariant aborts, so the fuzzer keeps the input.

#include "util/ufuncoes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

void checkMoney(const QString& text) {
    const std::optional<double> value = readMoney(text);
    const std::optional<QString> reformatted = reformatMoney(text);
    require(value.has_value() == reformatted.has_value());
    if (!value) {
        return;
    }
    require(std::isfinite(*value));
    // The formatted text, even one too long for the field, reads back as exactly the rounded value.
    const QString formatted = formatavalor(*value);
    require(*reformatted == formatted);
    const double rounded = arredondaabnt(*value, 2);
    require(textovalor(formatted) == rounded);
    require(formatavalor(rounded) == formatted);
    if (std::fabs(*value) >= 1e8) {
        return;
    }
    // Within the field the text is exactly 14 characters, and its cents are what totals add up.
    require(formatted.size() == 14);
    require(std::llround(textovalor(formatted) * 100.0) == centavosabnt(*value));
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
    checkDigits(text);
    checkDate(text);
    if (text.size() >= 12) {
        checkEan(text);
    }
    return 0;
}
