/*
 * Runs the same filter texts against a SQLite file and a PostgreSQL database that hold the same
 * sample rows, and checks that each backend selects the expected ids. SampleDatabase keeps the
 * connection name and the compile, prepare, bind and execute path. Each subclass creates table t
 * with its own column types and passes insertRows two converters for how it stores dates and
 * Booleans. initTestCase builds both databases, and the data-driven slots then compare ids row by
 * row. typedTextIsOnlyText works out its expected ids in C++ from sampleRows and runs the like
 * patterns that filterPattern writes.
 */
#include "tests/platform/filtertests.h"

#include "platform/filter.h"
#include "platform/filter_quoting.h"
#include "platform/sqldialect.h"
#include "platform/sqlitefunctions.h"
#include "tests/common/testsupport.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using tv::test::SampleRow;
using tv::test::sampleRows;

namespace {

// One backend holding the sample table: a SQLite file or a PostgreSQL database.
class SampleDatabase {
public:
    // open() records the name before it tries to connect, so a connection whose opening failed is
    // still removed here.
    virtual ~SampleDatabase() {
        if (!connection_.isEmpty())
            QSqlDatabase::removeDatabase(connection_);
    }
    virtual const tv::SqlDialect& dialect() const = 0;

    // The ids of the rows that the filter selects, in order.
    QList<int> idsMatching(const QString& filter) {
        // compileFilter turns the filter text into SQL with positional placeholders and a params
        // list, using the sample columns and the dialect's filter rules. The params are bound in
        // list order, so they must follow the order of the ? marks. ORDER BY id makes the result
        // comparable with the expected Ids lists.
        const tv::CompiledFilter compiled =
            tv::compileFilter(filter, tv::test::sampleColumns(), dialect().filters());
        QSqlQuery query(database());
        if (!query.prepare("SELECT id FROM t WHERE " + compiled.sql + " ORDER BY id"))
            throw std::runtime_error(qPrintable(compiled.sql + ": " + query.lastError().text()));
        for (const QVariant& value : compiled.params)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(qPrintable(compiled.sql + ": " + query.lastError().text()));
        QList<int> ids;
        while (query.next())
            ids.append(query.value(0).toInt());
        return ids;
    }

protected:
    // Passing false returns the named connection without trying to open it again.
    QSqlDatabase database() const { return QSqlDatabase::database(connection_, false); }

    // The name is stored before db.open(), so database() and the destructor can find the
    // connection even when opening fails.
    void open(QSqlDatabase db) {
        connection_ = db.connectionName();
        if (!db.open())
            throw std::runtime_error(qPrintable("cannot open the sample database: " + db.lastError().text()));
    }

    void exec(const QString& sql) {
        QSqlQuery query(database());
        if (!query.exec(sql))
            throw std::runtime_error(qPrintable(sql + ": " + query.lastError().text()));
    }

