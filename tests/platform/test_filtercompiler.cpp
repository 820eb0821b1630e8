/*
 * Checks what tv::compileFilter makes of filters over the sample columns under both the SQLite and
 * the PostgreSQL dialect, without running them. It confirms that literals and the constants the
 * compiler adds only reach the statement as bound values, and that bound values take the type of
 * the field they meet. It also checks that names ignore case and that ill-typed filters fail with
 * a positioned message. The helpers likeToGlob, numberFromText and dateFromText are tested
 * directly. Each slot reads the rows its _data companion adds, through QFETCH, column by column.
 */
#include "tests/platform/filtertests.h"

#include "platform/filter.h"
#include "platform/filter_literals.h"
#include "platform/sqldialect.h"

#include <QtTest>
#include <algorithm>

namespace {
// The engines a filter is compiled for.
using Dialect = const tv::SqlDialect*;
// Rows carry these pointers, and literalsAreOnlyBound_data names its rows by comparing a dialect
// against them, so they must stay the addresses of the dialect objects.
const Dialect sqlite = &tv::sqliteDialect();
const Dialect postgres = &tv::postgresDialect();
} // namespace

// Needed so that QTest::addColumn<Dialect> and QFETCH accept a pointer to a dialect as a column
// value.
Q_DECLARE_METATYPE(const tv::SqlDialect*)

namespace {

// Every test compiles against the same sample columns, with the filter rules of the given dialect.
// The rows show qtd holding an integer, valor a float, data a date, ativo a Boolean, foto a
// picture, and nome, obs and uf texts.
tv::CompiledFilter compileSample(const QString& filter, Dialect dialect) {
    return tv::compileFilter(filter, tv::test::sampleColumns(), dialect->filters());
}

// Adds two rows, one per dialect, and streams values in column order, so the calling _data slot
// must declare the columns filter and then dialect.
void addForBothDialects(const QString& name, const QString& filter) {
    QTest::addRow("%s, SQLite", qPrintable(name)) << filter << sqlite;
    QTest::addRow("%s, PostgreSQL", qPrintable(name)) << filter << postgres;
}

} // namespace

// What the compiler makes of a parsed filter without running it: the values it binds, their
// types, and the filters it refuses for their fields or types.
class FilterCompilerTest : public QObject {
    Q_OBJECT

private slots:
    void literalsAreOnlyBound_data();
    void literalsAreOnlyBound();
    void statementsHoldNoNumbers_data();
    void statementsHoldNoNumbers();
    void literalsTakeTheTypeOfTheirField_data();
    void literalsTakeTheTypeOfTheirField();
    void emptyTextIsNotNull_data();
    void emptyTextIsNotNull();
    void fieldNamesIgnoreCase_data();
    void fieldNamesIgnoreCase();
    void rejectsWhatDoesNotFitItsField_data();
    void rejectsWhatDoesNotFitItsField();
    void likePatternBecomesGlob_data();
    void likePatternBecomesGlob();
    void readsNumbersAndDates_data();
    void readsNumbersAndDates();
};

void FilterCompilerTest::literalsAreOnlyBound_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QStringList>("texts");

    // The texts hold apostrophes, quotes, SQL comment marks, a '?' that would add a placeholder if
    // it leaked into the statement, and a backslash before an apostrophe.
    const QStringList hostile = {"x' or 1=1 --", "O'Brien\"; DROP TABLE t; --", "a?b", "\\'"};
    for (const Dialect dialect : {sqlite, postgres}) {
        const char* suffix = dialect == sqlite ? "SQLite" : "PostgreSQL";
        for (const QString& text : hostile) {
            // Doubling each apostrophe lets the filter literal parse back to the original text,
            // which is the value the row expects bound.
            QString quoted = text;
            quoted.replace("'", "''");
            QTest::addRow("compared: %s, %s", qPrintable(text), suffix)
                << QStringLiteral("nome = '%1'").arg(quoted) << dialect << QStringList{text};
            QTest::addRow("joined: %s, %s", qPrintable(text), suffix)
                << QStringLiteral("nome + '%1' <> obs").arg(quoted) << dialect << QStringList{text};
        }
    }
    // A number met by a text field is bound as its spelling, so "15" is expected.
    QTest::newRow("number compared with text, SQLite") << "nome = 15" << sqlite << QStringList{"15"};
    // Four literals in three kinds of place (compared, inside upper, like pattern) must come out
    // in the order they appear in the filter.
    QTest::newRow("several, in order, PostgreSQL")
        << "nome='alfa' and (obs='beta' or upper(uf)='gama') and nome like 'delta%'" << postgres
        << QStringList{"alfa", "beta", "gama", "delta%"};
}

