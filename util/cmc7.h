#pragma once

// The CMC-7 line printed in magnetic ink at the foot of every Brazilian cheque, as a keyboard
// reader types it when the cheque passes through it, or as a person keys it in.
//
// Its 30 digits stand in three groups:
//
//   group 1,  8 digits   BBB AAAA D         bank code (3), agency (4),
//                                           D: check digit of group 2
//   group 2, 10 digits   CCC NNNNNN T       clearing code (3), cheque number (6), typification (1)
//   group 3, 12 digits   X CCCCCCCCCC Y     X: check digit of the bank code and agency (the first
//                                           seven digits of group 1), account (10),
//                                           Y: check digit of the account
//
// Each check digit is the modulo 10 of the digits it guards: from the right, the digits are
// multiplied by 2, 1, 2, 1, ..., the digits of the products are added, and the check digit is 10
// minus the remainder of that sum by 10, or 0 when the remainder is 0.
//
// A reader types the groups between its separators, "<" before groups 1 and 2, ">" before group 3
// and ":" after it, then ENTER: "<00123451<0180001235>500004567897:".

#include <QString>

struct Cmc7 {
    QString banco;       // 3 digits
    QString agencia;     // 4 digits
    QString compensacao; // 3 digits: the clearing house's code of the agency's town
    QString numero;      // 6 digits: the cheque number
    QString tipificacao; // 1 digit: the kind of cheque
    QString conta;       // 10 digits, zeros on the left
    QString digitos;     // the 30 digits in their order, as stored
};

// What a text turned out to be.
struct LeituraCmc7 {
    // The text has the form of a CMC-7 line: digits between the reader's separators
    // ("<", "<", ">", ":" or without the final ":"), or 30 digits alone, with or without spaces.
    bool reconhecida = false;
    // Recognised with its 30 digits and its three check digits right; the fields are filled.
    bool valida = false;
    // Why a recognised line is refused, in the user's words; empty otherwise.
    QString erro;
    Cmc7 campos;
};

// The longest text a CMC-7 line takes: 30 digits and the reader's four separators.
constexpr int kTamanhoLinhaCmc7 = 34;

// Whether a text may be a CMC-7 line while it is being typed or read: at most kTamanhoLinhaCmc7
// characters, digits and spaces alone or after the reader's "<", with its other separators.
bool podesercmc7(const QString& texto);

// Reads a typed or scanned text as a CMC-7 line. White space around the text is ignored.
LeituraCmc7 lecmc7(const QString& texto);

// The modulo-10 check digit of a text of ASCII digits (see above), 0 to 9.
int digitocmc7(const QString& digitos);