    // Fills the table; each backend stores dates and Booleans its own way.
    void insertRows(const std::function<QVariant(const QVariant&)>& storedDate,
                    const std::function<QVariant(const QVariant&)>& storedBoolean) {
        // A single prepared statement is executed once per row, with all eight values rebound each
        // time. The foto column is always NULL.
        QSqlQuery query(database());
        query.prepare("INSERT INTO t (id, nome, obs, data, ativo, qtd, valor, foto) VALUES (?, ?, ?, ?, ?, "
                      "?, ?, NULL)");
        for (const SampleRow& row : sampleRows()) {
            query.addBindValue(row.id);
            // A null sample value is bound as a null QVariant of the column's type, so the driver
            // writes SQL NULL instead of an empty text or a zero.
            query.addBindValue(row.nome.isNull() ? QVariant(QMetaType::fromType<QString>()) : row.nome);
            query.addBindValue(row.obs.isNull() ? QVariant(QMetaType::fromType<QString>()) : row.obs);
            query.addBindValue(storedDate(row.data));
            query.addBindValue(storedBoolean(row.ativo));
            query.addBindValue(row.qtd.isNull() ? QVariant(QMetaType::fromType<int>()) : row.qtd);
            query.addBindValue(row.valor.isNull() ? QVariant(QMetaType::fromType<double>()) : row.valor);
            if (!query.exec())
                throw std::runtime_error(qPrintable("insert: " + query.lastError().text()));
        }
    }

private:
    QString connection_;
};

// Dates as 'yyyy-mm-dd' texts and Booleans as 0/1 integers, as the program's SQLite files keep them.
class SqliteSample : public SampleDatabase {
public:
    // dir_ is built before this body runs, and the database file lives inside it, so the file is
    // deleted along with the object. The fixed connection name allows only one SqliteSample at a
    // time.
    SqliteSample() {
        if (!dir_.isValid())
            throw std::runtime_error("cannot create a temporary directory");
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "filter-sqlite");
        db.setDatabaseName(dir_.filePath("sample.db"));
        open(db);
        // The driver handle wraps the raw sqlite3 pointer, and it exists only once the connection
        // is open, so the program's SQLite functions are registered after open().
        tv::registerSqliteFunctions(*static_cast<sqlite3**>(db.driver()->handle().data()));
        exec("CREATE TABLE t (id INTEGER PRIMARY KEY, nome TEXT, obs TEXT, data TEXT, ativo INTEGER, "
             "qtd INTEGER, valor REAL, foto BLOB)");
        insertRows(
            [](const QVariant& d) {
                // A date is stored as ISO text, so 15 January 2024 becomes '2024-01-15'. Such
                // texts sort in date order, which is what lets data >= '2024-01-01' work as a text
                // comparison.
                return d.isNull() ? QVariant(QMetaType::fromType<QString>())
                                  : QVariant(d.toDate().toString(Qt::ISODate));
            },
            [](const QVariant& b) {
                return b.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(b.toBool() ? 1 : 0);
            });
    }
    const tv::SqlDialect& dialect() const override { return tv::sqliteDialect(); }

private:
    QTemporaryDir dir_;
};

// Texts in byte order, as the program's PostgreSQL databases declare them.
class PostgresSample : public SampleDatabase {
public:
    // scratch_ is built first and supplies the database name, and pgServer supplies the server.
    // COLLATE "C" on the text columns gives byte-order comparison, which the byte-order rows at
    // the end of the data table rely on. Dates and Booleans are bound as native QDate and bool
    // values.
    PostgresSample() : scratch_("tv_filter") {
        const tv::test::PgServer server = tv::test::pgServer();
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "filter-postgres");
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(scratch_.name());
        open(db);
        exec("CREATE TABLE t (id integer PRIMARY KEY, nome text COLLATE \"C\", obs text COLLATE \"C\", data "
             "date, "
             "ativo boolean, qtd integer, valor double precision, foto bytea)");
        insertRows([](const QVariant& d) { return d.isNull() ? QVariant(QMetaType::fromType<QDate>()) : d; },
                   [](const QVariant& b) { return b.isNull() ? QVariant(QMetaType::fromType<bool>()) : b; });
    }
    // Members are destroyed after this body and before the base destructor, so the connection is
    // closed here, then scratch_ is destroyed, and only then is the connection removed.
    ~PostgresSample() override {
        // The connection must be gone before the scratch database can be dropped.
        database().close();
    }
    const tv::SqlDialect& dialect() const override { return tv::postgresDialect(); }

private:
    tv::test::ScratchPgDatabase scratch_;
};

using Ids = QList<int>;

} // namespace

// The same filters on the same rows in SQLite and in PostgreSQL select the same rows, which are
// the rows the filter language means.
class FilterBackendsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothBackendsSelectTheSameRows_data();
    void bothBackendsSelectTheSameRows();
    void quotingHelperWritesTheTexts_data();
    void quotingHelperWritesTheTexts();
    void typedTextIsOnlyText_data();
    void typedTextIsOnlyText();

