// Feeds arbitrary filter texts to the parser and the compiler for both backends. A filter may be
// rejected, but only with DbError; one that compiles must bind every literal (the statement is made
// of keywords, column names and placeholders only) and must run on SQLite.

#include "platform/dberror.h"
#include "platform/filter.h"
#include "platform/sqldialect.h"
#include "platform/sqlitefunctions.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

const QHash<QString, tv::FieldType>& fields() {
    static const QHash<QString, tv::FieldType> all = {
        {"nome", tv::FieldType::String}, {"uf", tv::FieldType::FixedString},
        {"obs", tv::FieldType::Memo},    {"codigo", tv::FieldType::AutoInc},
        {"qtd", tv::FieldType::Integer}, {"valor", tv::FieldType::Float},
        {"data", tv::FieldType::Date},   {"cliente", tv::FieldType::Boolean},
        {"foto", tv::FieldType::Blob},
    };
    return all;
}

std::optional<tv::ColumnInfo> resolve(const QString& name) {
    const auto it = fields().constFind(name.toLower());
    if (it == fields().constEnd())
        return std::nullopt;
    return tv::ColumnInfo{it.key(), it.value()};
}

[[noreturn]] void fail(const char* what, const QString& input, const QString& sql) {
    std::fprintf(stderr, "%s\ninput: %s\nsql: %s\n", what, qPrintable(input), qPrintable(sql));
    std::abort();
}

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == u'_';
}

// The statement must consist of what the compiler writes itself; a literal spliced into it would
// show up as a word, a number or a quoted text that is not in these lists.
void checkOnlyKnownTokens(const QString& input, const QString& sql) {
    static const QSet<QString> words = {
        "AND",      "OR",      "NOT",   "IS",      "NULL",     "GLOB",      "LIKE",          "ESCAPE",
        "CAST",     "AS",      "text",  "bigint",  "double",   "precision", "date",          "boolean",
        "COALESCE", "COLLATE", "upper", "lower",   "tv_upper", "tv_lower",  "tv_textsearch", "tv_add",
        "WITH",     "tv_soma", "x",     "y",       "VALUES",   "SELECT",    "CASE",          "WHEN",
        "THEN",     "END",     "FROM",  "BETWEEN", "numeric",  "abs",       "MATERIALIZED",  "sign",
        "REAL"};
    static const QStringList symbols = {"''", "\"default\"", "~*", "||", "<>", "<=", ">=", "(",
                                        ")",  ",",           "=",  "<",  ">",  "+",  "?",  "*"};
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] == u' ') {
            ++i;
            continue;
        }
        if (isIdentifierStart(sql[i])) {
            qsizetype end = i;
            while (end < sql.size() && (isIdentifierStart(sql[end]) || sql[end].isDigit()))
                ++end;
            const QString word = sql.mid(i, end - i);
            if (!words.contains(word) && !fields().contains(word))
                fail("unexpected word in the statement", input, sql);
            i = end;
            continue;
        }
        bool known = false;
        for (const QString& symbol : symbols) {
            if (QStringView(sql).sliced(i).startsWith(symbol)) {
                i += symbol.size();
                known = true;
                break;
            }
        }
        if (!known)
            fail("unexpected character in the statement", input, sql);
    }
}

sqlite3* scratchDatabase() {
    static sqlite3* db = [] {
        sqlite3* handle = nullptr;
        sqlite3_open(":memory:", &handle);
        tv::registerSqliteFunctions(handle);
        sqlite3_exec(
            handle,
            "CREATE TABLE t (nome TEXT, uf TEXT, obs TEXT, codigo INTEGER, qtd INTEGER, valor REAL, "
            "data TEXT, cliente INTEGER, foto BLOB);"
            "INSERT INTO t VALUES ('José da Silva', 'SP', NULL, 1, 2, 3.5, '2024-02-29', 1, NULL);"
            "INSERT INTO t VALUES ('D''ÁVILA ção', NULL, 'ß İ ǅ x_y', 2, NULL, -1, NULL, NULL, x'00ff');"
            "INSERT INTO t VALUES ('', 'mg', CAST(x'c3ffe282' AS TEXT), 3, 0, 0, '1800-01-01', 0, NULL);",
            nullptr, nullptr, nullptr);
        return handle;
    }();
    return db;
}

void bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    }
}

void runOnSqlite(const QString& input, const tv::CompiledFilter& filter) {
    sqlite3* db = scratchDatabase();
    const QByteArray sql = ("SELECT count(*) FROM t WHERE " + filter.sql).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(sqlite3_errmsg(db), input, filter.sql);
    for (int i = 0; i < filter.params.size(); ++i)
        bind(statement, i + 1, filter.params[i]);
    if (sqlite3_step(statement) != SQLITE_ROW)
        fail(sqlite3_errmsg(db), input, filter.sql);
    sqlite3_finalize(statement);
}

void check(const QString& input, const tv::SqlDialect& dialect, bool parses) {
    tv::CompiledFilter filter;
    try {
        filter = tv::compileFilter(input, resolve, dialect.filters());
    } catch (const tv::DbError&) {
        return;
    }
    if (!parses)
        fail("compiles but does not parse", input, filter.sql);
    if (filter.sql.count(u'?') != filter.params.size())
        fail("placeholders and bound values differ in number", input, filter.sql);
    checkOnlyKnownTokens(input, filter.sql);
    if (&dialect == &tv::sqliteDialect() && !filter.sql.isEmpty())
        runOnSqlite(input, filter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool parses = true;
    try {
        tv::parseFilter(input);
    } catch (const tv::DbError&) {
        parses = false;
    }
    check(input, tv::sqliteDialect(), parses);
    check(input, tv::postgresDialect(), parses);
    return 0;
}
