/*
 * Checks the word search on its own, away from any table: how typed text is split into words, the
 * PostgreSQL regular expression written for each word, the byte-level matcher, and the SQLite
 * functions tv_textsearch, tv_upper and tv_lower. Each slot ending in _data fills rows of inputs
 * and expected results, and its partner fetches one row and compares. The SQLite tests open a new
 * in-memory database for every row through openMemoryDatabase, which registers the functions.
 * selectWithText then runs one SELECT with a text bound as raw bytes, mapping null in and null
 * out.
 */
#include "tests/platform/filtertests.h"

#include "platform/filter_textsearch.h"
#include "platform/sqlitefunctions.h"

#include <QtTest>
#include <memory>
#include <sqlite3.h>

namespace {

// Words as "TEXT" for a whole word and "TEXT*" for a prefix, to write the expectations compactly.
QStringList spelled(const QList<tv::filter::SearchWord>& words) {
    QStringList result;
    for (const tv::filter::SearchWord& word : words)
        result.append(word.text + (word.prefix ? "*" : ""));
    return result;
}

using SqliteHandle = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Each call gives a separate, empty database, so no row sees another row's state. A failed open
// calls qFatal and stops the whole run instead of failing one row.
SqliteHandle openMemoryDatabase() {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        qFatal("cannot open an SQLite database in memory");
    // The functions must be registered before any statement is prepared; otherwise tv_textsearch
    // or tv_upper would be unknown, the prepare would fail, and qFatal would end the run.
    tv::registerSqliteFunctions(db);
    return SqliteHandle(db, &sqlite3_close);
}

// The value of `SELECT <expression>` with one text bound to its `?` as raw bytes: a null
// QByteArray binds SQL null, and a null result comes back as an invalid QVariant.
QVariant selectWithText(sqlite3* db, const char* expression, const QByteArray& text) {
    sqlite3_stmt* statement = nullptr;
    // The expression is appended as given, and only parameter 1 is bound, so it should hold a
    // single ?.
    const QByteArray sql = QByteArray("SELECT ") + expression;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql.constData(), sqlite3_errmsg(db));
    // isNull tells QByteArray() apart from QByteArray(""), which is what separates the "null" rows
    // (SQL null) from the "empty" rows (empty text).
    if (text.isNull())
        sqlite3_bind_null(statement, 1);
    else
        sqlite3_bind_text(statement, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    QVariant result;
    // Only the first row is read; if there is no row or the column is null, result stays an
    // invalid QVariant, which equals the QVariant() expected by the null rows.
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // sqlite3_column_text is called before sqlite3_column_bytes so the count matches the text
        // form. Taking the length from the count instead of strlen keeps every byte, so "invalid
        // bytes kept" can get \xff and a lone \xc3 back.
        result = QByteArray(bytes, sqlite3_column_bytes(statement, 0));
    }
    // The bytes were copied into result above, because the column pointer is no longer valid once
    // the statement is finalized.
    sqlite3_finalize(statement);
    return result;
}

} // namespace

// The word search on its own: how the typed text becomes words, the regular expression that
// PostgreSQL gets for each, and the matcher with the case functions that SQLite runs.
class WordSearchTest : public QObject {
    Q_OBJECT

private slots:
    void splitsTheSearchText_data();
    void splitsTheSearchText();
    void writesPostgresPatterns_data();
    void writesPostgresPatterns();
    void matchesWords_data();
    void matchesWords();
    void sqliteTextSearchFunction_data();
    void sqliteTextSearchFunction();
    void sqliteCaseFunctions_data();
    void sqliteCaseFunctions();
};