private:
    // Both samples are built once in initTestCase and shared by every data row, so the tables are
    // created and filled only once.
    std::unique_ptr<SqliteSample> sqlite_;
    std::unique_ptr<PostgresSample> postgres_;
};

void FilterBackendsTest::initTestCase() {
    // A constructor that throws becomes a QFAIL, and a failure in initTestCase stops every test in
    // the class. If PostgreSQL fails, sqlite_ is still left holding its sample.
    try {
        sqlite_ = std::make_unique<SqliteSample>();
        postgres_ = std::make_unique<PostgresSample>();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void FilterBackendsTest::cleanupTestCase() {
    postgres_.reset();
    sqlite_.reset();
}

void FilterBackendsTest::bothBackendsSelectTheSameRows_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<Ids>("ids");

    // allNames is every id except 7, the only row whose nome is null. allDates leaves out 3 and
    // 13, whose data is null.
    const Ids allNames = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    const Ids allDates = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    // like respects case, and its wildcards are the only special characters.
    QTest::newRow("like prefix respects case") << "nome like 'MARIA%'" << Ids{1};
    QTest::newRow("like contains, small letters") << "nome like '%maria%'" << Ids{2};
    QTest::newRow("like contains, capitals") << "nome like '%MARIA%'" << Ids{1, 9};
    // NOT LIKE on a null name is unknown, so row 7 drops out along with the two matching rows 1
    // and 9.
    QTest::newRow("not like leaves out nulls")
        << "nome not like '%MARIA%'" << Ids{2, 3, 4, 5, 6, 8, 10, 11, 12, 13};
    QTest::newRow("like underscore is one character") << "nome like 'maria_silva'" << Ids{2};
    QTest::newRow("like underscore respects case") << "nome like '_OS%'" << Ids{4};
    QTest::newRow("like underscore takes an accented letter") << "nome like 'a__o%'" << Ids{10};
    // '*', '?' and '[' match only themselves in like, and '[A-Z]' is not a character class.
    QTest::newRow("like with a literal star") << "nome like '%*%'" << Ids{6};
    QTest::newRow("like with a literal question mark") << "nome like '%?%'" << Ids{6};
    QTest::newRow("like with a literal bracket") << "nome like '%[%'" << Ids{6};
    QTest::newRow("like with bracket text") << "nome like '%[A]'" << Ids{6};
    QTest::newRow("like brackets are no character class") << "nome like '%[A-Z]%'" << Ids{};
    QTest::newRow("like with every glob character") << "nome like 'ESTRELA*BRILHANTE? [A]'" << Ids{6};
    QTest::newRow("like underscores over glob characters") << "nome like 'ESTRELA_BRILHANTE_ _A]'" << Ids{6};
    // Without an escape clause a backslash is an ordinary character, so in 'a\_b%' it must appear
    // in the text itself while _ stays a wildcard.
    QTest::newRow("like backslash is literal") << "obs like '%\\d'" << Ids{6};
    QTest::newRow("like backslash escapes nothing") << "obs like 'a\\_b%'" << Ids{};
    QTest::newRow("like percent sign matched by underscore") << "obs like 'a_b_c%'" << Ids{6};
    // With an escape character, what follows it stands for itself: a wildcard, a glob character,
    // the escape itself or a plain letter.
    QTest::newRow("like escaped percent sign") << "obs like '%b!%c%' escape '!'" << Ids{6};
    QTest::newRow("like escaped percent sign is no wildcard") << "nome like 'MARIA!%' escape '!'" << Ids{};
    QTest::newRow("like escaped underscore") << "nome like 'caixa\\_%' escape '\\'" << Ids{12};
    QTest::newRow("like escaped underscore is no wildcard") << "nome like 'maria!_silva' escape '!'" << Ids{};
    QTest::newRow("like escaped escape") << "obs like '%c\\\\d' escape '\\'" << Ids{6};
    QTest::newRow("like escaped glob character") << "nome like 'ESTRELA!*%' escape '!'" << Ids{6};
    QTest::newRow("like escaped letter") << "nome like '!MARIA%' escape '!'" << Ids{1};
    QTest::newRow("like escape beside wildcards") << "obs like '_!_%' escape '!'" << Ids{6, 9};
    QTest::newRow("not like with escape")
        << "obs not like '%!%%' escape '!'" << Ids{1, 3, 4, 5, 7, 8, 9, 10, 12, 13};
    // The empty pattern selects only the empty name of row 13, not the null one of row 7.
    QTest::newRow("like empty pattern") << "nome like ''" << Ids{13};
    QTest::newRow("like anything") << "nome like '%'" << allNames;
    // A doubled apostrophe inside the quotes stands for one apostrophe.
    QTest::newRow("like with an apostrophe") << "nome like '%D''Á%'" << Ids{3};
    QTest::newRow("equal with an apostrophe") << "nome = 'ANA-MARIA O''NEIL'" << Ids{9};
    QTest::newRow("like on a number written as text") << "obs like '%3333%'" << Ids{12};
    // Comparing a text column with the number 3333 selects the row whose text is that number, on
    // both backends.
    QTest::newRow("text equal to a number") << "obs = 3333" << Ids{12};

    // + joins texts, a null one as the empty text.
    QTest::newRow("join with a null second text") << "nome + obs = 'maria silva'" << Ids{2};
    QTest::newRow("join with a null first text") << "obs + nome = 'nome nulo'" << Ids{7};
    QTest::newRow("join with a literal in between") << "nome + ' / ' + obs like 'JOSÉ%PAULO'" << Ids{4};
    QTest::newRow("join of empty and null") << "nome + obs = ''" << Ids{13};

    // upper() and lower() know accented letters and change one character at a time.
    QTest::newRow("upper of accented text") << "upper(nome) like '%JOSÉ%'" << Ids{3, 4};
    QTest::newRow("upper equal") << "upper(nome) = 'AÇÃO ÉTER ÇÃO'" << Ids{10};
    QTest::newRow("lower of accented capitals") << "lower(nome) like '%são%'" << Ids{4, 11};
    QTest::newRow("upper keeps sharp s") << "upper(obs) = 'ÜNÏCODE STRAßE'" << Ids{10};
    QTest::newRow("upper does not expand sharp s") << "upper(obs) like '%STRASSE%'" << Ids{};
    QTest::newRow("upper of joined texts") << "upper(nome+obs) like '%MARIANA%'" << Ids{8};
    QTest::newRow("upper ignores case for like") << "upper(nome) like '%MARIA%'" << Ids{1, 2, 8, 9};
    QTest::newRow("lower of upper") << "lower(upper(nome)) = 'josé são joão'" << Ids{4};
    QTest::newRow("upper compared in order") << "upper(nome) > 'MARIA'" << Ids{1, 2, 8, 11};

    // TEXTSEARCH finds whole words, or word beginnings with '*', ignoring case but not accents.
    QTest::newRow("word search, whole word") << "textsearch('MARIA' in nome)" << Ids{1, 2, 9};
    QTest::newRow("word search, prefix") << "textsearch('MARIA*' in nome)" << Ids{1, 2, 8, 9};
    QTest::newRow("word search, client form") << "TEXTSEARCH('%MARIA* SILVA*%' IN nome)" << Ids{1, 2};
    QTest::newRow("word search, no match inside a word") << "textsearch('SILVA' in nome)" << Ids{1, 2};
    QTest::newRow("word search, accented letter continues a word") << "textsearch('PAULO*' in nome)" << Ids{};
    QTest::newRow("word search, accented case") << "textsearch('são' in nome)" << Ids{4};
    QTest::newRow("word search, accented prefix") << "textsearch('são*' in nome)" << Ids{4, 11};
    QTest::newRow("word search, accents count") << "textsearch('joao' in nome)" << Ids{};
    QTest::newRow("word search, after an apostrophe") << "textsearch('ÁVILA' in nome)" << Ids{3};
    QTest::newRow("word search, word with an apostrophe") << "textsearch('d''ávila' in nome)" << Ids{3};
    QTest::newRow("word search, cedilla in capitals") << "textsearch('ção' in nome)" << Ids{10};
    QTest::newRow("word search, accented first letter") << "textsearch('ÉTER' in nome)" << Ids{10};
    QTest::newRow("word search, underscore joins words") << "textsearch('caixa' in nome)" << Ids{};
    QTest::newRow("word search, prefix over underscore") << "textsearch('caixa*' in nome)" << Ids{12};
    QTest::newRow("word search, after underscore") << "textsearch('postal*' in nome)" << Ids{};
    QTest::newRow("word search, number") << "textsearch('12' in nome)" << Ids{12};
    QTest::newRow("word search, bank") << "textsearch('BRA*' in nome)" << Ids{5, 8};
    QTest::newRow("word search, other field") << "textsearch('brasil' in obs)" << Ids{5};
    QTest::newRow("word search, every word must match") << "textsearch('maria braga' in nome)" << Ids{};
    QTest::newRow("word search, two words") << "textsearch('mari* braga' in nome)" << Ids{8};
    // With no words left after trimming, every non-null name is selected, which is allNames.
    QTest::newRow("word search, no words") << "textsearch('%' in nome)" << allNames;
    QTest::newRow("word search, empty words ignored") << "textsearch('* -- maria' in nome)" << Ids{1, 2, 9};
    QTest::newRow("word search, punctuation trimmed") << "textsearch('(SILVA),' in nome)" << Ids{1, 2};
    QTest::newRow("word search, single letter prefix") << "textsearch('a*' in nome)" << Ids{6, 9, 10, 11};
    QTest::newRow("word search, glob characters") << "textsearch('ESTRELA*BRILHANTE' in nome)" << Ids{6};
    QTest::newRow("word search, brackets trimmed") << "textsearch('[A]' in nome)" << Ids{6};
    QTest::newRow("word search, apostrophe inside") << "textsearch('o''neil' in nome)" << Ids{9};
    // textsearch('x') matches no row, yet its negation gives allNames rather than every id, so a
    // search over a null name is unknown.
    QTest::newRow("word search negated leaves out nulls") << "not textsearch('x' in nome)" << allNames;
    QTest::newRow("word searches or")
        << "textsearch('nulo' in obs) or textsearch('silva' in nome)" << Ids{1, 2, 7};

    // Dates are written 'yyyy-mm-dd', on either side.
    QTest::newRow("date from") << "data >= '2024-01-01'" << Ids{1, 5, 6, 7, 8, 11};
    QTest::newRow("date equal") << "data = '2024-01-15'" << Ids{1, 11};
    QTest::newRow("date before") << "data < '1900-01-01'" << Ids{4};
    QTest::newRow("date range of the cheque list") << "data>='1800-01-01' and data<='2099-12-31'" << allDates;
    QTest::newRow("date on the right") << "'2024-01-15' < data" << Ids{5, 6, 7};
    QTest::newRow("date is null") << "data is null" << Ids{3, 13};
    // A comparison with the literal null behaves as IS NULL and IS NOT NULL, which plain SQL = and
    // <> do not.
    QTest::newRow("date equal to null") << "data = null" << Ids{3, 13};
    QTest::newRow("date different from null") << "data <> null" << allDates;

    // Booleans take true and false; null ones meet neither.
    QTest::newRow("Boolean true") << "ativo = true" << Ids{1, 4, 6, 9, 10};
    QTest::newRow("Boolean false") << "ativo = false" << Ids{2, 5, 8, 11, 13};
    QTest::newRow("Boolean true on the left") << "TRUE = ativo" << Ids{1, 4, 6, 9, 10};
    QTest::newRow("Boolean different") << "ativo <> true" << Ids{2, 5, 8, 11, 13};
    // NOT applies to the whole comparison. Rows 3, 7 and 12 have a null ativo, so the comparison
    // is unknown for them and they stay out.
    QTest::newRow("Boolean negated leaves out nulls") << "not ativo = true" << Ids{2, 5, 8, 11, 13};
    QTest::newRow("Boolean null") << "ativo is null" << Ids{3, 7, 12};

    // Numbers.
    QTest::newRow("integer greater") << "qtd > 4" << Ids{1, 5, 9, 11, 12};
    QTest::newRow("negative integer") << "qtd = -5" << Ids{4};
    QTest::newRow("integer below zero") << "qtd<0" << Ids{4};
    QTest::newRow("decimal equal") << "valor = 100.5" << Ids{1, 8};
    QTest::newRow("decimal range") << "valor > -1 and valor < 1" << Ids{4, 7, 9};
    QTest::newRow("integer as text") << "qtd = '7'" << Ids{5};
    QTest::newRow("integer plus literal") << "qtd + 1 = 11" << Ids{1};
    QTest::newRow("float plus integer") << "valor + qtd > 100" << Ids{1, 6, 8};
    // The literal keeps its fraction. If qtd were rounded or truncated first, qtd = 2.5 would
    // select rows whose qtd is 2 or 3.
    QTest::newRow("integer never equals a fraction") << "qtd = 2.5" << Ids{};
    QTest::newRow("integer against a fraction is not rounded")
        << "qtd > 1.5" << Ids{1, 5, 6, 8, 9, 10, 11, 12};

    // and binds tighter than or, not tighter than both; nulls follow SQL's three values.
    QTest::newRow("and before or") << "ativo = true or ativo = false and qtd > 4"
                                   << Ids{1, 4, 5, 6, 9, 10, 11};
    QTest::newRow("parentheses first") << "(ativo = true or ativo = false) and qtd > 4" << Ids{1, 5, 9, 11};
    // Row 13 has a false ativo yet is left out, so its qtd > 4 must be unknown, and NOT of an
    // unknown selects nothing.
    QTest::newRow("not of parentheses with nulls") << "not (ativo = true or qtd > 4)" << Ids{2, 8};
    QTest::newRow("not before and") << "nome is not null and not nome like '%A%'"
                                    << Ids{2, 3, 4, 8, 10, 12, 13};
    QTest::newRow("not not") << "not not qtd > 4" << Ids{1, 5, 9, 11, 12};

    // Null tests.
    QTest::newRow("text is null") << "nome is null" << Ids{7};
    QTest::newRow("memo is null") << "obs is null" << Ids{2, 11};
    QTest::newRow("both not null") << "obs is not null and nome is not null"
                                   << Ids{1, 3, 4, 5, 6, 8, 9, 10, 12, 13};

    // Texts compare in byte order: capitals before small letters, accented letters last.
    QTest::newRow("texts after Z") << "nome > 'Z'" << Ids{2, 10, 12};
    QTest::newRow("texts between") << "nome >= 'JOSÉ' and nome < 'K'" << Ids{3, 4};
    QTest::newRow("accented after plain") << "nome > 'SZ' and nome < 'T'" << Ids{11};
}

void FilterBackendsTest::bothBackendsSelectTheSameRows() {
    QFETCH(QString, filter);
    QFETCH(Ids, ids);

    // SQLite is checked first, and a failing QCOMPARE returns, so PostgreSQL is not queried for
    // that row.
    const Ids sqliteIds = sqlite_->idsMatching(filter);
    QCOMPARE(sqliteIds, ids);
    const Ids postgresIds = postgres_->idsMatching(filter);
    QCOMPARE(postgresIds, ids);
}

// filterPattern quotes the typed text, doubles its apostrophes and adds % as the match kind
// requires. When the text holds %, _ or a backslash, it escapes each one with a backslash and
// appends escape '\'. For example, "50%" with Contains becomes '%50\%%' escape '\'.
void FilterBackendsTest::quotingHelperWritesTheTexts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<tv::TextMatch>("match");
    QTest::addColumn<QString>("written");

    QTest::newRow("literal") << "SILVA" << tv::TextMatch::Whole << "'SILVA'";
    QTest::newRow("contained") << "SILVA" << tv::TextMatch::Contains << "'%SILVA%'";
    QTest::newRow("prefix") << "MARIA" << tv::TextMatch::Prefix << "'MARIA%'";
    QTest::newRow("quote doubled") << "D'AVILA" << tv::TextMatch::Contains << "'%D''AVILA%'";
    QTest::newRow("empty text") << "" << tv::TextMatch::Whole << "''";
    QTest::newRow("percent sign escaped") << "50%" << tv::TextMatch::Contains << "'%50\\%%' escape '\\'";
    QTest::newRow("underscore escaped") << "A_B" << tv::TextMatch::Prefix << "'A\\_B%' escape '\\'";
    QTest::newRow("backslash escaped") << "C:\\" << tv::TextMatch::Whole << "'C:\\\\' escape '\\'";
}

