#pragma once

// Shared routines for money values, digit strings, dates, Boolean display texts, zero padding and
// the EAN-13 check digit. Money texts always use the comma as decimal separator and the period as
// thousands separator, whatever the locale of the machine; dates are "dd/mm/yyyy".

#include "util/error.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace tv {

// A text that does not read as the number or date it should be. Its text is what the user sees in
// the default error box.
class ConversionError : public Error {
public:
    using Error::Error;
};

} // namespace tv

// The characters "0" to "9" of the text, in their order.
QString sonumeros(const QString& text);
// True when every character is one of "0" to "9" (so also for the empty text).
bool sodigitos(const QString& text);

// The version stamped into the program by the build, "major.minor.release.build".
QString versaoprograma();

// Rounds by ABNT NBR 5891 to 0..7 decimal places (throws std::out_of_range otherwise). A value that
// is not finite comes back unchanged.
double arredondaabnt(double value, int places);
// The value rounded by arredondaabnt to 2 places, in whole cents. Throws tv::ConversionError for a
// value that is not finite or whose cents do not fit in 64 bits.
qint64 centavosabnt(double value);

// The value rounded to 2 places as "-1.234,56", right-aligned in 14 characters. Throws
// tv::ConversionError for a value that is not finite.
QString formatavalor(double value);
// Reads a money text: the empty text is 0; everything but ",", "-" and digits is dropped, and what is
// left must be a number with a decimal comma, or tv::ConversionError is thrown.
double textovalor(const QString& text);
// formatavalor of textovalor of the text.
QString reformatavalor(const QString& text);

// True only for a complete "dd/mm/yyyy" text of a real calendar date.
bool datavalida(const QString& text);
// The date of a text that datavalida accepts; throws tv::ConversionError for any other text.
QDate textodata(const QString& text);
// The date as "dd/mm/yyyy"; the empty text for an invalid date.
QString datatexto(const QDate& date);

// The decimal digits of the number with zeros in front, cut to its last `width` characters.
QString zerosesquerda(qint64 number, int width);
// True when the text, upper-cased, is "TRUE".
bool textobool(const QString& text);
bool epar(qint64 number);
// The EAN-13 check digit of the first 12 characters of the text, which must be digits (throws
// tv::ConversionError otherwise).
QString digitoean(const QString& text);