// Whatever a literal holds, it reaches the database as a bound value, in the order of the
// placeholders, never as part of the statement.
void FilterCompilerTest::literalsAreOnlyBound() {
    QFETCH(QString, filter);
    QFETCH(Dialect, dialect);
    QFETCH(QStringList, texts);

    const tv::CompiledFilter compiled = compileSample(filter, dialect);
    QStringList bound;
    // Compared as text so the check holds whatever type each bound value took.
    for (const QVariant& value : compiled.params)
        bound.append(value.toString());
    QCOMPARE(bound, texts);
    // One parameter per '?'. A literal that leaked into the statement, such as "a?b", would break
    // this count.
    QCOMPARE(compiled.sql.count(u'?'), compiled.params.size());
    for (const QString& text : texts)
        QVERIFY2(!compiled.sql.contains(text), qPrintable(compiled.sql));
    QVERIFY2(!compiled.sql.contains("DROP") && !compiled.sql.contains("1=1"), qPrintable(compiled.sql));
}

void FilterCompilerTest::statementsHoldNoNumbers_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Dialect>("dialect");
    addForBothDialects("integers added", "qtd + 12 > 3");
    addForBothDialects("doubles added", "valor + 1.5 < 2111.25");
    addForBothDialects("sums of both kinds compared", "1.11 + 1 < 2111 + 1");
    // The right-hand number is one past the largest qint64, so it cannot be read as a 64-bit
    // integer, while the left one can.
    addForBothDialects("integer compared with a double", "9223372036854775807 < 9223372036854775808");
}

// Even the constants the compiler adds itself (the limits of a sum, the zero of a sign) are
// bound: the statement has no digit of its own.
void FilterCompilerTest::statementsHoldNoNumbers() {
    QFETCH(QString, filter);
    QFETCH(Dialect, dialect);

    const tv::CompiledFilter compiled = compileSample(filter, dialect);
    QCOMPARE(compiled.sql.count(u'?'), compiled.params.size());
    // The no-digit rule also means placeholders must not be numbered, which agrees with the '?'
    // count above for PostgreSQL too.
    QVERIFY2(!std::any_of(compiled.sql.begin(), compiled.sql.end(), [](QChar c) { return c.isDigit(); }),
             qPrintable(compiled.sql));
}

void FilterCompilerTest::literalsTakeTheTypeOfTheirField_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Dialect>("dialect");
    QTest::addColumn<QVariant>("bound");

    // SQLite keeps dates as 'yyyy-mm-dd' texts and Booleans as 0/1 integers.
    QTest::newRow("date, SQLite") << "data >= '2024-01-05'" << sqlite << QVariant(QString("2024-01-05"));
    // PostgreSQL gets a real QDate, where SQLite gets the text.
    QTest::newRow("date, PostgreSQL") << "data >= '2024-01-05'" << postgres << QVariant(QDate(2024, 1, 5));
    QTest::newRow("date on the right, PostgreSQL")
        << "'2099-12-31' >= data" << postgres << QVariant(QDate(2099, 12, 31));
    QTest::newRow("true, SQLite") << "ativo = true" << sqlite << QVariant(qint64(1));
    // Boolean keywords are read whatever their case.
    QTest::newRow("false, SQLite") << "ativo <> FALSE" << sqlite << QVariant(qint64(0));
    QTest::newRow("true, PostgreSQL") << "ativo = true" << postgres << QVariant(true);
    QTest::newRow("false on the right, PostgreSQL") << "false = ativo" << postgres << QVariant(false);
    QTest::newRow("negative integer") << "qtd = -999" << postgres << QVariant(qint64(-999));
    // A decimal against an integer field stays a double rather than being cut to 1.
    QTest::newRow("decimal with an integer field") << "qtd > 1.5" << postgres << QVariant(1.5);
    QTest::newRow("integer with a float field") << "valor = 3" << sqlite << QVariant(qint64(3));
    // Too big for qint64, the literal is bound as a double instead of failing.
    QTest::newRow("integer too big for 64 bits")
        << "qtd < 99999999999999999999" << sqlite << QVariant(99999999999999999999.0);
    // A quoted text meeting a number field is converted to that field's type.
    QTest::newRow("text holding a number") << "qtd = '42'" << sqlite << QVariant(qint64(42));
    QTest::newRow("text holding a decimal") << "valor = '-0.25'" << postgres << QVariant(-0.25);
    // The text keeps "12.50" as written rather than a re-printed 12.5.
    QTest::newRow("number with a text field keeps its spelling")
        << "nome = 12.50" << sqlite << QVariant(QString("12.50"));
    QTest::newRow("negative number with a text field") << "nome < -3" << postgres << QVariant(QString("-3"));
    QTest::newRow("number joined to a text field") << "nome + 7 = 'x'" << sqlite << QVariant(QString("7"));
    // Only the first bound value is checked: '1' becomes qint64 1 because the sum it sits in is
    // numeric.
    QTest::newRow("text literals added as numbers") << "qtd = '1' + 2" << postgres << QVariant(qint64(1));
}

