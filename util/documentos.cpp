#include "util/documentos.h"

#include "util/ufuncoes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace {

using Valores = std::vector<int>;
using Regra = int (*)(int soma);

constexpr int tamanhoCpf = 11;
constexpr int tamanhoCnpj = 14;

bool digito(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool letraMaiuscula(QChar c) {
    return c >= u'A' && c <= u'Z';
}

bool todosIguais(const QString& texto) {
    return std::all_of(texto.begin(), texto.end(), [&](QChar c) { return c == texto.front(); });
}

// Digits are worth 0..9 and letters their code minus 48 ('A' is 17), as the alphanumeric CNPJ counts.
Valores valores(const QString& texto) {
    Valores v;
    v.reserve(texto.size());
    for (const QChar c : texto) {
        v.push_back(c.unicode() - u'0');
    }
    return v;
}

// Sum of the values from `inicio` on, each multiplied by its weight.
int soma(const Valores& v, std::initializer_list<int> pesos, std::size_t inicio = 0) {
    int total = 0;
    std::size_t i = inicio;
    for (const int peso : pesos) {
        total += v[i++] * peso;
    }
    return total;
}

// The common rule: 11 minus the remainder, 0 when the remainder is 0 or 1.
int dvOnze(int total) {
    const int resto = total % 11;
    return resto < 2 ? 0 : 11 - resto;
}

// Rondônia and Pernambuco's old numbers: 11 minus the remainder, less 10 when two digits long.
int dvOnzeMenosDez(int total) {
    const int dv = 11 - total % 11;
    return dv >= 10 ? dv - 10 : dv;
}

// Alagoas and Rio Grande do Norte: the remainder of ten times the sum, 10 read as 0.
int dvDezVezes(int total) {
    const int resto = total * 10 % 11;
    return resto == 10 ? 0 : resto;
}

// São Paulo: the last digit of the remainder.
int dvRestoDez(int total) {
    return total % 11 % 10;
}

// Amazonas: a sum under 11 gives 11 minus the sum (no digit at all for a zero sum).
int dvAmazonas(int total) {
    return total < 11 ? 11 - total : dvOnze(total);
}

int dvModDez(int total) {
    const int resto = total % 10;
    return resto == 0 ? 0 : 10 - resto;
}

int dvRoraima(int total) {
    return total % 9;
}

// The check digit right after the weighted positions, which start at the first character.
bool confere(const Valores& v, std::initializer_list<int> pesos, Regra regra) {
    return v[pesos.size()] == regra(soma(v, pesos));
}

bool confereDois(const Valores& v, std::initializer_list<int> primeiro, std::initializer_list<int> segundo,
                 Regra regra) {
    return confere(v, primeiro, regra) && confere(v, segundo, regra);
}

bool digitosComPrefixo(const QString& d, qsizetype tamanho, std::initializer_list<const char*> prefixos) {
    if (d.size() != tamanho || !sodigitos(d)) {
        return false;
    }
    return std::any_of(prefixos.begin(), prefixos.end(),
                       [&](const char* p) { return d.startsWith(QLatin1StringView(p)); });
}

bool digitos(const QString& d, qsizetype tamanho) {
    return d.size() == tamanho && sodigitos(d);
}

// Nine digits, weights 9 to 2, the common rule: the form most states use.
bool noveModOnze(const QString& d) {
    return digitos(d, 9) && confere(valores(d), {9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// The state rules take the number as semseparadores gives it.

bool ieAC(const QString& d) {
    return digitosComPrefixo(d, 13, {"01"}) && confereDois(valores(d), {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                                                           {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// The third digit (kind of company) is not checked: the list of kinds has changed over time.
bool ieAL(const QString& d) {
    return digitosComPrefixo(d, 9, {"24"}) && confere(valores(d), {9, 8, 7, 6, 5, 4, 3, 2}, dvDezVezes);
}

// The number range decides two constants: one added to the sum, one used when 11 minus the
// remainder is 11 (10 always gives 0).
bool ieAP(const QString& d) {
    if (!digitosComPrefixo(d, 9, {"03"})) {
        return false;
    }
    const int numero = d.left(8).toInt();
    const bool primeiraFaixa = numero <= 3017000;
    const bool segundaFaixa = !primeiraFaixa && numero <= 3019022;
    const int p = primeiraFaixa ? 5 : (segundaFaixa ? 9 : 0);
    const int seOnze = segundaFaixa ? 1 : 0;
    const Valores v = valores(d);
    const int dv = 11 - (p + soma(v, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    const int esperado = dv == 10 ? 0 : (dv == 11 ? seOnze : dv);
    return v[8] == esperado;
}

bool ieAM(const QString& d) {
    return digitos(d, 9) && confere(valores(d), {9, 8, 7, 6, 5, 4, 3, 2}, dvAmazonas);
}

// Bahia computes the last digit first and then the other one over the base plus that digit. The
// modulus is 10 when the digit that decides it (the first in 8-digit numbers, the second in
// 9-digit ones) is 0-5 or 8, and 11 when it is 6, 7 or 9.
bool ieBA(const QString& d) {
    if (!digitos(d, 8) && !digitos(d, 9)) {
        return false;
    }
    const bool oito = d.size() == 8;
    const QChar decide = oito ? d[0] : d[1];
    const Regra regra = (decide == u'6' || decide == u'7' || decide == u'9') ? dvOnze : dvModDez;
    const Valores v = valores(d);
    const std::size_t base = oito ? 6 : 7;
    const int segundo = oito ? regra(soma(v, {7, 6, 5, 4, 3, 2})) : regra(soma(v, {8, 7, 6, 5, 4, 3, 2}));
    Valores comSegundo(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(base));
    comSegundo.push_back(segundo);
    const int primeiro = oito ? regra(soma(comSegundo, {8, 7, 6, 5, 4, 3, 2}))
                              : regra(soma(comSegundo, {9, 8, 7, 6, 5, 4, 3, 2}));
    return v[base] == primeiro && v[base + 1] == segundo;
}

bool ieDF(const QString& d) {
    return digitosComPrefixo(d, 13, {"07"}) && confereDois(valores(d), {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                                                           {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// Remainder 1 gives 1 inside the range 10103105..10119997 and 0 outside it; number 11094402 may
// end in either 0 or 1.
bool ieGO(const QString& d) {
    if (!digitosComPrefixo(d, 9,
                           {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"})) {
        return false;
    }
    const int numero = d.left(8).toInt();
    const int informado = d[8].unicode() - u'0';
    if (numero == 11094402) {
        return informado == 0 || informado == 1;
    }
    const int resto = soma(valores(d), {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const bool faixa = numero >= 10103105 && numero <= 10119997;
    const int esperado = resto == 0 ? 0 : (resto == 1 ? (faixa ? 1 : 0) : 11 - resto);
    return informado == esperado;
}

bool ieMA(const QString& d) {
    return digitosComPrefixo(d, 9, {"12"}) && noveModOnze(d);
}

// Older numbers are shorter; zeros in front make them 11 digits without changing the sum.
bool ieMT(const QString& d) {
    if (d.size() < 9 || d.size() > 11 || !sodigitos(d)) {
        return false;
    }
    return confere(valores(d.rightJustified(11, u'0')), {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// The newer series begins with 50.
bool ieMS(const QString& d) {
    return digitosComPrefixo(d, 9, {"28", "50"}) && noveModOnze(d);
}

// The first check digit: a 0 goes in after the municipality code, the twelve digits are weighted
// 1, 2, 1, 2..., and the digits of the products are added up.
int dvMinasPrimeiro(const Valores& v) {
    Valores comZero(v.begin(), v.begin() + 3);
    comZero.push_back(0);
    comZero.insert(comZero.end(), v.begin() + 3, v.begin() + 11);
    int total = 0;
    for (std::size_t i = 0; i < comZero.size(); ++i) {
        const int produto = comZero[i] * (i % 2 == 0 ? 1 : 2);
        total += produto / 10 + produto % 10;
    }
    return dvModDez(total);
}

bool ieMG(const QString& d) {
    if (!digitos(d, 13)) {
        return false;
    }
    const Valores v = valores(d);
    return v[11] == dvMinasPrimeiro(v) && confere(v, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// The series 75 to 79 came after 15.
bool iePA(const QString& d) {
    return digitosComPrefixo(d, 9, {"15", "75", "76", "77", "78", "79"}) && noveModOnze(d);
}

bool iePR(const QString& d) {
    return digitos(d, 10) &&
           confereDois(valores(d), {3, 2, 7, 6, 5, 4, 3, 2}, {4, 3, 2, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// The current 9-digit eFisco number, or the old 14-digit one.
bool iePE(const QString& d) {
    if (digitos(d, 9)) {
        return confereDois(valores(d), {8, 7, 6, 5, 4, 3, 2}, {9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
    }
    return digitos(d, 14) && confere(valores(d), {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnzeMenosDez);
}

bool ieRJ(const QString& d) {
    return digitos(d, 8) && confere(valores(d), {2, 7, 6, 5, 4, 3, 2}, dvOnze);
}

bool ieRN(const QString& d) {
    if (digitosComPrefixo(d, 9, {"20"})) {
        return confere(valores(d), {9, 8, 7, 6, 5, 4, 3, 2}, dvDezVezes);
    }
    return digitosComPrefixo(d, 10, {"20"}) && confere(valores(d), {10, 9, 8, 7, 6, 5, 4, 3, 2}, dvDezVezes);
}

bool ieRS(const QString& d) {
    return digitos(d, 10) && confere(valores(d), {2, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

// The 14-digit number in use since 2000, or the old 9-digit one whose first three digits (the
// municipality) are left out of the sum.
bool ieRO(const QString& d) {
    if (digitos(d, 14)) {
        return confere(valores(d), {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnzeMenosDez);
    }
    if (!digitos(d, 9)) {
        return false;
    }
    const Valores v = valores(d);
    return v[8] == dvOnzeMenosDez(soma(v, {6, 5, 4, 3, 2}, 3));
}

bool ieRR(const QString& d) {
    return digitosComPrefixo(d, 9, {"24"}) && confere(valores(d), {1, 2, 3, 4, 5, 6, 7, 8}, dvRoraima);
}

// Industry and commerce: 12 digits with check digits in the 9th and 12th places. Rural producers:
// "P" and 12 digits, the first always 0 and only the 9th being a check digit.
bool ieSP(const QString& d) {
    if (d.startsWith(u'P')) {
        const QString numero = d.mid(1);
        return digitosComPrefixo(numero, 12, {"0"}) &&
               confere(valores(numero), {1, 3, 4, 5, 6, 7, 8, 10}, dvRestoDez);
    }
    return digitos(d, 12) &&
           confereDois(valores(d), {1, 3, 4, 5, 6, 7, 8, 10}, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}, dvRestoDez);
}

// The 11-digit form carries the kind of company (01, 02, 03 or 99) in the 3rd and 4th digits, which
// stay out of the sum; the current form has 9 digits.
bool ieTO(const QString& d) {
    if (digitos(d, 9)) {
        return noveModOnze(d);
    }
    if (!digitos(d, 11)) {
        return false;
    }
    const QString tipo = d.mid(2, 2);
    if (tipo != u"01" && tipo != u"02" && tipo != u"03" && tipo != u"99") {
        return false;
    }
    return noveModOnze(d.left(2) + d.mid(4));
}

struct RegraUf {
    const char* uf;
    bool (*valida)(const QString& numero);
};

constexpr std::array<RegraUf, 27> regras{{
    {"AC", ieAC}, {"AL", ieAL},        {"AP", ieAP},        {"AM", ieAM}, {"BA", ieBA}, {"CE", noveModOnze},
    {"DF", ieDF}, {"ES", noveModOnze}, {"GO", ieGO},        {"MA", ieMA}, {"MT", ieMT}, {"MS", ieMS},
    {"MG", ieMG}, {"PA", iePA},        {"PB", noveModOnze}, {"PR", iePR}, {"PE", iePE}, {"PI", noveModOnze},
    {"RJ", ieRJ}, {"RN", ieRN},        {"RS", ieRS},        {"RO", ieRO}, {"RR", ieRR}, {"SC", noveModOnze},
    {"SP", ieSP}, {"SE", noveModOnze}, {"TO", ieTO},
}};

const RegraUf* regraDe(const QString& uf) {
    const QString sigla = uf.trimmed().toUpper();
    const auto it = std::find_if(regras.begin(), regras.end(),
                                 [&](const RegraUf& r) { return sigla == QLatin1StringView(r.uf); });
    return it == regras.end() ? nullptr : &*it;
}

bool caractereCnpj(QChar c) {
    return digito(c) || letraMaiuscula(c);
}

// Punctuation, symbols and white space only stand between the groups of a number. Everything else
// (a letter or digit of any script, a combining accent, an invisible format character, a control
// character, a character that could not be read) is a character of its own.
bool separador(char32_t c) {
    if (c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r')
        return true;
    if (c == QChar::ReplacementCharacter)
        return false;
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

bool letraMinusculaAscii(char32_t c) {
    return c >= U'a' && c <= U'z';
}

// "ISENTO" in ASCII letters of either case: a letter that only upper-cases or folds to one of them
// (the dotless ı, the long ſ) is not one.
bool isento(const QString& texto) {
    const QString palavra = texto.trimmed();
    return palavra.size() == 6 &&
           std::all_of(palavra.begin(), palavra.end(), [](QChar c) { return c.unicode() < 0x80; }) &&
           palavra.compare(u"ISENTO", Qt::CaseInsensitive) == 0;
}

} // namespace

QString semseparadores(const QString& texto) {
    QString caracteres;
    caracteres.reserve(texto.size());
    // By code point, so that a character outside the basic plane is one character, and an unpaired
    // surrogate reads as the replacement character.
    for (const char32_t c : texto.toUcs4()) {
        if (letraMinusculaAscii(c)) {
            caracteres.append(QChar(char16_t(c - U'a' + U'A')));
        } else if (!separador(c)) {
            caracteres.append(QChar::fromUcs4(c));
        }
    }
    return caracteres;
}

bool cpfvalido(const QString& texto) {
    const QString d = semseparadores(texto);
    if (!digitos(d, tamanhoCpf) || todosIguais(d)) {
        return false;
    }
    return confereDois(valores(d), {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

bool cnpjvalido(const QString& texto) {
    const QString d = semseparadores(texto);
    if (d.size() != tamanhoCnpj || todosIguais(d)) {
        return false;
    }
    const QString raiz = d.left(12);
    if (!std::all_of(raiz.begin(), raiz.end(), caractereCnpj) || !sodigitos(d.right(2))) {
        return false;
    }
    return confereDois(valores(d), {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                       {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}, dvOnze);
}

bool cpfoucnpjvalido(const QString& texto) {
    switch (semseparadores(texto).size()) {
    case tamanhoCpf:
        return cpfvalido(texto);
    case tamanhoCnpj:
        return cnpjvalido(texto);
    default:
        return false;
    }
}

bool ievalida(const QString& texto, const QString& uf) {
    const RegraUf* regra = regraDe(uf);
    if (regra == nullptr) {
        return false;
    }
    if (isento(texto)) {
        return true;
    }
    return regra->valida(semseparadores(texto));
}