void WordSearchTest::splitsTheSearchText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("client search") << "%MARIA* SILVA*%" << QStringList{"MARIA*", "SILVA*"};
    QTest::newRow("bank search") << "BRA*" << QStringList{"BRA*"};
    QTest::newRow("whole word") << "SAO" << QStringList{"SAO"};
    QTest::newRow("any white space") << " \tJOSE\n\u00a0DA  SILVA " << QStringList{"JOSE", "DA", "SILVA"};
    // Percent signs are removed even inside a word, so MA%RIA% joins into the single word MARIA.
    QTest::newRow("percent signs inside a word") << "MA%RIA%" << QStringList{"MARIA"};
    QTest::newRow("several stars") << "SIL**" << QStringList{"SIL*"};
    QTest::newRow("punctuation around a word") << "(SILVA), \"ANA\"*" << QStringList{"SILVA", "ANA*"};
    QTest::newRow("star before the word") << "*SILVA" << QStringList{"SILVA"};
    // A star followed by a dot does not make a prefix, so the word is the whole word SIL. In the
    // row above, "ANA"* ends in the star, and ANA becomes a prefix.
    QTest::newRow("star not at the end") << "SIL*." << QStringList{"SIL"};
    QTest::newRow("punctuation inside a word stays")
        << "D'AVILA ANA-MARIA" << QStringList{"D'AVILA", "ANA-MARIA"};
    QTest::newRow("accented words") << "ÁVILA* ção" << QStringList{"ÁVILA*", "ção"};
    // A token with nothing left after wildcards and punctuation are stripped adds no word, so the
    // list is empty.
    QTest::newRow("nothing but wildcards") << "% * %" << QStringList{};
    QTest::newRow("nothing but punctuation") << "-- ... ?" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void WordSearchTest::splitsTheSearchText() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(spelled(tv::filter::splitSearchText(text)), words);
}

void WordSearchTest::writesPostgresPatterns_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("pattern");

    // \m and \M are PostgreSQL's start-of-word and end-of-word anchors; the prefix row drops \M,
    // so \mBRA also matches BRASIL.
    QTest::newRow("whole word") << "SAO" << false << "\\mSAO\\M";
    QTest::newRow("prefix") << "BRA" << true << "\\mBRA";
    // The apostrophe and the underscore get a backslash too, alongside the regular expression
    // characters: d'x_y becomes \md\'x\_y\M.
    QTest::newRow("apostrophe and underscore escaped") << "d'x_y" << false << "\\md\\'x\\_y\\M";
    QTest::newRow("regular expression characters escaped")
        << "a.b*c+d?e(f)g[h]i{j}k|l^m$n\\o" << true
        << "\\ma\\.b\\*c\\+d\\?e\\(f\\)g\\[h\\]i\\{j\\}k\\|l\\^m\\$n\\\\o";
    QTest::newRow("accented letters left alone") << "ÇÃO" << false << "\\mÇÃO\\M";
}

void WordSearchTest::writesPostgresPatterns() {
    QFETCH(QString, word);
    QFETCH(bool, prefix);
    QFETCH(QString, pattern);
    QCOMPARE(tv::filter::postgresWordPattern({word, prefix}), pattern);
}

