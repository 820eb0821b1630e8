// Feeds arbitrary texts to the CPF, CNPJ and state registration checks. None may crash, and none
// may accept a text holding a character that the document cannot hold: a number is made of ASCII
// digits (and, in an alphanumeric CNPJ or the "P" of São Paulo's rural producers, ASCII letters),
// separated by punctuation, symbols or white space. A letter of another alphabet, an accented
// letter (precomposed or with a combining accent), a digit of another script, an invisible format
// character or a control character other than white space never separates.
//
// Input: the first byte picks the state (one of the 27 and a few that are not) and, by its high
// bit, how the rest is read: as UTF-8, or as UTF-16 units as a pasted text may bring them (unpaired
// surrogates included).

#include "util/documentos.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& text, const QString& uf) {
    std::fprintf(stderr, "%s\ntext: %s\nuf: %s\n", what, qPrintable(text), qPrintable(uf));
    std::abort();
}

const std::array<const char*, 32> kUfs{"AC", "AL", "AP", "AM", "BA", "CE", "DF",   "ES", "GO", "MA", "MT",
                                       "MS", "MG", "PA", "PB", "PR", "PE", "PI",   "RJ", "RN", "RS", "RO",
                                       "RR", "SC", "SP", "SE", "TO", "sp", " mg ", "XX", "",   "S"};

bool asciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool asciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Punctuation, symbols, spaces and the white-space controls only stand between groups of a number.
// The replacement character stands for a character that could not be read, so it separates nothing.
bool separator(char32_t c) {
    if (c == 0xFFFD)
        return false;
    if (c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r')
        return true;
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The characters of the text that are not separators, when all of them are ASCII digits or the
// allowed ASCII letters; a null string when one is anything else.
QString documentCharacters(const QString& text, bool lettersAllowed) {
    QString kept(QLatin1String(""));
    for (const char32_t c : text.toUcs4()) {
        if (asciiDigit(c) || (lettersAllowed && asciiLetter(c)))
            kept += QChar(c).toUpper();
        else if (!separator(c))
            return QString();
    }
    return kept;
}

void checkCpf(const QString& text) {
    if (!cpfvalido(text))
        return;
    const QString kept = documentCharacters(text, false);
    if (kept.isNull())
        fail("CPF accepted with a character it cannot hold", text, QString());
    if (kept.size() != 11)
        fail("CPF accepted without eleven digits", text, QString());
}

void checkCnpj(const QString& text) {
    if (!cnpjvalido(text))
        return;
    const QString kept = documentCharacters(text, true);
    if (kept.isNull())
        fail("CNPJ accepted with a character it cannot hold", text, QString());
    if (kept.size() != 14)
        fail("CNPJ accepted without fourteen characters", text, QString());
    for (qsizetype i = 12; i < 14; ++i) {
        if (!asciiDigit(kept[i].unicode()))
            fail("CNPJ accepted with a letter among its check digits", text, QString());
    }
}

void checkEither(const QString& text) {
    const bool valid = cpfoucnpjvalido(text);
    if (valid != (cpfvalido(text) || cnpjvalido(text)))
        fail("cpfoucnpjvalido disagrees with the CPF and CNPJ checks", text, QString());
}

void checkRegistration(const QString& text, const QString& uf) {
    if (!ievalida(text, uf))
        return;
    if (text.trimmed().compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) {
        // Exempt: the word itself, in ASCII letters of either case.
        if (documentCharacters(text, true).toUpper() != QLatin1String("ISENTO"))
            fail("ISENTO accepted with letters that only look like it", text, uf);
        return;
    }
    const QString kept = documentCharacters(text, true);
    if (kept.isNull())
        fail("state registration accepted with a character it cannot hold", text, uf);
    const bool saoPauloRural =
        uf.trimmed().compare(QLatin1String("SP"), Qt::CaseInsensitive) == 0 && kept.startsWith(u'P');
    for (qsizetype i = saoPauloRural ? 1 : 0; i < kept.size(); ++i) {
        if (!asciiDigit(kept[i].unicode()))
            fail("state registration accepted with a letter", text, uf);
    }
    if (kept.size() < 8 || kept.size() > 14)
        fail("state registration accepted with a length no state uses", text, uf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QString uf = QString::fromLatin1(kUfs[(data[0] & 0x7F) % kUfs.size()]);
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    QString text;
    if ((data[0] & 0x80) != 0) {
        text.resize(restSize / 2);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(uint8_t(rest[2 * i]) | uint8_t(rest[2 * i + 1]) << 8));
    } else {
        text = QString::fromUtf8(rest, restSize);
    }
    checkCpf(text);
    checkCnpj(text);
    checkEither(text);
    checkRegistration(text, uf);
    return 0;
}