void FilterCompilerTest::literalsTakeTheTypeOfTheirField() {
    QFETCH(QString, filter);
    QFETCH(Dialect, dialect);
    QFETCH(QVariant, bound);

    const tv::CompiledFilter compiled = compileSample(filter, dialect);
    // Guards the calls to first() below.
    QVERIFY(!compiled.params.isEmpty());
    // Compared before the values because QVariant equality can match numbers of different types,
    // such as qint64 1 and 1.0.
    QCOMPARE(compiled.params.first().metaType(), bound.metaType());
    QCOMPARE(compiled.params.first(), bound);
}

void FilterCompilerTest::emptyTextIsNotNull_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Dialect>("dialect");
    addForBothDialects("compared", "nome = ''");
    addForBothDialects("like pattern", "nome like ''");
    addForBothDialects("joined", "nome + '' = obs");
}

// '' is the empty text, which a null QString would turn into SQL null.
void FilterCompilerTest::emptyTextIsNotNull() {
    QFETCH(QString, filter);
    QFETCH(Dialect, dialect);
    const tv::CompiledFilter compiled = compileSample(filter, dialect);
    QCOMPARE(compiled.params.size(), 1);
    QCOMPARE(compiled.params.first().metaType(), QMetaType::fromType<QString>());
    // An empty but non-null string passes; a QString() would be null here.
    QVERIFY(!compiled.params.first().toString().isNull());
}

void FilterCompilerTest::fieldNamesIgnoreCase_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Dialect>("dialect");
    addForBothDialects("keywords and fields in capitals",
                       "NOME LIKE 'A%' AND NOT QTD IS NULL OR Ativo = TRUE");
    addForBothDialects("mixed-case functions", "UpPeR(Nome) = 'X' and TextSearch('a' In OBS)");
}

// The sample table's resolver only knows lower-case names, as the program's tables store them.
void FilterCompilerTest::fieldNamesIgnoreCase() {
    QFETCH(QString, filter);
    QFETCH(Dialect, dialect);
    // Lower-casing also changes literals such as 'A%', but these are bound, so only the statement
    // text is compared, not the parameters.
    const tv::CompiledFilter lower = compileSample(filter.toLower(), dialect);
    const tv::CompiledFilter asWritten = compileSample(filter, dialect);
    QCOMPARE(asWritten.sql, lower.sql);
}

