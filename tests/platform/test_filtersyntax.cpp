/*
 * Tests of the filter parser and of compileFilter on the SQLite and PostgreSQL dialects. Each
 * QtTest slot pair works as a table and a runner: the `_data` slot adds named rows, and the slot
 * of the same name fetches one row at a time. Malformed text must fail with a message that gives a
 * 1-based position and the problem, and compiling must fail with that same text. Other rows bound
 * nesting depth, push very long inputs through both dialects and check that blank text compiles to
 * nothing. The last table checks that each filter the windows build compiles against its own
 * table's columns.
 */
#include "tests/platform/filtertests.h"

#include "platform/filter.h"
#include "platform/filter_parser.h"
#include "platform/sqldialect.h"
#include "schema/tables.h"

#include <QtTest>

namespace {
// The engines a filter is compiled for.
using Dialect = const tv::SqlDialect*;
// Pointers to the two dialects; each loop over {sqlite, postgres} requires a result or an error to
// hold on both engines.
const Dialect sqlite = &tv::sqliteDialect();
const Dialect postgres = &tv::postgresDialect();
} // namespace

namespace {

// Concatenates `piece` `count` times, so repeated("(", 3) is "(((" and a count of zero or less
// gives an empty string.
QString repeated(const QString& piece, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The resolver reports a field's name and type from the schema, or nullopt for an unknown name.
// The lambda captures the TableDef by reference, so the object returned by schema::table must
// outlive the resolver.
tv::ColumnResolver columnsOf(const QString& tableName) {
    const tv::schema::TableDef& table = tv::schema::table(tableName);
    return [&table](const QString& name) -> std::optional<tv::ColumnInfo> {
        const tv::schema::FieldDef* field = table.field(name);
        if (!field)
            return std::nullopt;
        return tv::ColumnInfo{field->name, field->type};
    };
}

} // namespace

// What the parser accepts and how it reports what it rejects.
class FilterSyntaxTest : public QObject {
    Q_OBJECT

private slots:
    // For each test, QtTest runs the `_data` slot first and then runs the test once per row it
    // added.
    void rejectsMalformedText_data();
    void rejectsMalformedText();
    void boundsNesting_data();
    void boundsNesting();
    void survivesHostileLengths_data();
    void survivesHostileLengths();
    void blankTextMeansNoCondition_data();
    void blankTextMeansNoCondition();
    void compilesEveryFilterOfTheProgram_data();
    void compilesEveryFilterOfTheProgram();
};

// Columns: the filter text, a fragment the message must contain, and the 1-based position of the
// fault. For example, "codigo=" is seven characters, so the number in "codigo=12abc" starts at
// position 8.
void FilterSyntaxTest::rejectsMalformedText_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("position");

