/*
 * Checks the CPF, CNPJ and state-registration validators (cpfvalido, cnpjvalido, cpfoucnpjvalido,
 * ievalida) in two ways. Hand-picked rows carry a fixed expected answer. Other rows are generated
 * from seeded random bases whose check digits come from the reference functions in the anonymous
 * namespace; each such number must be accepted, and other digits at its check-digit positions must
 * be refused. The Forma table ties each state form to its prefix, its count of random digits, its
 * reference completer and its check-digit positions, and inscricaoMatchesReference_data walks that
 * table.
 */
#include "util/documentos.h"

#include <QList>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>

namespace {

// Reference check-digit arithmetic, written out plainly from the published rules so that the
// routines under test are compared with a second, independent computation.

int pesoSoma(const QString& digitos, const QList<int>& pesos) {
    // Reads only as many characters as there are weights, each as its distance from ASCII '0'. The
    // caller must pass at least pesos.size() digits, and later characters are ignored; saoPaulo
    // relies on this when it hands over ten digits with eight weights.
    int total = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        total += (digitos[i].unicode() - '0') * pesos[i];
    }
    return total;
}

// 11 minus the remainder, with 10 and 11 written as 0.
int onze(int total) {
    // For CPF base 111444777 with weights 10 to 2 the sum is 162, and 162 mod 11 = 8, so the digit
    // is 3.
    const int dv = 11 - total % 11;
    return dv >= 10 ? 0 : dv;
}

QString com(const QString& base, int dv) {
    return base + QString::number(dv);
}