void WordSearchTest::matchesWords_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<bool>("matches");

    // Each case three times, with the same answer: in plain ASCII; with a non-ASCII character added
    // to the text, which an ASCII word still compares byte by byte; and with every 'a' accented in
    // text and word, which makes the matcher decode the text.
    struct Case {
        const char* name;
        const char* text;
        const char* word;
        bool prefix;
        bool matches;
    };
    const Case cases[] = {
        {"whole word in the middle", "MARIA DA SILVA", "da", false, true},
        {"whole word at the end", "MARIA DA SILVA", "silva", false, true},
        {"whole word at the start", "MARIA DA SILVA", "Maria", false, true},
        {"whole word is a prefix only", "MARIANA", "MARIA", false, false},
        {"prefix", "MARIANA", "MARIA", true, true},
        {"prefix equal to the word", "MARIA", "MARIA", true, true},
        {"inside a word", "ASILVA", "SILVA", true, false},
        {"inside a word, whole", "ASILVA", "SILVA", false, false},
        {"after a hyphen", "ANA-MARIA", "maria", false, true},
        {"after an apostrophe", "D'AVILA", "AVILA", false, true},
        {"word with an apostrophe", "x D'AVILA", "d'avila", false, true},
        {"underscore joins words", "caixa_postal", "postal", true, false},
        {"underscore ends no word", "caixa_postal", "caixa", false, false},
        {"digits are word characters", "CASA 12B", "12", false, false},
        {"number", "RUA 12, CASA", "12", false, true},
        {"second occurrence matches", "SILVANA SILVA", "SILVA", false, true},
        {"word longer than the text", "AB", "ABC", true, false},
        {"empty text", "", "A", true, false},
        {"empty word", "ABC", "", true, false},
    };
    // In the accented copies, "MARIA DA SILVA" searched for "da" becomes "MÁRIÁ DÁ SILVÁ" searched
    // for "dá", and the expected answer stays the same.
    auto accented = [](const char* text) {
        return QString::fromUtf8(text).replace(u'a', QChar(0xE1)).replace(u'A', QChar(0xC1));
    };
    for (const Case& c : cases) {
        QTest::addRow("%s, ASCII", c.name) << QByteArray(c.text) << QString(c.word) << c.prefix << c.matches;
        // Appends a space and é (the bytes c3 a9), so the text is no longer ASCII while the word
        // still is.
        QTest::addRow("%s, non-ASCII text", c.name)
            << QByteArray(c.text).append(" \xc3\xa9") << QString(c.word) << c.prefix << c.matches;
        QTest::addRow("%s, accented", c.name)
            << accented(c.text).toUtf8() << accented(c.word) << c.prefix << c.matches;
    }
    QTest::newRow("accented capital against small") << QByteArray("JOSÉ SÃO JOÃO") << "são" << false << true;
    QTest::newRow("accented word, prefix") << QByteArray("ação éter") << "AÇÃ" << true << true;
    QTest::newRow("accents are not ignored") << QByteArray("SÃO PAULO") << "SAO" << false << false;
    QTest::newRow("accented letter continues a word") << QByteArray("SÃOPAULO") << "PAULO" << false << false;
    QTest::newRow("accented letter ends no word") << QByteArray("CAFÉ") << "CAF" << false << false;
    // The rows below show that º counts as a letter, so "1" is not a whole word in "1º", while ²
    // does not count, so "M" is a whole word in "M²".
    QTest::newRow("ordinal indicator is a letter") << QByteArray("1º ANDAR") << "1" << false << false;
    QTest::newRow("superscript is not a word character") << QByteArray("M² 40") << "M" << false << true;
    // ß is not folded to SS, and accented letters are not stripped, so neither STRASSE nor Ünïcode
    // matches its ASCII or ß spelling.
    QTest::newRow("no full case folding") << QByteArray("STRASSE") << "straße" << false << false;
    QTest::newRow("ASCII word in Unicode text")
        << QByteArray("Ünïcode straße") << "UNICODE" << false << false;
    // The literal is split because a \x escape takes every hex digit after it: written together,
    // "\xffABC" would swallow the A, B and C. The invalid byte, like the truncated \xc3 below,
    // does not join the word next to it.
    QTest::newRow("invalid byte before the word") << QByteArray("\xff"
                                                                "ABC")
                                                  << "abc" << false << true;
    QTest::newRow("truncated character after the word") << QByteArray("ABC\xc3") << "abc" << false << true;
    QTest::newRow("invalid bytes only") << QByteArray("\xc3\x28\xff") << "a" << true << false;
    // A character of the word meets its lower- and upper-case forms, as PostgreSQL's ~* takes them.
    QTest::newRow("title-case letter meets its capital") << QByteArray("ǄOKIĆ") << "ǅokić" << false << true;
    QTest::newRow("title-case letter meets its small letter")
        << QByteArray("ǆokić") << "ǅOKIĆ" << false << true;
    QTest::newRow("title-case letter is neither of its forms") << QByteArray("ǅOKIĆ") << "ǅ" << true << false;
    // İ meets small i, and ı meets capital I, through their lower- and upper-case forms.
    QTest::newRow("dotted capital I meets small i") << QByteArray("istanbul") << "İSTANBUL" << false << true;
    QTest::newRow("dotless small i meets capital I") << QByteArray("ISTANBUL") << "ıstanbul" << false << true;
}

