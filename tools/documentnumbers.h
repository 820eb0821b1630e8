#pragma once

#include <QString>

namespace tv::admin {

// Brazilian document numbers with their mod-11 check digits. Every function takes and gives plain
// digits unless it says it formats.

// The two check digits of a CPF from its first 9 digits.
QString cpfCheckDigits(const QString& nineDigits);
// The two check digits of a CNPJ from its first 12 digits.
QString cnpjCheckDigits(const QString& twelveDigits);

// "000.000.000-00" from 11 digits.
QString formatCpf(const QString& digits);
// "00.000.000/0000-00" from 14 digits.
QString formatCnpj(const QString& digits);

// A client's identifier: the digit 5, the code in 11 digits and the EAN-13 check digit.
QString clientId(qint64 code);

} // namespace tv::admin