QString cpfDe(const QString& nove) {
    // The second digit covers the nine digits plus the first, with one more weight. For 1114447773
    // with weights 11 to 2 the sum is 204, 204 mod 11 = 6 and the digit is 5, giving
    // 111.444.777-35.
    const QString dez = com(nove, onze(pesoSoma(nove, {10, 9, 8, 7, 6, 5, 4, 3, 2})));
    return com(dez, onze(pesoSoma(dez, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

int valorCnpj(QChar c) {
    // Each character counts as its code minus 48. Digits keep their value, and upper-case letters
    // run from 'A' = 17 to 'Z' = 42. cnpjDe is only fed digits and upper-case letters.
    return c.unicode() - 48;
}

int somaCnpj(const QString& s, const QList<int>& pesos) {
    int total = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        total += valorCnpj(s[i]) * pesos[i];
    }
    return total;
}

QString cnpjDe(const QString& doze) {
    // For 112223330001 the first sum is 102, remainder 3, digit 8. The second sum, over
    // 1122233300018, is 120, remainder 10, digit 0. Together they give 11.222.333/0001-81.
    const QString treze = com(doze, onze(somaCnpj(doze, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    return com(treze, onze(somaCnpj(treze, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString noveDigitosOnze(const QString& oito) {
    return com(oito, onze(pesoSoma(oito, {9, 8, 7, 6, 5, 4, 3, 2})));
}

QString acreOuDf(const QString& onzeDigitos) {
    const QString doze = com(onzeDigitos, onze(pesoSoma(onzeDigitos, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    return com(doze, onze(pesoSoma(doze, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString alagoasOuRn(const QString& base, const QList<int>& pesos) {
    // The sum is multiplied by 10 before the remainder is taken, and a remainder of 10 becomes 0.
    // For 24000004 the sum is 58, and 580 mod 11 = 8, giving 240000048.
    const int resto = pesoSoma(base, pesos) * 10 % 11;
    return com(base, resto == 10 ? 0 : resto);
}

QString amapa(const QString& oito) {
    // The base, read as a number, picks the constant added to the sum and the digit used when 11
    // minus the remainder is 11. Bases 3000001 to 3017000 use 5 and 0, bases 3017001 to 3019022
    // use 0 and 1, and all others use 0 and 0. For 03012345 the sum is 74; adding 5 gives 79,
    // remainder 2, digit 9.
    const int n = oito.toInt();
    int p = 0;
    int d = 0;
    if (n >= 3000001 && n <= 3017000) {
        p = 5;
    } else if (n >= 3017001 && n <= 3019022) {
        p = 9;
        d = 1;
    }
    int dv = 11 - (p + pesoSoma(oito, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10) {
        dv = 0;
    } else if (dv == 11) {
        dv = d;
    }
    return com(oito, dv);
}

QString amazonas(const QString& oito) {
    const int total = pesoSoma(oito, {9, 8, 7, 6, 5, 4, 3, 2});
    return com(oito, total < 11 ? 11 - total : onze(total));
}

// Bahia: the second check digit first, then the first over the base followed by the second.
QString bahia(const QString& base) {
    // One digit chooses the rule: the first of a 6-digit base or the second of a 7-digit one. A 6,
    // 7 or 9 selects modulo 11. Anything else selects modulo 10, where the digit is 10 minus the
    // remainder, or 0 for a multiple of 10.
    const QChar decide = base.size() == 6 ? base[0] : base[1];
    const bool mod11 = decide == '6' || decide == '7' || decide == '9';
    auto dv = [&](int total) {
        if (mod11) {
            return onze(total);
        }
        return total % 10 == 0 ? 0 : 10 - total % 10;
    };
    QList<int> pesos;
    // Weights run from the base length plus 1 down to 2. For base 123456 they are 7 to 2, the sum
    // is 77 under modulo 10, and the second digit is 3.
    for (int p = base.size() + 1; p >= 2; --p) {
        pesos.append(p);
    }
    const int segundo = dv(pesoSoma(base, pesos));
    // One more, higher weight covers the base followed by the second digit. 1234563 with weights 8
    // to 2 sums to 104, so the first digit is 6 and the result is 12345663.
    pesos.prepend(base.size() + 2);
    const int primeiro = dv(pesoSoma(com(base, segundo), pesos));
    return com(com(base, primeiro), segundo);
}

QString goias(const QString& oito) {
    // A remainder of 0 gives 0. A remainder of 1 gives 1 only for bases from 10103105 to 10119997,
    // and 0 otherwise. Any other remainder gives 11 minus it; for 10987654 the sum is 202,
    // remainder 4, digit 7.
    const int resto = pesoSoma(oito, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const int n = oito.toInt();
    int dv = 11 - resto;
    if (resto == 0) {
        dv = 0;
    } else if (resto == 1) {
        dv = (n >= 10103105 && n <= 10119997) ? 1 : 0;
    }
    return com(oito, dv);
}

QString matoGrosso(const QString& dez) {
    // For 0013000001 the sum is 35, remainder 2, digit 9.
    return com(dez, onze(pesoSoma(dez, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString minas(const QString& onzeDigitos) {
    // The first digit is worked over the base with a 0 inserted after its third digit, making 12
    // digits weighted 1, 2, 1, 2 from the left. Each product adds its own digits, so 9 × 2 = 18
    // adds 9.
    const QString comZero = onzeDigitos.left(3) + u'0' + onzeDigitos.mid(3);
    int total = 0;
    for (int i = 0; i < comZero.size(); ++i) {
        const QString produto = QString::number((comZero[i].unicode() - '0') * (i % 2 + 1));
        for (const QChar c : produto) {
            total += c.unicode() - '0';
        }
    }
    // For 06230790400 the padded 062030790400 adds to 32, so the first digit is 8. The second,
    // over 062307904008 with weights 3, 2, then 11 to 2, comes from a sum of 219, remainder 10,
    // giving 0. The result is 062.307.904/0081.
    const int primeiro = (10 - total % 10) % 10;
    const QString doze = com(onzeDigitos, primeiro);
    return com(doze, onze(pesoSoma(doze, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString parana(const QString& oito) {
    // For 12345678 the first sum is 138, remainder 6, digit 5. The second, over 123456785, is 166,
    // remainder 1, which onze writes as 0; the result is 123.45678-50.
    const QString nove = com(oito, onze(pesoSoma(oito, {3, 2, 7, 6, 5, 4, 3, 2})));
    return com(nove, onze(pesoSoma(nove, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

QString pernambuco(const QString& sete) {
    const QString oito = com(sete, onze(pesoSoma(sete, {8, 7, 6, 5, 4, 3, 2})));
    return com(oito, onze(pesoSoma(oito, {9, 8, 7, 6, 5, 4, 3, 2})));
}

// Unlike onze, a result of 10 becomes 0 and 11 becomes 1, by subtracting 10 from either.
int menosDez(int total) {
    const int dv = 11 - total % 11;
    return dv > 9 ? dv - 10 : dv;
}

QString pernambucoAntigo(const QString& treze) {
    // The fifth weight is 1, and results of 10 or 11 pass through menosDez.
    return com(treze, menosDez(pesoSoma(treze, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString rioDeJaneiro(const QString& sete) {
    // For 9999999 the weights 2, then 7 to 2, add to 29, so the sum is 261, remainder 8, digit 3.
    return com(sete, onze(pesoSoma(sete, {2, 7, 6, 5, 4, 3, 2})));
}

QString rioGrandeDoSul(const QString& nove) {
    return com(nove, onze(pesoSoma(nove, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString rondonia(const QString& treze) {
    // With eight leading zeros, only the last five digits count, weighted 6 to 2. So 0000000062521
    // and the old-form 10162521 both end in 3.
    return com(treze, menosDez(pesoSoma(treze, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

QString rondoniaAntigo(const QString& oito) {
    // Only the last five digits of the base enter the sum. For 10162521 that is 62521, weighted 6
    // to 2 to give 74, remainder 8, digit 3.
    return com(oito, menosDez(pesoSoma(oito.mid(3), {6, 5, 4, 3, 2})));
}

QString roraima(const QString& oito) {
    // Weights rise from 1 to 8 and the digit is the sum modulo 9. 24006628 sums to 154, and 154
    // mod 9 = 1.
    return com(oito, pesoSoma(oito, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

int saoPauloDv(const QString& s, const QList<int>& pesos) {
    // A remainder of 10 keeps only its last digit, 0.
    return pesoSoma(s, pesos) % 11 % 10;
}

// Base: 8 digits, then 2 more; the check digits go in the 9th and 12th places.
QString saoPaulo(const QString& dez) {
    // pesoSoma reads only the first eight characters of dez here. For 1100424911 the first digit
    // comes from a sum of 164, remainder 10, so it is 0, placed as the 9th character. Then
    // 11004249011 sums to 125, remainder 4, giving 110042490114.
    const QString nove = com(dez.left(8), saoPauloDv(dez, {1, 3, 4, 5, 6, 7, 8, 10}));
    const QString onzeDigitos = nove + dez.mid(8);
    return com(onzeDigitos, saoPauloDv(onzeDigitos, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Base: 8 digits and 3 more; "P" in front and the check digit in the 9th digit place.
QString saoPauloRural(const QString& onzeDigitos) {
    const QString oito = onzeDigitos.left(8);
    // For 01100424 the sum is 91, remainder 3. So base 01100424002 becomes P011004243002, and the
    // three trailing digits take no part in the check.
    return u'P' + com(oito, saoPauloDv(oito, {1, 3, 4, 5, 6, 7, 8, 10})) + onzeDigitos.mid(8);
}

// Base: 2 digits, the kind of company, 6 digits; the kind stays out of the sum.
QString tocantinsAntigo(const QString& dez) {
    // For 2901022783 the sum runs over 29022783, giving 181, remainder 5, digit 6. That same base
    // without its kind is the 9-digit form 29.022.783-6, so both forms share the digit.
    const QString semTipo = dez.left(2) + dez.mid(4);
    return dez + QString::number(onze(pesoSoma(semTipo, {9, 8, 7, 6, 5, 4, 3, 2})));
}

// One form of a state registration: how to complete a random base and where the check digits are.
struct Forma {
    // Row label only; several forms of one state share the same uf.
    const char* nome;
    const char* uf;
    // Fixed leading digits put before the random ones; empty where the form fixes none.
    QString prefixo;
    // Count of random digits after the prefix; the prefix plus these digits is the base passed to
    // completa.
    int livres;
    // Takes the whole base, prefix included, and returns the complete number that ievalida is
    // expected to accept.
    std::function<QString(const QString&)> completa;
    // Zero-based indexes of the check digits in the completed string, counting any leading P. In
    // SP rural, index 9 is the digit after P and eight digits.
    QList<int> posicoesDv;
};

QList<Forma> formas() {
    // Shared completer for the forms checked by one modulo-11 digit with weights 9 to 2.
    const auto nove = [](const QString& b) {
        return noveDigitosOnze(b);
    };
    // Each prefix length plus livres matches what its completer reads. For AC, 01 plus 9 random
    // digits makes 11, with check digits appended at indexes 11 and 12. TO 11 inserts kind 02
    // after the first two random digits, so its single check digit lands at index 10.
    return {
        {"AC", "AC", "01", 9, acreOuDf, {11, 12}},
        {"AL",
         "AL",
         "24",
         6,
         [](const QString& b) {
             return alagoasOuRn(b, {9, 8, 7, 6, 5, 4, 3, 2});
         },
         {8}},
        {"AP", "AP", "03", 6, amapa, {8}},
        {"AM", "AM", "", 8, amazonas, {8}},
        {"BA 8", "BA", "", 6, bahia, {6, 7}},
        {"BA 9", "BA", "", 7, bahia, {7, 8}},
        {"CE", "CE", "", 8, nove, {8}},
        {"DF", "DF", "07", 9, acreOuDf, {11, 12}},
        {"ES", "ES", "", 8, nove, {8}},
        {"GO 10", "GO", "10", 6, goias, {8}},
        {"GO 15", "GO", "15", 6, goias, {8}},
        {"GO 20", "GO", "20", 6, goias, {8}},
        {"MA", "MA", "12", 6, nove, {8}},
        {"MT", "MT", "", 10, matoGrosso, {10}},
        {"MS 28", "MS", "28", 6, nove, {8}},
        {"MS 50", "MS", "50", 6, nove, {8}},
        {"MG", "MG", "", 11, minas, {11, 12}},
        {"PA", "PA", "15", 6, nove, {8}},
        {"PA 75", "PA", "75", 6, nove, {8}},
        {"PA 79", "PA", "79", 6, nove, {8}},
        {"PB", "PB", "", 8, nove, {8}},
        {"PR", "PR", "", 8, parana, {8, 9}},
        {"PE 9", "PE", "", 7, pernambuco, {7, 8}},
        {"PE 14", "PE", "", 13, pernambucoAntigo, {13}},
        {"PI", "PI", "", 8, nove, {8}},
        {"RJ", "RJ", "", 7, rioDeJaneiro, {7}},
        {"RN 9",
         "RN",
         "20",
         6,
         [](const QString& b) {
             return alagoasOuRn(b, {9, 8, 7, 6, 5, 4, 3, 2});
         },
         {8}},
        {"RN 10",
         "RN",
         "20",
         7,
         [](const QString& b) {
             // The 10-digit RN form: nine base digits weighted 10 to 2, so its check digit sits at
             // index 9.
             return alagoasOuRn(b, {10, 9, 8, 7, 6, 5, 4, 3, 2});
         },
         {9}},
        {"RS", "RS", "", 9, rioGrandeDoSul, {9}},
        {"RO 14", "RO", "", 13, rondonia, {13}},
        {"RO 9", "RO", "", 8, rondoniaAntigo, {8}},
        {"RR", "RR", "24", 6, roraima, {8}},
        {"SC", "SC", "", 8, nove, {8}},
        {"SP", "SP", "", 10, saoPaulo, {8, 11}},
        {"SP rural", "SP", "0", 10, saoPauloRural, {9}},
        {"SE", "SE", "", 8, nove, {8}},
        {"TO 9", "TO", "", 8, nove, {8}},
        {"TO 11",
         "TO",
         "",
         8,
         [](const QString& b) { return tocantinsAntigo(b.left(2) + "02" + b.mid(2)); },
         {10}},
    };
}

QString digitosAleatorios(QRandomGenerator& gerador, int quantos) {
    // bounded(10) yields 0 to 9, so each character is an ASCII digit. The seeded generator repeats
    // the same sequence on every run.
    QString s;
    for (int i = 0; i < quantos; ++i) {
        s.append(QChar(u'0' + gerador.bounded(10)));
    }
    return s;
}

// The text with the digit at `posicao` replaced by `novo`.
QString trocado(QString texto, int posicao, int novo) {
    // The text is taken by value, so the caller's string keeps its digit.
    texto[posicao] = QChar(u'0' + novo);
    return texto;
}

QString ultimoTrocado(const QString& texto) {
    const int posicao = texto.size() - 1;
    // Adds 1 to the last digit modulo 10, so 9 becomes 0. Callers pass text whose last character
    // is a digit.
    return trocado(texto, posicao, (texto[posicao].unicode() - '0' + 1) % 10);
}

QString repetido(QChar c, int vezes) {
    return QString(vezes, c);
}

} // namespace

class TestDocumentos : public QObject {
    Q_OBJECT

private slots:
    void cpf_data();
    void cpf();
    void cpfMatchesReference_data();
    void cpfMatchesReference();

    void cnpj_data();
    void cnpj();
    void cnpjMatchesReference_data();
    void cnpjMatchesReference();

    void cpfOuCnpj_data();
    void cpfOuCnpj();

    void inscricaoEstadual_data();
    void inscricaoEstadual();
    void isento_data();
    void isento();
    void inscricaoMatchesReference_data();
    void inscricaoMatchesReference();
};

void TestDocumentos::cpf_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");

    QTest::newRow("punctuated") << "111.444.777-35" << true;
    QTest::newRow("bare") << "11144477735" << true;
    // These rows expect punctuation, symbols and white space of any kind, surrounding spaces
    // included, to be skipped, leaving the eleven digits.
    QTest::newRow("spaces and slash") << " 111 444 777/35 " << true;
    QTest::newRow("built by reference") << cpfDe("529982247") << true;
    QTest::newRow("first check digit changed") << "111.444.777-45" << false;
    QTest::newRow("second check digit changed") << "111.444.777-36" << false;
    QTest::newRow("10 digits") << "1114447773" << false;
    QTest::newRow("12 digits") << "111444777350" << false;
    QTest::newRow("comma separates") << "111,444,777-35" << true;
    QTest::newRow("underscore, bar and backslash separate") << "111_444|777\\35" << true;
    QTest::newRow("tab and no-break space separate") << "111\t444\u00a0777-35" << true;
    QTest::newRow("symbols separate") << "111*444+777#35" << true;
    QTest::newRow("letter") << "111.444.77A-35" << false;
    // A letter is refused even when the digits alone would form a valid CPF.
    QTest::newRow("letter beside the eleven digits") << "111.444.777-3X5" << false;
    QTest::newRow("superscript digit") << "111.444.777-35\u00b2" << false;
    QTest::newRow("ordinal indicator") << "111.444.777-35\u00aa" << false;
    // Only punctuation, symbols and white space separate: nothing that stands for a character of
    // its own, or hides, lets the rest pass.
    QTest::newRow("combining accent on a digit") << "111.444.777-3\u03015" << false;
    QTest::newRow("digit outside the basic plane") << "111.444.777-35\U0001D7CF" << false;
    QTest::newRow("letter outside the basic plane") << "111.444.777-35\U0001D400" << false;
    QTest::newRow("zero-width space") << "111.444\u200b777-35" << false;
    QTest::newRow("soft hyphen") << "111.444.777\u00ad35" << false;
    QTest::newRow("right-to-left override") << "\u202e111.444.777-35" << false;
    // Built with QChar(0) because a string literal would end at the NUL and lose the 35.
    QTest::newRow("NUL") << QString("111.444.777") + QChar(0) + "35" << false;
    // The literal is split because a \x escape takes every hex digit after it, so \x1b35 would be
    // read as one escape.
    QTest::newRow("escape character") << "111.444.777\x1b"
                                         "35"
                                      << false;
    QTest::newRow("private use character") << "111.444.777-35\ue000" << false;
    QTest::newRow("replacement character") << "111.444.777-35\ufffd" << false;
    // A lone surrogate cannot be written in a string literal, so it is appended as a QChar.
    QTest::newRow("unpaired surrogate") << QString("111.444.777-35") + QChar(0xD800) << false;
    QTest::newRow("symbol outside the basic plane separates") << "111.444.777\U0001F600"
                                                                 "35"
                                                              << true;
    QTest::newRow("fullwidth digit") << "111.444.777-3\uff15" << false;
    QTest::newRow("empty") << "" << false;
    // Every repeated digit must be refused even where the arithmetic holds. From 111111111,
    // weights 10 to 2 sum to 54, remainder 10, digit 1; the second sum is 65, remainder 10, digit
    // 1. So 11111111111 has correct check digits.
    for (char c = '0'; c <= '9'; ++c) {
        const QString texto = repetido(QChar(c), 11);
        QTest::newRow(qPrintable("repeated " + texto)) << texto << false;
    }
}

void TestDocumentos::cpf() {
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(cpfvalido(texto), valido);
}

void TestDocumentos::cpfMatchesReference_data() {
    QTest::addColumn<QString>("numero");
    // The fixed seed yields the same 200 CPFs on every run, each made from nine random digits
    // completed by cpfDe.
    QRandomGenerator gerador(1101);
    for (int i = 0; i < 200; ++i) {
        const QString numero = cpfDe(digitosAleatorios(gerador, 9));
        QTest::newRow(qPrintable(numero)) << numero;
    }
}

// A number completed by the reference is accepted, and any other value of either check digit is not.
void TestDocumentos::cpfMatchesReference() {
    QFETCH(QString, numero);
    // A random base may come out as one digit repeated, which can pass the arithmetic, as shown in
    // cpf_data, yet must still be refused.
    if (numero == repetido(numero[0], 11)) {
        QVERIFY(!cpfvalido(numero));
        return;
    }
    QVERIFY(cpfvalido(numero));
    // Indexes 9 and 10 are the two check digits; each of the nine other values at either index
    // must be refused.
    for (const int posicao : {9, 10}) {
        for (int novo = 0; novo <= 9; ++novo) {
            if (novo != numero[posicao].unicode() - '0') {
                QVERIFY2(!cpfvalido(trocado(numero, posicao, novo)),
                         qPrintable(trocado(numero, posicao, novo)));
            }
        }
    }
}

void TestDocumentos::cnpj_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");

    QTest::newRow("numeric punctuated") << "11.222.333/0001-81" << true;
    QTest::newRow("numeric bare") << "11222333000181" << true;
    QTest::newRow("numeric with spaces") << "11 222 333 0001 81" << true;
    QTest::newRow("numeric with comma and underscore") << "11,222,333/0001_81" << true;
    QTest::newRow("alphanumeric with bar and comma") << "12|ABC|345/01DE,35" << true;
    QTest::newRow("alphanumeric") << "12.ABC.345/01DE-35" << true;
    QTest::newRow("alphanumeric bare") << "12ABC34501DE35" << true;
    // Lower case is expected to give the same check digits as the upper-case row above it.
    QTest::newRow("alphanumeric lower case") << "12.abc.345/01de-35" << true;
    QTest::newRow("alphanumeric by reference") << cnpjDe("AB1CD2EF3GH4") << true;
    QTest::newRow("all letters by reference") << cnpjDe("ZZZZYYYYXXXX") << true;
    QTest::newRow("numeric first digit changed") << "11.222.333/0001-91" << false;
    QTest::newRow("numeric second digit changed") << "11.222.333/0001-80" << false;
    QTest::newRow("alphanumeric first digit changed") << "12.ABC.345/01DE-45" << false;
    QTest::newRow("alphanumeric second digit changed") << "12.ABC.345/01DE-36" << false;
    QTest::newRow("letter changed") << "12.ABD.345/01DE-35" << false;
    // Check digits must be digits; a letter in either place is refused.
    QTest::newRow("letter in check digit") << "12.ABC.345/01DE-3A" << false;
    QTest::newRow("accented letter") << "12.ÁBC.345/01DE-35" << false;
    QTest::newRow("letter with a combining accent") << "12.A\u0301BC.345/01DE-35" << false;
    QTest::newRow("I by reference") << cnpjDe("I2ABC34501DE") << true;
    QTest::newRow("dotless i for I") << cnpjDe("I2ABC34501DE").replace(u'I', u'\u0131') << false;
    QTest::newRow("S by reference") << cnpjDe("S2ABC34501DE") << true;
    QTest::newRow("long s for S") << cnpjDe("S2ABC34501DE").replace(u'S', u'\u017f') << false;
    QTest::newRow("letter outside the basic plane") << "12.ABC.345/01DE-35\U0001D400" << false;
    QTest::newRow("zero-width joiner") << "12.ABC.345/01DE\u200d-35" << false;
    QTest::newRow("letter beside the fourteen characters") << "11.222.333/0001-8X1" << false;
    QTest::newRow("symbol") << "12.AB*.345/01DE-35" << false;
    QTest::newRow("10 characters") << "1122233300" << false;
    QTest::newRow("12 characters") << "112223330001" << false;
    QTest::newRow("13 characters") << "1122233300018" << false;
    QTest::newRow("15 characters") << "112223330001810" << false;
    QTest::newRow("empty") << "" << false;
    for (char c = '0'; c <= '9'; ++c) {
        const QString texto = repetido(QChar(c), 14);
        QTest::newRow(qPrintable("repeated " + texto)) << texto << false;
    }
}

void TestDocumentos::cnpj() {
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(cnpjvalido(texto), valido);
}

void TestDocumentos::cnpjMatchesReference_data() {
    QTest::addColumn<QString>("numero");
    const QString alfabeto = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QRandomGenerator gerador(1402);
    for (int i = 0; i < 200; ++i) {
        QString raiz;
        for (int j = 0; j < 12; ++j) {
            // Even rows draw only from the first ten characters, the digits, giving numeric CNPJs.
            // Odd rows draw from all 36, giving alphanumeric ones.
            raiz.append(alfabeto[gerador.bounded(i % 2 == 0 ? 10 : 36)]);
        }
        const QString numero = cnpjDe(raiz);
        QTest::newRow(qPrintable(numero)) << numero;
    }
}

void TestDocumentos::cnpjMatchesReference() {
    QFETCH(QString, numero);
    if (numero == repetido(numero[0], 14)) {
        QVERIFY(!cnpjvalido(numero));
        return;
    }
    QVERIFY(cnpjvalido(numero));
    // Indexes 12 and 13 are the check digits, which are digits even when the root has letters.
    for (const int posicao : {12, 13}) {
        for (int novo = 0; novo <= 9; ++novo) {
            if (novo != numero[posicao].unicode() - '0') {
                QVERIFY2(!cnpjvalido(trocado(numero, posicao, novo)),
                         qPrintable(trocado(numero, posicao, novo)));
            }
        }
    }
}

void TestDocumentos::cpfOuCnpj_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");

    // A valid number of either kind must be accepted, and everything else refused, including a CPF
    // made of one repeated digit.
    QTest::newRow("CPF") << "111.444.777-35" << true;
    QTest::newRow("numeric CNPJ") << "11.222.333/0001-81" << true;
    QTest::newRow("alphanumeric CNPJ") << "12.ABC.345/01DE-35" << true;
    QTest::newRow("bad CPF") << "111.444.777-34" << false;
    QTest::newRow("bad CNPJ") << "11.222.333/0001-82" << false;
    QTest::newRow("11 characters with a letter") << "1114447773A" << false;
    QTest::newRow("CPF with other separators") << "111,444,777_35" << true;
    QTest::newRow("CNPJ with other separators") << "11_222_333|0001,81" << true;
    QTest::newRow("CPF with a letter making 12 characters") << "111.444.777-3X5" << false;
    QTest::newRow("repeated CPF") << "222.222.222-22" << false;
    QTest::newRow("10 characters") << "1114447773" << false;
    QTest::newRow("12 characters") << "111444777350" << false;
    QTest::newRow("13 characters") << "1122233300018" << false;
    QTest::newRow("15 characters") << "112223330001810" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDocumentos::cpfOuCnpj() {
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(cpfoucnpjvalido(texto), valido);
}

void TestDocumentos::inscricaoEstadual_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<bool>("valido");

    // Numbers whose check digits were worked out by hand from each state's published rule.
    const QList<std::pair<const char*, const char*>> validos{
        {"AC", "01.004.823/001-12"},  {"AL", "240000048"},        {"AP", "030123459"},
        {"AM", "99.999.999-0"},       {"BA", "123456-63"},        {"BA", "612345-57"},
        {"BA", "1000003-06"},         {"CE", "06000001-5"},       {"DF", "07300001001-09"},
        {"ES", "999999990"},          {"GO", "10.987.654-7"},     {"MA", "12.000.038-5"},
        {"MT", "0013000001-9"},       {"MS", "28.311.594-7"},     {"MG", "062.307.904/0081"},
        {"PA", "15-999999-5"},        {"PA", "75000002-3"},       {"PA", "76000001-8"},
        {"PA", "77123456-2"},         {"PA", "78654321-3"},       {"PA", "79999999-7"},
        {"PB", "06000001-5"},         {"PR", "123.45678-50"},     {"PE", "0321418-40"},
        {"PE", "18.1.001.0000004-9"}, {"PI", "012345679"},        {"RJ", "99.999.99-3"},
        {"RN", "20.040.040-1"},       {"RN", "20.0.040.040-0"},   {"RS", "224/3658792"},
        {"RO", "0000000062521-3"},    {"RO", "101.62521-3"},      {"RR", "24006628-1"},
        {"SC", "251.040.852"},        {"SP", "110.042.490.114"},  {"SP", "P-01100424.3/002"},
        {"SP", "p-01100424.3/002"},   {"SP", "P-02345678.4/000"}, {"SP", "110,042,490_114"},
        {"SP", "P_01100424,3|002"},   {"MG", "062,307,904_0081"}, {"SE", "27123456-3"},
        {"TO", "29010227836"},        {"TO", "29.022.783-6"},
    };
    // Each valid row also yields a row with its last digit raised by one, expected to be refused;
    // in these forms the last digit is a check digit.
    for (const auto& [uf, numero] : validos) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(uf, numero)))
            << QString(numero) << QString(uf) << true;
        if (QString(numero).startsWith(u'P', Qt::CaseInsensitive)) {
            continue; // the rural form ends in digits that are not checked (rows below)
        }
        const QString errado = ultimoTrocado(QString(numero));
        QTest::newRow(qPrintable(QStringLiteral("%1 %2 wrong digit").arg(uf, errado)))
            << errado << QString(uf) << false;
    }

    const QList<std::tuple<const char*, const char*, const char*>> invalidos{
        {"AC", "01004823001120", "14 digits"},
        {"AC", "010048230011", "12 digits"},
        {"AC", "02.004.823/001-12", "prefix other than 01"},
        {"AL", "24000004", "8 digits"},
        {"AL", "250000048", "prefix other than 24"},
        {"AP", "03012345", "8 digits"},
        {"AP", "040123459", "prefix other than 03"},
        {"AM", "0000000000", "10 digits"},
        {"AM", "000000000", "zero sum has no check digit"},
        {"BA", "1234566", "7 digits"},
        {"BA", "1000003060", "10 digits"},
        {"CE", "0600000150", "10 digits"},
        {"DF", "073000010010", "12 digits"},
        {"DF", "08300001001-09", "prefix other than 07"},
        {"ES", "99999999", "8 digits"},
        {"GO", "1098765", "7 digits"},
        {"GO", "12.987.654-7", "prefix outside the state's series"},
        {"MA", "13.000.038-5", "prefix other than 12"},
        {"MT", "00130000019 1", "12 digits"},
        {"MT", "30000019", "8 digits"},
        {"MS", "27.311.594-7", "prefix other than 28 or 50"},
        {"MG", "062.307.904/008", "12 digits"},
        {"MG", "062.307.904/0091", "first check digit changed"},
        {"PA", "16-999999-5", "prefix other than 15 or 75 to 79"},
        {"PA", "14-999999-2", "prefix 14"},
        {"PA", "74000002-0", "prefix 74"},
        {"PA", "70000001-1", "prefix 70"},
        {"PA", "80000002-1", "prefix 80"},
        {"PB", "0600000", "7 digits"},
        {"PR", "123.45678-5", "9 digits"},
        {"PR", "123.45678-60", "first check digit changed"},
        {"PE", "0321418-50", "first check digit changed"},
        {"PE", "18.1.001.0000004", "13 digits"},
        {"PI", "0123456790", "10 digits"},
        {"RJ", "9999999", "7 digits"},
        {"RN", "21.040.040-1", "prefix other than 20"},
        {"RN", "20.0.040.040-00", "11 digits"},
        {"RS", "224365879", "9 digits"},
        {"RO", "000000062521-3", "13 digits"},
        {"RR", "25006628-1", "prefix other than 24"},
        {"SC", "25104085", "8 digits"},
        {"SP", "110.042.491.114", "first check digit changed"},
        {"SP", "110.042.490.11", "11 digits"},
        {"SP", "P-01100424.3/00", "rural with 11 digits"},
        {"SP", "P-01100424.4/002", "rural check digit changed"},
        {"SP", "X-01100424.3/002", "letter other than P"},
        {"SP", "P-11100424.4/002", "rural whose first digit is not 0"},
        {"SP", "P-91100424.1/002", "rural whose first digit is 9"},
        {"SP", "01100424.3/002", "rural without its P"},
        {"SP", "PP-01100424.3/002", "rural with two P"},
        {"SP", "110.042.490.114P", "P at the end"},
        {"SP", "110.042.490.11\u00b94", "superscript digit"},
        {"SP", "110.042.490.1\u030114", "combining accent on a digit"},
        {"SP", "\u03a1-01100424.3/002", "Greek capital rho for P"},
        {"RJ", "99.999.99\u200b-3", "zero-width space"},
        {"RJ", "99.999.99-3\U0001D7D1", "digit outside the basic plane"},
        {"SE", "2712345", "7 digits"},
        {"TO", "29040227836", "kind of company other than 01, 02, 03 or 99"},
        {"TO", "2901022783", "10 digits"},
        {"SP", "110.042.490.114", "UF not known"},
    };
    // The UF not known row is given the state XX, so that a valid SP number is refused for its
    // state alone.
    for (const auto& [uf, numero, porque] : invalidos) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2: %3").arg(uf, numero, porque)))
            << QString(numero) << (QString(porque) == u"UF not known" ? QStringLiteral("XX") : QString(uf))
            << false;
    }
    QTest::newRow("empty") << ""
                           << "SP" << false;
    // The state code is expected to match regardless of case.
    QTest::newRow("UF in lower case") << "110.042.490.114"
                                      << "sp" << true;
    // A valid SP number must fail when checked under another state's rule.
    QTest::newRow("another state's number") << "110.042.490.114"
                                            << "RJ" << false;
}

void TestDocumentos::inscricaoEstadual() {
    QFETCH(QString, texto);
    QFETCH(QString, uf);
    QFETCH(bool, valido);
    QCOMPARE(ievalida(texto, uf), valido);
}

void TestDocumentos::isento_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<bool>("valido");

    // The word ISENTO is expected to pass in any case and with surrounding spaces, but only with a
    // known state.
    QTest::newRow("upper case") << "ISENTO"
                                << "SP" << true;
    QTest::newRow("lower case") << "isento"
                                << "RJ" << true;
    QTest::newRow("mixed case with spaces") << " Isento "
                                            << "MG" << true;
    QTest::newRow("long s that folds to s") << "I\u017fENTO"
                                            << "SP" << false;
    QTest::newRow("dotless i that upper-cases to I") << "\u0131SENTO"
                                                     << "SP" << false;
    QTest::newRow("unknown UF") << "ISENTO"
                                << "XX" << false;
    QTest::newRow("empty UF") << "ISENTO"
                              << "" << false;
    QTest::newRow("misspelt") << "ISENT0"
                              << "SP" << false;
}

void TestDocumentos::isento() {
    QFETCH(QString, texto);
    QFETCH(QString, uf);
    QFETCH(bool, valido);
    QCOMPARE(ievalida(texto, uf), valido);
}

void TestDocumentos::inscricaoMatchesReference_data() {
    QTest::addColumn<QString>("uf");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QList<int>>("posicoesDv");

    // Seed 2707 fixes the 40 numbers drawn for each form.
    QRandomGenerator gerador(2707);
    for (const Forma& forma : formas()) {
        for (int i = 0; i < 40; ++i) {
            // The base is the form's prefix followed by livres random digits; the completer adds
            // the check digits, appending them or, for SP, inserting the first one.
            const QString numero = forma.completa(forma.prefixo + digitosAleatorios(gerador, forma.livres));
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(forma.nome, numero)))
                << QString(forma.uf) << numero << forma.posicoesDv;
        }
    }
}

// Random bases completed by the reference are accepted; any other value of a check digit is not.
void TestDocumentos::inscricaoMatchesReference() {
    QFETCH(QString, uf);
    QFETCH(QString, numero);
    QFETCH(QList<int>, posicoesDv);

    // The generated number has no separators, so posicoesDv index the string directly.
    QVERIFY2(ievalida(numero, uf), qPrintable(numero));
    for (const int posicao : posicoesDv) {
        for (int novo = 0; novo <= 9; ++novo) {
            const QString outro = trocado(numero, posicao, novo);
            // Replacing a digit with itself leaves the number unchanged and is skipped.
            if (outro != numero && !(uf == u"GO" && outro.startsWith(u"11094402"))) {
                QVERIFY2(!ievalida(outro, uf), qPrintable(outro));
            }
        }
    }
}

// Creates a QCoreApplication, with no GUI, for the run.
QTEST_GUILESS_MAIN(TestDocumentos)
#include "test_documentos.moc"
