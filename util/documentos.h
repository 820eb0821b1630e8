#pragma once

// Check-digit tests of the Brazilian documents a cheque issuer is identified by: CPF, CNPJ (numeric
// and alphanumeric) and the state registration ("inscrição estadual") of each UF. Every routine
// takes the text as typed: the punctuation ". - / space" is dropped before checking, and any other
// character that the document cannot hold makes it invalid.

#include <QString>

// An individual's CPF: 11 digits whose two mod-11 check digits agree; the eleven repeated-digit
// sequences are refused.
bool cpfvalido(const QString& texto);

// A company's CNPJ: 14 characters, the first twelve digits or letters A-Z (the alphanumeric CNPJ),
// the last two the mod-11 check digits, each character valued as its code minus 48. Lower-case
// letters count as their upper-case ones, since a pasted number may come in either case; fourteen
// repeated digits are refused.
bool cnpjvalido(const QString& texto);

// cpfvalido for 11 characters and cnpjvalido for 14 (counted after dropping the punctuation); false
// for any other length.
bool cpfoucnpjvalido(const QString& texto);

// The state registration by the rule of the UF (two letters, either case). "ISENTO" in any case is
// accepted for every known UF; an unknown UF makes every text invalid. São Paulo's rural producer
// form keeps its leading "P".
bool ievalida(const QString& texto, const QString& uf);