void FilterCompilerTest::rejectsWhatDoesNotFitItsField_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("problem");

    // Positions are one-based character offsets: xyz starts at index 12, so it is reported at 13.
    QTest::newRow("unknown field") << "qtd = 1 and xyz = 1"
                                   << "Campo desconhecido no filtro: xyz (posição 13)";
    QTest::newRow("unknown field in textsearch") << "textsearch('a' in xyz)"
                                                 << "Campo desconhecido no filtro: xyz (posição 19)";
    // For a literal, the position is that of its opening apostrophe: d is 1 and the apostrophe is
    // 8.
    QTest::newRow("impossible date") << "data = '2024-02-30'"
                                     << "posição 8: '2024-02-30' não é uma data válida";
    QTest::newRow("date in another format") << "data >= '15/01/2024'"
                                            << "posição 9: '15/01/2024' não é uma data válida";
    QTest::newRow("date with one-digit month") << "data >= '2024-1-15'"
                                               << "posição 9: '2024-1-15' não é uma data válida";
    QTest::newRow("date as a number") << "data > 20240101"
                                      << "posição 8: datas se escrevem entre apóstrofos";
    QTest::newRow("text that is not a number") << "qtd = 'abc'"
                                               << "posição 7: 'abc' não é um número";
    QTest::newRow("text with a comma decimal") << "valor = '1,5'"
                                               << "posição 9: '1,5' não é um número";
    QTest::newRow("Boolean as a number") << "ativo = 1"
                                         << "posição 9: esperava true ou false, encontrou um número";
    QTest::newRow("Boolean as a text") << "ativo = 'true'"
                                       << "posição 9: esperava true ou false, encontrou um texto";
    // A comparison's error is reported at the start of its left operand.
    QTest::newRow("Boolean ordered") << "ativo < true"
                                     << "posição 1: valores lógicos só podem ser comparados com = ou <>";
    QTest::newRow("true for a number field") << "qtd = true"
                                             << "posição 7: true e false só servem para valores lógicos";
    QTest::newRow("text field with a number field")
        << "nome = qtd"
        << "posição 1: não é possível comparar um texto com um número";
    QTest::newRow("date field with a text field")
        << "obs > data"
        << "posição 1: não é possível comparar um texto com uma data";
    // An operand of the wrong type is reported at its own start: qtd begins at 8.
    QTest::newRow("text joined to a number") << "nome + qtd = 'x'"
                                             << "posição 8: não é possível juntar um texto com um número";
    QTest::newRow("dates added") << "data + data > '2024-01-01'"
                                 << "posição 1: '+' só junta textos ou soma números";
    QTest::newRow("upper of a number") << "upper(qtd) = 'X'"
                                       << "posição 7: o campo qtd guarda um número; esperava um texto";
    QTest::newRow("like on a number") << "qtd like '1%'"
                                      << "posição 1: like só se aplica a textos";
    QTest::newRow("like on a date") << "data not like '2024%'"
                                    << "posição 1: like só se aplica a textos";
    QTest::newRow("textsearch on a number") << "textsearch('1' in qtd)"
                                            << "posição 19: textsearch só procura em campos de texto";
    QTest::newRow("picture field") << "foto is null"
                                   << "posição 1: o campo foto guarda uma imagem";
    QTest::newRow("value alone") << "nome"
                                 << "posição 1: esperava uma condição";
    // A field alone is not a condition even when it holds a Boolean.
    QTest::newRow("Boolean field alone") << "qtd = 1 or ativo"
                                         << "posição 12: esperava uma condição";
    QTest::newRow("literal alone") << "true"
                                   << "posição 1: esperava uma condição";
    QTest::newRow("condition compared") << "(qtd = 1) = true"
                                        << "posição 2: uma condição não pode ser usada como valor";
    QTest::newRow("condition in upper") << "upper((nome = 'a')) = 'B'"
                                        << "posição 8: uma condição não pode ser usada como valor";
    QTest::newRow("null with null") << "null = null"
                                    << "posição 1: null comparado com null";
    QTest::newRow("null ordered") << "nome < null"
                                  << "posição 1: null só pode ser comparado com = ou <>";
    // Only the start of the message is given, since the test checks containment.
    QTest::newRow("null joined") << "nome + null = 'x'"
                                 << "posição 8: null só pode ser usado";
    QTest::newRow("null joined in upper") << "upper(nome + null) = 'X'"
                                          << "posição 14: null não pode ser somado";
    QTest::newRow("null tested") << "null is null"
                                 << "posição 1: null só pode ser usado";
    QTest::newRow("null in like") << "null like 'a'"
                                  << "posição 1: null só pode ser usado";
}

void FilterCompilerTest::rejectsWhatDoesNotFitItsField() {
    QFETCH(QString, filter);
    QFETCH(QString, problem);

    // These are well-formed texts: only the fields and the types make them wrong.
    tv::parseFilter(filter);
    for (const Dialect dialect : {sqlite, postgres}) {
        // Both dialects must produce the expected message.
        const QString error = tv::test::dbErrorOf([&] { compileSample(filter, dialect); });
        QVERIFY2(error.contains(problem), qPrintable(error));
    }
}