    QTest::newRow("document typed as a client code") << "codigo=123.456.789-00"
                                                     << "número malformado: 123.456.789" << 8;
    QTest::newRow("number glued to letters") << "codigo=12abc"
                                             << "número malformado: 12abc" << 8;
    QTest::newRow("number ending in a point") << "valor>5."
                                              << "número malformado: 5." << 7;
    QTest::newRow("unterminated text") << "nome like 'abc"
                                       << "apóstrofo de fechamento" << 11;
    QTest::newRow("text closed by a doubled quote only") << "nome = 'D''"
                                                         << "apóstrofo de fechamento" << 8;
    // Position 25 is one past the last character of the 24-character text, where the parser runs
    // out while looking for the ')' that matches position 1.
    QTest::newRow("parenthesis left open") << "(codigo=1 and (nome='x')"
                                           << "')' para fechar o parêntese da posição 1" << 25;
    QTest::newRow("parenthesis closed twice") << "(codigo=1))"
                                              << "')' sobrando" << 11;
    QTest::newRow("empty parentheses") << "codigo=1 and ()"
                                       << "parênteses vazios" << 14;
    QTest::newRow("trailing garbage") << "codigo=1 nome"
                                      << "'nome' sobrando" << 10;
    QTest::newRow("missing right operand") << "codigo="
                                           << "esperava um valor ou uma condição, encontrou o fim" << 8;
    QTest::newRow("doubled operator") << "codigo==1"
                                      << "encontrou '='" << 8;
    QTest::newRow("dangling and") << "codigo=1 and"
                                  << "encontrou o fim do filtro" << 13;
    QTest::newRow("leading and") << "and codigo=1"
                                 << "encontrou 'and'" << 1;
    QTest::newRow("lone not") << "not"
                              << "encontrou o fim do filtro" << 4;
    QTest::newRow("is without null") << "nome is 'x'"
                                     << "esperava null depois de 'is'" << 9;
    QTest::newRow("like with a field as pattern") << "nome like obs"
                                                  << "padrão de like deve ser um texto" << 11;
    QTest::newRow("like with nothing after it") << "nome not like"
                                                << "padrão de like" << 14;
    QTest::newRow("like escape of two characters") << "nome like 'a' escape 'ab'"
                                                   << "o escape de like deve ser um caractere" << 22;
    QTest::newRow("like escape without its character") << "nome like 'a' escape"
                                                       << "encontrou o fim do filtro" << 21;
    QTest::newRow("like escape a wildcard") << "nome like 'a' escape '%'"
                                            << "que não seja % nem _" << 22;
    QTest::newRow("like escape a field") << "nome like 'a' escape obs"
                                         << "encontrou 'obs'" << 22;
    QTest::newRow("like pattern ending in its escape") << "nome like 'a!' escape '!'"
                                                       << "termina no caractere de escape '!'" << 23;
    QTest::newRow("unknown function") << "trim(nome)='x'"
                                      << "função desconhecida: trim" << 1;
    QTest::newRow("upper left open") << "upper(nome like 'X'"
                                     << "')' para fechar upper(" << 12;
    QTest::newRow("textsearch without in") << "textsearch('x' nome)"
                                           << "esperava 'in'" << 16;
    QTest::newRow("textsearch on a field name") << "textsearch(nome in obs)"
                                                << "palavras entre apóstrofos" << 12;
    QTest::newRow("textsearch without a field") << "textsearch('x' in 'y')"
                                                << "nome de um campo" << 19;
    QTest::newRow("minus before a field") << "codigo=-qtd"
                                          << "sinal de menos" << 8;
    QTest::newRow("subtraction") << "qtd-1>0"
                                 << "'-' sobrando" << 4;
    QTest::newRow("character without meaning") << "codigo=1 # 2"
                                               << "caractere inesperado '#'" << 10;
    QTest::newRow("double-quoted name") << "\"nome\"='x'"
                                        << "caractere inesperado '\"'" << 1;
    // The null is appended as QChar(0), because a literal would end the string there. It sits at
    // position 8, right after the seven characters of "nome='a".
    QTest::newRow("null character in a text") << QStringLiteral("nome='a") + QChar(0) + "b'"
                                              << "caractere nulo" << 8;
    QTest::newRow("accented field name") << "situação='A'"
                                         << "caractere inesperado 'ç'" << 6;
}

// Runs parseFilter and then compileFilter on each dialect, and requires the same error from all of
// them.
void FilterSyntaxTest::rejectsMalformedText() {
    QFETCH(QString, filter);
    QFETCH(QString, problem);
    QFETCH(int, position);

    // The message must carry the prefix "posição N: " with the row's position as well as the
    // problem fragment. A message with the right problem but the wrong place fails the row.
    const QString expected = QStringLiteral("posição %1: ").arg(position);
    // dbErrorOf runs the lambda and returns the error text. Its result is null when nothing was
    // thrown, which is how boundsNesting reads success.
    const QString parseError = tv::test::dbErrorOf([&] { tv::parseFilter(filter); });
    QVERIFY2(parseError.contains(expected) && parseError.contains(problem), qPrintable(parseError));
    // compileFilter parses first, so it reports the same problem before it looks at any field.
    for (const Dialect dialect : {sqlite, postgres})
        QCOMPARE(tv::test::dbErrorOf(
                     [&] { tv::compileFilter(filter, tv::test::sampleColumns(), dialect->filters()); }),
                 parseError);
}