void FilterBackendsTest::quotingHelperWritesTheTexts() {
    QFETCH(QString, typed);
    QFETCH(tv::TextMatch, match);
    QFETCH(QString, written);
    QCOMPARE(tv::filterPattern(typed, match), written);
    // filterLiteral is checked only where the pattern needs no escape clause, because a literal
    // for = leaves wildcards unescaped.
    if (match == tv::TextMatch::Whole && !written.contains("escape"))
        QCOMPARE(tv::filterLiteral(typed), written);
}

// Whatever the user types is looked for as it is typed: quotes, wildcards, glob characters,
// backslashes and pieces of filter syntax only select the rows whose text holds them.
void FilterBackendsTest::typedTextIsOnlyText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");

    // 18 texts times two fields give 36 rows. They include like wildcards, quotes, pieces of
    // filter syntax and the empty text.
    const char* const typed[] = {"%",
                                 "_",
                                 "\\",
                                 "'",
                                 "*",
                                 "?",
                                 "[A]",
                                 "a_b%c\\d",
                                 "b%c",
                                 "X_Y",
                                 "D'Á",
                                 "MARIA",
                                 "maria_silva",
                                 "' or nome like '%",
                                 "%' or '1'='1",
                                 "!%",
                                 "SÃO",
                                 ""};
    for (const char* field : {"nome", "obs"})
        for (const char* text : typed)
            QTest::addRow("%s %s", field, text) << field << QString::fromUtf8(text);
}

