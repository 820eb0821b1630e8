#pragma once

// Check-digit tests of the Brazilian documents a cheque issuer is identified by: CPF, CNPJ (numeric
// and alphanumeric) and the state registration ("inscrição estadual") of each UF. Every routine
// takes the text as typed and reads it through semseparadores, so a number is judged on the same
// characters whatever separators it was typed with.

#include <QString>

// The characters of a document number as typed, the letters a-z in upper case. Punctuation,
// symbols and white space (". - / , _ | * #", spaces, tabs...) only separate groups and are dropped.
// Every other character is kept as it is, so that a character the document cannot hold makes the
// number invalid instead of letting the rest pass: a letter in a CPF, an accented letter (also one
// written with a combining accent), a letter that only upper-cases to A-Z (the dotless ı, the long
// ſ), a digit of another script or outside the basic plane, a superscript digit, an invisible
// format character, a control character other than white space.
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

// The state registration by the rule of the UF (two letters, either case). "ISENTO" in ASCII
// letters of any case, with white space around it, is accepted for every known UF; an unknown UF makes every text invalid. The only letter a
// registration holds is the "P" of São Paulo's rural producer form.
bool ievalida(const QString& texto, const QString& uf);