void FilterSyntaxTest::boundsNesting_data() {
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("accepted");

    // Rows sit at the limit and one past it, so an off-by-one in the depth check fails one row of
    // each pair.
    const int limit = tv::filter::maxNestingDepth;
    QTest::newRow("parentheses at the limit") << "("
                                              << ")" << limit << true;
    QTest::newRow("parentheses past the limit") << "("
                                                << ")" << limit + 1 << false;
    QTest::newRow("not at the limit") << "not "
                                      << "" << limit << true;
    QTest::newRow("not past the limit") << "not "
                                        << "" << limit + 1 << false;
    // This row expects each "not (" to count two levels. For example, were the limit 100, 51
    // repetitions would give 102 levels and be refused, while one level per repetition would give
    // 51 and pass.
    QTest::newRow("negated parentheses past the limit") << "not ("
                                                        << ")" << (limit + 1) / 2 + 1 << false;
}

void FilterSyntaxTest::boundsNesting() {
    QFETCH(QString, opening);
    QFETCH(QString, closing);
    QFETCH(int, depth);
    QFETCH(bool, accepted);

    // A depth of 3 builds "(((qtd=1)))" from parentheses, and "not not not qtd=1" from "not ",
    // whose closing is empty.
    const QString filter = repeated(opening, depth) + "qtd=1" + repeated(closing, depth);
    const QString error =
        tv::test::dbErrorOf([&] { tv::compileFilter(filter, tv::test::sampleColumns(), sqlite->filters()); });
    if (accepted)
        QVERIFY2(error.isNull(), qPrintable(error));
    else
        QVERIFY2(error.contains("aninhado demais"), qPrintable(error));
}

void FilterSyntaxTest::survivesHostileLengths_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("accepted");

    // Both rows go far past the depth limit and must end in an error rather than be accepted.
    QTest::newRow("a hundred thousand open parentheses") << repeated("(", 100000) << false;
    QTest::newRow("a hundred thousand upper(") << repeated("upper(", 100000) << false;
    // Chains are flat, so their length costs neither stack nor depth.
    QTest::newRow("twenty thousand and") << "qtd=1" + repeated(" and qtd=1", 20000) << true;
    QTest::newRow("twenty thousand +") << "nome" + repeated("+nome", 20000) + "='x'" << true;
    // Each "''" is an escaped quote inside a single literal, so this is one 200000-quote text
    // value and involves no nesting.
    QTest::newRow("a long text") << "nome='" + repeated("ab''", 100000) + "'" << true;
}

void FilterSyntaxTest::survivesHostileLengths() {
    QFETCH(QString, filter);
    QFETCH(bool, accepted);

    for (const Dialect dialect : {sqlite, postgres}) {
        const QString error = tv::test::dbErrorOf(
            [&] { tv::compileFilter(filter, tv::test::sampleColumns(), dialect->filters()); });
        // A row passes only if every dialect agrees with it: an error where a refusal is expected,
        // and none where acceptance is expected.
        QCOMPARE(error.isNull(), accepted);
    }
}

void FilterSyntaxTest::blankTextMeansNoCondition_data() {
    QTest::addColumn<QString>("filter");
    QTest::newRow("empty") << "";
    // Whitespace alone, including tab and line breaks, counts as blank just as the empty string
    // does.
    QTest::newRow("spaces, tab and line break") << " \t\r\n ";
}

void FilterSyntaxTest::blankTextMeansNoCondition() {
    QFETCH(QString, filter);
    for (const Dialect dialect : {sqlite, postgres}) {
        const tv::CompiledFilter compiled =
            tv::compileFilter(filter, tv::test::sampleColumns(), dialect->filters());
        // Blank text must give neither SQL nor parameters, so a caller can tell that there is no
        // condition by an empty `sql`.
        QVERIFY(compiled.sql.isEmpty());
        QVERIFY(compiled.params.isEmpty());
    }
}