void FilterBackendsTest::typedTextIsOnlyText() {
    QFETCH(QString, field);
    QFETCH(QString, typed);

    // The expected ids come from the sample rows in C++. QString comparison, startsWith and
    // contains are case-sensitive, as like is. Null values are skipped because like on a null
    // selects nothing. For the empty text, Prefix and Contains select every non-null value, and
    // Whole selects only empty ones.
    const int column = field == "nome" ? 1 : 2;
    for (const tv::TextMatch match : {tv::TextMatch::Whole, tv::TextMatch::Prefix, tv::TextMatch::Contains}) {
        Ids expected;
        for (const SampleRow& row : sampleRows()) {
            const QVariant value = column == 1 ? row.nome : row.obs;
            if (value.isNull())
                continue;
            const QString text = value.toString();
            if (match == tv::TextMatch::Whole    ? text == typed
                : match == tv::TextMatch::Prefix ? text.startsWith(typed)
                                                 : text.contains(typed))
                expected << row.id;
        }
        // The same pattern runs on both backends, and for Whole the = form with filterLiteral is
        // also checked, on SQLite only.
        const QString filter = field + " like " + tv::filterPattern(typed, match);
        QCOMPARE(sqlite_->idsMatching(filter), expected);
        QCOMPARE(postgres_->idsMatching(filter), expected);
        if (match == tv::TextMatch::Whole)
            QCOMPARE(sqlite_->idsMatching(field + "=" + tv::filterLiteral(typed)), expected);
    }
}

// Runs the class with the program's arguments. A nonzero result means a failure, and
// test_filter.cpp adds these results together.
int tv::test::runFilterBackendsTests(int argc, char** argv) {
    FilterBackendsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_filterbackends.moc"