void WordSearchTest::matchesWords() {
    QFETCH(QByteArray, text);
    QFETCH(QString, word);
    QFETCH(bool, prefix);
    QFETCH(bool, matches);

    const tv::filter::WordMatcher matcher(word, prefix);
    // The matcher takes a byte pointer and a length rather than a QString, which is why the text
    // rows are QByteArray and can carry invalid UTF-8.
    QCOMPARE(matcher.matches(reinterpret_cast<const unsigned char*>(text.constData()),
                             static_cast<std::size_t>(text.size())),
             matches);
}

void WordSearchTest::sqliteTextSearchFunction_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("result");

    // The 1 and 0 come back as text bytes, because selectWithText always reads the column as text.
    QTest::newRow("match") << QByteArray("MARIA DA SILVA") << QVariant(QByteArray("1"));
    QTest::newRow("no match") << QByteArray("MARIANA") << QVariant(QByteArray("0"));
    QTest::newRow("empty text") << QByteArray("") << QVariant(QByteArray("0"));
    QTest::newRow("null text") << QByteArray() << QVariant();
}

// The function SQLite calls for every row, with the word bound as a parameter as the compiled
// filters bind it.
void WordSearchTest::sqliteTextSearchFunction() {
    QFETCH(QByteArray, text);
    QFETCH(QVariant, result);

    const SqliteHandle db = openMemoryDatabase();
    // With the third argument 0, 'maria' does not match MARIANA, the same answer the whole-word
    // rows give in matchesWords.
    QCOMPARE(selectWithText(db.get(), "tv_textsearch(?, 'maria', 0)", text), result);
}

void WordSearchTest::sqliteCaseFunctions_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("upper");
    QTest::addColumn<QVariant>("lower");

    auto bytes = [](const char* text) {
        return QVariant(QByteArray(text));
    };
    QTest::newRow("ASCII") << QByteArray("Rua 12-b") << bytes("RUA 12-B") << bytes("rua 12-b");
    QTest::newRow("Portuguese accents")
        << QByteArray("José D'Ávila, ação") << bytes("JOSÉ D'ÁVILA, AÇÃO") << bytes("josé d'ávila, ação");
    // Case is changed one character at a time, so ß keeps its form and does not expand to SS.
    QTest::newRow("one character at a time") << QByteArray("straße") << bytes("STRAßE") << bytes("straße");
    QTest::newRow("length changes") << QByteArray("ıſɐ") << bytes("ISⱯ") << bytes("ıſɐ");
    QTest::newRow("invalid bytes kept") << QByteArray("a\xff"
                                                      "b\xc3")
                                        << bytes("A\xff"
                                                 "B\xc3")
                                        << bytes("a\xff"
                                                 "b\xc3");
    // İ lowers to the single letter i, with no combining dot added.
    QTest::newRow("dotted capital I lowers to i") << QByteArray("İ") << bytes("İ") << bytes("i");
    // Each letter with ypogegrammeni uppercases to one title-form letter such as ᾼ, not to two
    // letters.
    QTest::newRow("ypogegrammeni uppercases to the title form")
        << QByteArray("ᾳ ᾀ ῳ") << bytes("ᾼ ᾈ ῼ") << bytes("ᾳ ᾀ ῳ");
    QTest::newRow("empty") << QByteArray("") << bytes("") << bytes("");
    QTest::newRow("null") << QByteArray() << QVariant() << QVariant();
}

void WordSearchTest::sqliteCaseFunctions() {
    QFETCH(QByteArray, text);
    QFETCH(QVariant, upper);
    QFETCH(QVariant, lower);

    const SqliteHandle db = openMemoryDatabase();
    QCOMPARE(selectWithText(db.get(), "tv_upper(?)", text), upper);
    QCOMPARE(selectWithText(db.get(), "tv_lower(?)", text), lower);
}

// Runs every slot of the class with the given arguments; qExec returns the number of failed tests,
// so zero means every row passed.
int tv::test::runWordSearchTests(int argc, char** argv) {
    WordSearchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wordsearch.moc"
