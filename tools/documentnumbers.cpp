/*
 * Computes Brazilian CPF and CNPJ check digits, formats the full numbers, and builds client
 * identifiers with an EAN check digit. Each function except clientId first checks the input's
 * length and that it is all digits, and throws std::invalid_argument otherwise.
 */
#include "tools/documentnumbers.h"

#include "util/ufuncoes.h"

#include <stdexcept>

namespace tv::admin {

namespace {

void requireDigits(const QString& digits, qsizetype count) {
    if (digits.size() != count || !sodigitos(digits))
        throw std::invalid_argument(
            QString("expected %1 digits, got \"%2\"").arg(count).arg(digits).toStdString());
}

// Weighted sum of the digits; the weights run down to 2 and, for CNPJ, start again at 9.
int mod11Digit(const QString& digits, int firstWeight, int wrapAt) {
    int sum = 0;
    int weight = firstWeight;
    for (const QChar c : digits) {
        sum += c.digitValue() * weight;
        // Weights fall by one down to 2 and then restart at wrapAt. The CPF inputs are short
        // enough that the weights never go below 2, so its 0 is never used. For a CNPJ the weights
        // run 5,4,3,2,9,…,2.
        weight = weight == 2 ? wrapAt : weight - 1;
    }
    const int rest = sum % 11;
    // A remainder of 0 or 1 gives digit 0, and any other remainder r gives 11 − r; a remainder of
    // 3, for example, gives 8.
    return rest < 2 ? 0 : 11 - rest;
}

} // namespace

QString cpfCheckDigits(const QString& nineDigits) {
    requireDigits(nineDigits, 9);
    const int first = mod11Digit(nineDigits, 10, 0);
    // The second digit is taken over the first nine digits plus the first check digit, with the
    // weights starting one higher.
    const int second = mod11Digit(nineDigits + QString::number(first), 11, 0);
    return QString::number(first) + QString::number(second);
}

QString cnpjCheckDigits(const QString& twelveDigits) {
    requireDigits(twelveDigits, 12);
    const int first = mod11Digit(twelveDigits, 5, 9);
    const int second = mod11Digit(twelveDigits + QString::number(first), 6, 9);
    return QString::number(first) + QString::number(second);
}

QString formatCpf(const QString& digits) {
    requireDigits(digits, 11);
    return QString("%1.%2.%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
}

QString formatCnpj(const QString& digits) {
    requireDigits(digits, 14);
    return QString("%1.%2.%3/%4-%5")
        .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
}

QString clientId(qint64 code) {
    // "5" plus the code padded to 11 digits gives a 12-digit body, and digitoean's check digit is
    // appended to it.
    const QString body = "5" + zerosesquerda(code, 11);
    return body + digitoean(body);
}

} // namespace tv::admin