// The filters that the windows build, written as they build them, against the tables they set
// them on.
void FilterSyntaxTest::compilesEveryFilterOfTheProgram_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("filter");

    QTest::newRow("cheque list, initial") << "cheque"
                                          << "data>='1800-01-01' and data<='2099-12-31' and "
                                             "vencimento>='1800-01-01' and vencimento<='2099-12-31'";
    QTest::newRow("cheque list, every field") << "cheque"
                                              << "data>='2024-01-01' and data<='2024-12-31' and "
                                                 "vencimento>='1800-01-01' and vencimento<='2099-12-31'"
                                                 " and codigo=12 and nome like '%D''AVILA%' and cnpj like "
                                                 "'%1%' and ie like '%2%' and banco like '%BRA%'"
                                                 " and documento like '%0001%' and status like 'D'";
    // In C++ "\\" is one backslash, so the filter reads `'%50\%%' escape '\'`. The escaped % and _
    // are matched literally, while the outer % stay wildcards.
    QTest::newRow("cheque list, wildcards typed")
        << "cheque"
        << "data>='1800-01-01' and data<='2099-12-31' and "
           "vencimento>='1800-01-01' and vencimento<='2099-12-31'"
           " and nome like '%50\\%%' escape '\\' and documento like "
           "'%1\\_2%' escape '\\'";
    QTest::newRow("bank word search") << "banco"
                                      << "textsearch('BRA*' in banco)";
    // A minus directly before a number is accepted as a negative literal, unlike "codigo=-qtd" in
    // the malformed rows.
    QTest::newRow("bank cancelled") << "banco"
                                    << "codigo=-999";
    // The function name and IN are written in capitals here, so the parser must accept them
    // regardless of case.
    QTest::newRow("client word search")
        << "cliente"
        << "(TEXTSEARCH('%MARIA* SILVA*%' IN nome)) or (TEXTSEARCH('%MARIA* SILVA*%' IN fantasia)) or "
           "(TEXTSEARCH('%MARIA* SILVA*%' IN cidade)) or (TEXTSEARCH('%MARIA* SILVA*%' IN bairro)) or "
           "(TEXTSEARCH('%MARIA* SILVA*%' IN contato)) or (TEXTSEARCH('%MARIA* SILVA*%' IN referencia)) or "
           "(TEXTSEARCH('%MARIA* SILVA*%' IN endereco))";
    // The trailing space is kept as the form writes it and must not cause an error.
    QTest::newRow("client filter form, nothing filled") << "cliente"
                                                        << "codigo>0 ";
    QTest::newRow("client filter form, every field")
        << "cliente"
        << "codigo>0  and fantasia like 'LOJA%' and nome like 'MARIA%' and contato like '%ANA%' and bairro "
           "like "
           "'CENTRO%' and cidade like 'SAO%' and uf like 'SP%' and email like '%@%' and profissao like "
           "'MED%' and "
           "fone like '%3333%' and upper(obs) like '%X%' and "
           "upper(nome+fantasia+contato+pagina+profissao+endereco+bairro+cidade+fone+email+cnpj+ie+im+obs+"
           "referencia+pai+mae+conjuge+naturalidade) like '%Y%' and cliente=true and fornecedor=false";
    QTest::newRow("client cancelled") << "cliente"
                                      << "codigo<0";
    QTest::newRow("city word search") << "cidades"
                                      << "textsearch('SAO' in cidade)";
    QTest::newRow("city by name") << "cidades"
                                  << "cidade='SANTA TEREZINHA'";
    QTest::newRow("city cancelled") << "cidades"
                                    << "id='xxxxxx'";
}

void FilterSyntaxTest::compilesEveryFilterOfTheProgram() {
    QFETCH(QString, table);
    QFETCH(QString, filter);

    // The bare parse comes first, so a syntax fault throws before any column is resolved and fails
    // the row on its own.
    tv::parseFilter(filter);
    for (const Dialect dialect : {sqlite, postgres}) {
        const tv::CompiledFilter compiled = tv::compileFilter(filter, columnsOf(table), dialect->filters());
        QVERIFY(!compiled.sql.isEmpty());
        // The number of '?' placeholders must equal the number of bound parameters, so every
        // literal taken out of the text is bound exactly once.
        QCOMPARE(compiled.sql.count(u'?'), compiled.params.size());
    }
}

// Runs every slot of FilterSyntaxTest with the given command-line arguments and returns qExec's
// result, which is nonzero when any test failed.
int tv::test::runFilterSyntaxTests(int argc, char** argv) {
    FilterSyntaxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_filtersyntax.moc"
