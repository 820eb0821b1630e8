#include "platform/sqlitefunctions.h"

#include "platform/dberror.h"
#include "platform/filter_textsearch.h"
#include "platform/filter_unicode.h"
#include "util/error.h"
#include "util/ufuncoes.h"

#include <QString>
#include <cmath>
#include <memory>
#include <sqlite3.h>

namespace tv {

namespace {

using filter::WordMatcher;
namespace unicode = filter::unicode;

// The value as UTF-8 text; null only when SQLite ran out of memory converting it.
const unsigned char* textOf(sqlite3_value* value, std::size_t& length) {
    static const unsigned char empty[] = "";
    const unsigned char* text = sqlite3_value_text(value);
    length = static_cast<std::size_t>(sqlite3_value_bytes(value));
    return text || length > 0 ? text : empty;
}

// tv_textsearch(text, word, isPrefix). The matcher for the word is kept with the statement
// (SQLite's auxiliary data), so a scan of a million rows builds it once.
void textSearch(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    try {
        const bool prefix = sqlite3_value_int(args[2]) != 0;
        const auto* matcher = static_cast<const WordMatcher*>(sqlite3_get_auxdata(context, 1));
        std::unique_ptr<WordMatcher> fresh;
        if (!matcher || matcher->prefix() != prefix) {
            std::size_t wordLength = 0;
            const unsigned char* word = textOf(args[1], wordLength);
            fresh = std::make_unique<WordMatcher>(
                QString::fromUtf8(reinterpret_cast<const char*>(word), static_cast<qsizetype>(wordLength)),
                prefix);
            matcher = fresh.get();
        }
        std::size_t length = 0;
        const unsigned char* text = textOf(args[0], length);
        if (!text) {
            sqlite3_result_error_nomem(context);
            return;
        }
        sqlite3_result_int(context, matcher->matches(text, length) ? 1 : 0);
        // SQLite may destroy the data at once, so this comes after the last use of the matcher.
        if (fresh)
            sqlite3_set_auxdata(context, 1, fresh.release(),
                                [](void* p) { delete static_cast<WordMatcher*>(p); });
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

enum class Case { Upper, Lower };

char32_t changeCase(char32_t c, Case to) {
    return to == Case::Upper ? unicode::toUpperCase(c) : unicode::toLowerCase(c);
}

// Maps every character on its own (no 'ß' -> "SS"), as PostgreSQL does. Bytes that are not valid
// UTF-8 are copied unchanged.
void changeCaseOfText(sqlite3_context* context, sqlite3_value* value, Case to) {
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::size_t length = 0;
    const unsigned char* text = textOf(value, length);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i)
        ascii = text[i] < 0x80;

    std::size_t resultLength = length;
    if (!ascii) {
        unsigned char scratch[4];
        resultLength = 0;
        for (std::size_t pos = 0; pos < length;) {
            const auto [c, size] = unicode::decodeUtf8(text, length, pos);
            resultLength +=
                c == unicode::invalidCodePoint ? size : unicode::encodeUtf8(changeCase(c, to), scratch);
            pos += size;
        }
    }
    auto* result = static_cast<unsigned char*>(sqlite3_malloc64(resultLength + 1));
    if (!result) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (ascii) {
        for (std::size_t i = 0; i < length; ++i)
            result[i] = to == Case::Upper ? unicode::asciiToUpper(text[i]) : unicode::asciiToLower(text[i]);
    } else {
        std::size_t out = 0;
        for (std::size_t pos = 0; pos < length;) {
            const auto [c, size] = unicode::decodeUtf8(text, length, pos);
            if (c == unicode::invalidCodePoint)
                result[out++] = text[pos];
            else
                out += unicode::encodeUtf8(changeCase(c, to), result + out);
            pos += size;
        }
    }
    result[resultLength] = 0;
    sqlite3_result_text64(context, reinterpret_cast<const char*>(result), resultLength, sqlite3_free,
                          SQLITE_UTF8);
}

void upper(sqlite3_context* context, int, sqlite3_value** args) {
    changeCaseOfText(context, args[0], Case::Upper);
}
void lower(sqlite3_context* context, int, sqlite3_value** args) {
    changeCaseOfText(context, args[0], Case::Lower);
}

// tv_add(a, b, ...): the numbers added from the left, a pair at a time, null where a partial sum
// leaves its type, as the filters' sums are on the server. Two integers give their exact sum, or
// null beyond 64 bits (SQLite's own + would give an inexact double); anything else is added as
// doubles, and a sum beyond the largest double is null (SQLite's + would give infinity). Null when
// any term is null. One call for the whole sum: nested calls would fill SQLite's parser stack.
void add(sqlite3_context* context, int count, sqlite3_value** args) {
    bool isInteger = true;
    sqlite3_int64 integer = 0;
    double real = 0;
    for (int i = 0; i < count; ++i) {
        const int type = sqlite3_value_numeric_type(args[i]);
        if (type == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        if (i == 0) {
            isInteger = type == SQLITE_INTEGER;
            integer = sqlite3_value_int64(args[i]);
            real = sqlite3_value_double(args[i]);
            continue;
        }
        if (isInteger && type == SQLITE_INTEGER) {
            if (__builtin_add_overflow(integer, sqlite3_value_int64(args[i]), &integer)) {
                sqlite3_result_null(context);
                return;
            }
            continue;
        }
        const double left = isInteger ? double(integer) : real;
        const double right = sqlite3_value_double(args[i]);
        real = left + right;
        isInteger = false;
        if (std::isinf(real) && !std::isinf(left) && !std::isinf(right)) {
            sqlite3_result_null(context);
            return;
        }
    }
    if (isInteger)
        sqlite3_result_int64(context, integer);
    else
        sqlite3_result_double(context, real);
}

// tv_cents(amount): the aggregate of the amounts in cents, each rounded as it is shown
// (centavosabnt()), null when there is none; an amount whose cents leave 64 bits, or a total that
// does, fails the statement with the reason.
struct CentsSum {
    sqlite3_int64 total = 0;
    bool any = false;
};

void centsStep(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        return;
    auto* sum = static_cast<CentsSum*>(sqlite3_aggregate_context(context, sizeof(CentsSum)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    try {
        if (__builtin_add_overflow(sum->total, centavosabnt(sqlite3_value_double(args[0])), &sum->total))
            throw ConversionError(QStringLiteral("O total passa do maior valor que o sistema soma"));
        sum->any = true;
    } catch (const Error& e) {
        sqlite3_result_error(context, e.text().toUtf8().constData(), -1);
    }
}

void centsFinal(sqlite3_context* context) {
    const auto* sum = static_cast<CentsSum*>(sqlite3_aggregate_context(context, 0));
    if (sum && sum->any)
        sqlite3_result_int64(context, sum->total);
    else
        sqlite3_result_null(context);
}

void createFunction(sqlite3* db, const char* name, int arguments,
                    void (*function)(sqlite3_context*, int, sqlite3_value**)) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(db, name, arguments, flags, nullptr, function, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("Não foi possível registrar a função %1 no SQLite: %2")
                          .arg(QLatin1StringView(name), QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

void registerSqliteFunctions(sqlite3* db) {
    createFunction(db, "tv_textsearch", 3, textSearch);
    createFunction(db, "tv_upper", 1, upper);
    createFunction(db, "tv_lower", 1, lower);
    createFunction(db, "tv_add", -1, add);
    if (sqlite3_create_function_v2(db, "tv_cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, nullptr, centsStep, centsFinal, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("Não foi possível registrar a função tv_cents no SQLite: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace tv
