#pragma once

// Check-digit tests of the Brazilian documents a cheque issuer is identified by: CPF, CNPJ (numeric
// and alphanumeric) and the state registration ("inscrição estadual") of each UF. Every routine
// takes the text as typed and reads it through semseparadores, so a number is judged on the same
// characters whatever separators it was typed with.

#include <QString>

// The characters of a document number as typed: letters and digits, letters in upper case. Every
// other character (". - / , _ |", spaces...) only separates groups and is dropped. A letter or digit
// the document cannot hold (a letter in a CPF, an accented letter, a superscript digit) is kept, so
// that it makes the number invalid instead of letting the rest pass.
QString semseparadores(const QString& texto);

// An individual's CPF: 11 digits whose two mod-11 check digits agree; the eleven repeated-digit
// sequences are refused.
bool cpfvalido(const QString& texto);

// A company's CNPJ: 14 characters, the first twelve digits or letters A-Z (the alphanumeric CNPJ),
// the last two the mod-11 check digits, each character valued as its code minus 48. Lower-case
// letters count as their upper-case ones, since a pasted number may come in either case; fourteen
// repeated digits are refused.
bool cnpjvalido(const QString& texto);

// cpfvalido for 11 characters and cnpjvalido for 14 (counted by semseparadores); false for any
// other length.
bool cpfoucnpjvalido(const QString& texto);

// The state registration by the rule of the UF (two letters, either case). "ISENTO" in any case is
// accepted for every known UF; an unknown UF makes every text invalid. The only letter a
// registration holds is the "P" of São Paulo's rural producer form.
bool ievalida(const QString& texto, const QString& uf);
