/*
 * Runs the CMC-7 reader lecmc7 and the check-digit routine digitocmc7 through Qt data-driven
 * tests. Each *_data slot builds a table of rows, and its partner slot fetches one row at a time,
 * calls the code under test and compares the result. The tests keep three outcomes apart. A
 * recognised, valid line has its bank, agency, cheque number and account split out. A line
 * recognised as CMC-7 but refused carries a message naming the fault and has empty fields. Text
 * not recognised at all comes back with no error, so the caller can treat it as something else.
 */
#include "util/cmc7.h"

#include <QtTest>

// Lines in the form real cheques carry (real bank codes, agencies and clearing codes); their check
// digits were worked out by hand from the published modulo-10 rule, apart from the code under test.
class TestCmc7 : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a line and the four fields expected from it. In the first row the 30 digits
    // fall into groups of 8, 10 and 12: 00123451, 0180001235 and 500004567897. Bank 001 and agency
    // 2345 open group 1. Cheque number 000123 is digits 4 to 9 of group 2. The account 0000456789
    // is the middle of group 3.
    void readsValidLines_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("agencia");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("conta");
        QTest::newRow("reader, Banco do Brasil") << "<00123451<0180001235>500004567897:"
                                                 << "001"
                                                 << "2345"
                                                 << "000123"
                                                 << "0000456789";
        QTest::newRow("reader, Itaú") << "<34109127<0188500425>400001234574:"
                                      << "341"
                                      << "0912"
                                      << "850042"
                                      << "0000123457";
        QTest::newRow("reader, Bradesco") << "<23731205<0310047186>100000987651:"
                                          << "237"
                                          << "3120"
                                          << "004718"
                                          << "0000098765";
        QTest::newRow("reader without the final colon") << "<10416790<0419000015>000013001235"
                                                        << "104"
                                                        << "1679"
                                                        << "900001"
                                                        << "0001300123";
        QTest::newRow("spaces around, as a box may hold it") << "  <03344023<0211234565>501300123450:  "
                                                             << "033"
                                                             << "4402"
                                                             << "123456"
                                                             << "0130012345";
        // With no separators the text is taken as exactly 30 digits and cut at the same 8, 10 and
        // 12 boundaries. The next row expects plain spaces between the groups to be accepted as
        // well.
        QTest::newRow("30 digits typed by hand") << "756303440180008075300000225193"
                                                 << "756"
                                                 << "3034"
                                                 << "000807"
                                                 << "0000022519";
        QTest::newRow("30 digits in the reader's groups, by hand") << "75630344 0180008075 300000225193"
                                                                   << "756"
                                                                   << "3034"
                                                                   << "000807"
                                                                   << "0000022519";
    }
    // Besides the four fields, digitos must hold every digit of the input in order, whatever
    // separators or spaces surrounded them. Group 2 must also rebuild from compensacao, numero and
    // tipificacao; in the first row that is 018 + 000123 + 5 = 0180001235.
    void readsValidLines() {
        QFETCH(QString, linha);
        const LeituraCmc7 l = lecmc7(linha);
        QVERIFY(l.reconhecida);
        QVERIFY2(l.valida, qPrintable(l.erro));
        QVERIFY(l.erro.isEmpty());
        QFETCH(QString, banco);
        QFETCH(QString, agencia);
        QFETCH(QString, numero);
        QFETCH(QString, conta);
        QCOMPARE(l.campos.banco, banco);
        QCOMPARE(l.campos.agencia, agencia);
        QCOMPARE(l.campos.numero, numero);
        QCOMPARE(l.campos.conta, conta);
        QString digitos = linha;
        // Keeps only ASCII digits, so the expected value does not depend on how the row was
        // punctuated.
        digitos.remove(QRegularExpression("[^0-9]"));
        QCOMPARE(l.campos.digitos, digitos);
        QCOMPARE(l.campos.compensacao + l.campos.numero + l.campos.tipificacao, digitos.mid(8, 10));
    }

    // Each fault must be told, naming the group whose check digit does not agree, and fill nothing.
    void refusesWrongLines_data() {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("erro");
        const QString grupo =
            QStringLiteral("CMC-7 inválido: o %1º grupo não confere com o seu dígito verificador !");
        // The check digits cross groups. The last digit of group 1 checks group 2, the first digit
        // of group 3 checks bank and agency, and the last digit of group 3 checks the account. So
        // a wrong agency digit is reported against group 1, while a changed last digit of group 1
        // is reported against group 2.
        QTest::newRow("wrong agency digit") << "<00123461<0180001235>500004567897:" << grupo.arg(1);
        QTest::newRow("wrong bank digit") << "<00223451<0180001235>500004567897:" << grupo.arg(1);
        QTest::newRow("wrong cheque number digit") << "<00123451<0180001245>500004567897:" << grupo.arg(2);
        QTest::newRow("wrong account digit") << "<00123451<0180001235>500004567797:" << grupo.arg(3);
        QTest::newRow("wrong check digit of group 2") << "<00123452<0180001235>500004567897:" << grupo.arg(2);
        QTest::newRow("wrong check digit of the account")
            << "<00123451<0180001235>500004567898:" << grupo.arg(3);
        // Swapping two neighbouring digits must be caught too, as here where agency 0912 reads as
        // 0192.
        QTest::newRow("agency digits swapped") << "<34101927<0188500425>400001234574:" << grupo.arg(1);
        QTest::newRow("cheque number digits swapped") << "<34109127<0188504525>400001234574:" << grupo.arg(2);
        QTest::newRow("account digits swapped") << "<34109127<0188500425>400002134574:" << grupo.arg(3);
        QTest::newRow("by hand, wrong digit") << "756303440180008075300000225194" << grupo.arg(3);
        // A line still shaped by the < < > separators is recognised even with a digit lost, so it
        // is refused rather than passed through. When the count is wrong, the count message is
        // expected, not the group-size one, although group 1 here also holds only 7 digits.
        QTest::newRow("a digit missing in group 1")
            << "<0012345<0180001235>500004567897:"
            << "CMC-7 inválido: a linha lida tem 29 dígitos, e não 30 !";
        QTest::newRow("a digit missing in group 3")
            << "<00123451<0180001235>50000456789:"
            << "CMC-7 inválido: a linha lida tem 29 dígitos, e não 30 !";
        QTest::newRow("a digit too many") << "<00123451<01800012355>500004567897:"
                                          << "CMC-7 inválido: a linha lida tem 31 dígitos, e não 30 !";
        // The count is 30 here, but the groups hold 9, 9 and 12 digits, so only the group-size
        // message applies.
        QTest::newRow("a digit moved between groups")
            << "<001234510<180001235>500004567897:"
            << "CMC-7 inválido: os grupos da linha lida não têm 8, 10 e 12 dígitos !";
    }
    void refusesWrongLines() {
        QFETCH(QString, linha);
        QFETCH(QString, erro);
        const LeituraCmc7 l = lecmc7(linha);
        QVERIFY(l.reconhecida);
        QVERIFY(!l.valida);
        QCOMPARE(l.erro, erro);
        // A refused line must leave the fields empty, even though its digits could be read.
        QVERIFY(l.campos.digitos.isEmpty());
        QVERIFY(l.campos.banco.isEmpty());
    }

    // What is typed into the holder's document box must pass as it is when it is not a CMC-7 line.
    void leavesOtherTextsAlone_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("a CPF") << "580.281.454-34";
        QTest::newRow("a CNPJ") << "11222333000181";
        QTest::newRow("empty") << "";
        // Without separators, only exactly 30 ASCII digits count as CMC-7. Here 29 or 31 digits, a
        // letter, or 30 digits of another script pass through unrecognised. Contrast a separated
        // line missing one digit, which is recognised and refused.
        QTest::newRow("29 digits by hand") << "75630344018000807530000022519";
        QTest::newRow("31 digits by hand") << "7563034401800080753000002251930";
        QTest::newRow("30 characters with a letter") << "75630344018000807530000022519X";
        QTest::newRow("30 digits of another script") << QString(30, QChar(0x0663));
        // With separators, recognition needs the order < < > and digit-only groups. A leading > or
        // a letter inside a group makes the text ordinary text, not a refused CMC-7 line.
        QTest::newRow("separators in another order") << ">00123451<0180001235<500004567897:";
        QTest::newRow("a letter inside the groups") << "<0012345A<0180001235>500004567897:";
    }
    void leavesOtherTextsAlone() {
        QFETCH(QString, texto);
        const LeituraCmc7 l = lecmc7(texto);
        QVERIFY(!l.reconhecida);
        QVERIFY(!l.valida);
        QVERIFY(l.erro.isEmpty());
    }

    void checkDigit_data() {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<int>("digito");
        // 9 doubles to 18, whose digits add to 9; 5 doubles to 10, whose digits add to 1.
        QTest::newRow("one digit doubled past 9") << "9" << 1;
        QTest::newRow("5 doubled") << "5" << 9;
        // Zeros give 0, not 10: the digit is (10 - sum mod 10) mod 10 over the doubled-and-added
        // digits.
        QTest::newRow("zeros") << "0000000" << 0;
        // Weights alternate 2 and 1 starting at the rightmost digit. For 0055, 5×2 = 10 adds 1,
        // then 5 adds 5 and the zeros add nothing; the sum is 6, so the digit is 4.
        QTest::newRow("sum a multiple of 10") << "0055" << 4;
        // 0012345 adds 1 + 4 + 6 + 2 + 2 = 15, giving 5, the first digit of group 3 in the first
        // reader row. Group 2 gives 1, the last digit of group 1, and the account gives 7, the
        // last digit of group 3.
        QTest::newRow("bank and agency") << "0012345" << 5;
        QTest::newRow("group 2") << "0180001235" << 1;
        QTest::newRow("account") << "0000456789" << 7;
    }
    void checkDigit() {
        QFETCH(QString, digitos);
        QFETCH(int, digito);
        QCOMPARE(digitocmc7(digitos), digito);
    }
};

// Runs the tests without creating any application object; nothing here needs one.
QTEST_APPLESS_MAIN(TestCmc7)
#include "test_cmc7.moc"