void FilterCompilerTest::likePatternBecomesGlob_data() {
    QTest::addColumn<QString>("like");
    QTest::addColumn<QString>("glob");
    // Rows leave this empty for no escape character; the test then passes a null QChar.
    QTest::addColumn<QString>("escape"); // empty: none

    QTest::newRow("wildcards") << "%A_B%"
                               << "*A?B*"
                               << "";
    // The glob specials *, ? and [ are wrapped in brackets so each matches itself.
    QTest::newRow("glob wildcards stand for themselves") << "*?["
                                                         << "[*][?][[]"
                                                         << "";
    // Outside brackets, ] and the backslash have no meaning in a glob and are copied unchanged.
    QTest::newRow("closing bracket and backslash need nothing") << "]\\"
                                                                << "]\\"
                                                                << "";
    QTest::newRow("plain and accented text") << "JOSÉ D'ÁVILA"
                                             << "JOSÉ D'ÁVILA"
                                             << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // With ! as escape: % gives *, !% gives %, !_ gives _, _ gives ?, and % gives *, so the result
    // is *%_?*.
    QTest::newRow("escaped wildcards") << "%!%!__%"
                                       << "*%_?*"
                                       << "!";
    // Escaped glob specials still need brackets: !* gives [*], !? gives [?], ![ gives [[], and !!
    // gives a single !.
    QTest::newRow("escaped glob characters and escape") << "!*!?![!!"
                                                        << "[*][?][[]!"
                                                        << "!";
    QTest::newRow("escaped letter") << "\\A\\\\%"
                                    << "A\\*"
                                    << "\\";
    // With no escape character, ! is an ordinary character.
    QTest::newRow("escape character of no escape") << "a!b"
                                                   << "a!b"
                                                   << "";
}

void FilterCompilerTest::likePatternBecomesGlob() {
    QFETCH(QString, like);
    QFETCH(QString, glob);
    QFETCH(QString, escape);
    QCOMPARE(tv::filter::likeToGlob(like, escape.isEmpty() ? QChar() : escape.front()), glob);
}

void FilterCompilerTest::readsNumbersAndDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QDate>("date");

    // An invalid QVariant means no number is expected, and an invalid QDate means no date is
    // expected.
    QTest::newRow("integer") << "42" << QVariant(qint64(42)) << QDate();
    // A decimal is read as a double and loses its trailing zero, unlike a literal bound for a text
    // field.
    QTest::newRow("negative decimal") << "-10.50" << QVariant(-10.5) << QDate();
    QTest::newRow("largest integer") << "9223372036854775807" << QVariant(std::numeric_limits<qint64>::max())
                                     << QDate();
    // A leading plus, spaces and exponents are all refused rather than read.
    QTest::newRow("leading plus") << "+1" << QVariant() << QDate();
    QTest::newRow("spaces") << " 1" << QVariant() << QDate();
    QTest::newRow("exponent") << "1e5" << QVariant() << QDate();
    // Four hundred digits exceed the range of a double, so the text is refused instead of becoming
    // infinite.
    QTest::newRow("overflowing a double") << "1" + QString(400, u'0') + ".5" << QVariant() << QDate();
    QTest::newRow("date") << "2024-02-29" << QVariant() << QDate(2024, 2, 29);
    QTest::newRow("first date of the filters") << "1800-01-01" << QVariant() << QDate(1800, 1, 1);
    // Dates are checked against the calendar, so 29 February exists only in leap years.
    QTest::newRow("not a leap year") << "2023-02-29" << QVariant() << QDate();
    QTest::newRow("year zero") << "0000-01-01" << QVariant() << QDate();
    // A date must be the bare yyyy-mm-dd form, with nothing after it.
    QTest::newRow("date with time") << "2024-01-01 10:00" << QVariant() << QDate();
}

void FilterCompilerTest::readsNumbersAndDates() {
    QFETCH(QString, text);
    QFETCH(QVariant, number);
    QFETCH(QDate, date);

    const std::optional<QVariant> readNumber = tv::filter::numberFromText(text);
    // The row's expectation is encoded in validity, so a number must be read exactly when one is
    // expected.
    QCOMPARE(readNumber.has_value(), number.isValid());
    if (readNumber) {
        // The type is checked first so that an integer read as a double, or the reverse, still
        // fails.
        QCOMPARE(readNumber->metaType(), number.metaType());
        QCOMPARE(*readNumber, number);
    }
    // An unread date becomes an invalid QDate, matching the rows that expect none.
    QCOMPARE(tv::filter::dateFromText(text).value_or(QDate()), date);
}

// Runs every slot of the test class and returns QTest::qExec's result, zero when all pass.
int tv::test::runFilterCompilerTests(int argc, char** argv) {
    FilterCompilerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_filtercompiler.moc"
