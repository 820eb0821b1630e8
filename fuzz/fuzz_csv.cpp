// Feeds arbitrary bytes to the CSV reader of the admin tool's imports and to the bank and city
// list checks, as `import-banks` and `import-cities` read a file. A file may be refused, but only
// with CsvError or AdminError; what is accepted must hold what the reader promises.

#include "schema/tables.h"
#include "tools/adminerror.h"
#include "tools/csvreader.h"
#include "tools/referenceimport.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using tv::admin::AdminError;
using tv::admin::CsvError;
using tv::admin::CsvTable;
using tv::admin::ReferenceList;

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

void require(bool condition, const char* what, const QString& detail = QString()) {
    if (!condition)
        fail(what, detail);
}

bool refusedControl(QChar c) {
    return (c.unicode() < 0x20 && c != u'\n' && c != u'\r') || c.unicode() == 0x7F;
}

// Whether the bytes hold a replacement character of their own, in one of the encodings the reader
// knows; otherwise one in the text means that something was not decoded.
bool holdsReplacementCharacter(const QByteArray& bytes) {
    return bytes.contains("\xEF\xBF\xBD") || bytes.contains("\xFD\xFF") || bytes.contains("\xFF\xFD");
}

void checkText(const QString& text, const QByteArray& bytes) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        require(!refusedControl(c), "a refused control character was read");
        if (c.isHighSurrogate()) {
            require(i + 1 < text.size() && text[i + 1].isLowSurrogate(), "half of a surrogate pair was read");
            ++i;
        } else {
            require(!c.isLowSurrogate(), "half of a surrogate pair was read");
        }
        require(c != QChar::ReplacementCharacter || holdsReplacementCharacter(bytes),
                "a character that could not be decoded was read as U+FFFD");
    }
}

void checkTable(const CsvTable& table, const QByteArray& bytes) {
    require(!table.header().isEmpty(), "a table without a header");
    for (const QString& name : table.header())
        checkText(name, bytes);
    int previousLine = 1;
    for (qsizetype i = 0; i < table.rows().size(); ++i) {
        const QStringList& row = table.rows().at(i);
        require(row.size() == table.header().size(), "a row whose fields differ from the header's");
        require(table.lineOf(i) > previousLine, "rows out of line order");
        previousLine = table.lineOf(i);
        for (const QString& field : row)
            checkText(field, bytes);
    }
}

// Text that is valid UTF-8 without a byte-order mark reads as UTF-8, whatever it holds.
void checkUtf8ReadsAsUtf8(const QByteArray& bytes, const CsvTable& table) {
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return;
    const CsvTable parsed = CsvTable::parse(text);
    require(parsed.header() == table.header() && parsed.rows() == table.rows(),
            "valid UTF-8 was not read as UTF-8");
}

int fieldSize(const char* table, const char* field) {
    return tv::schema::table(QString::fromLatin1(table)).field(QString::fromLatin1(field))->size;
}

// The checked list, or nothing when the checks refuse the table with their own errors.
template <typename Check> std::optional<ReferenceList> checked(Check check) {
    try {
        return check();
    } catch (const CsvError&) {
    } catch (const AdminError&) {
    }
    return std::nullopt;
}

void checkBanks(const CsvTable& table) {
    const std::optional<ReferenceList> banks = checked([&] { return ReferenceList::banks(table); });
    if (!banks)
        return;
    const ReferenceList& list = *banks;
    require(list.rows().size() == table.rows().size(), "a bank row was dropped");
    QSet<int> codes;
    for (const QVariantList& row : list.rows()) {
        const int code = row.at(0).toInt();
        require(code >= 0 && !codes.contains(code), "a bank code is negative or appears twice");
        codes.insert(code);
        const QString name = row.at(1).toString();
        require(!name.isEmpty() && name == name.trimmed() && name.size() <= fieldSize("banco", "banco"),
                "a bank name is empty, untrimmed or too long", name);
        require(row.at(2).isNull() || (!row.at(2).toString().isEmpty() &&
                                       row.at(2).toString().size() <= fieldSize("banco", "pagina")),
                "a bank page is empty or too long");
    }
}

void checkCities(const CsvTable& table) {
    static const QRegularExpression ibgeCode(QStringLiteral("^[0-9]{7}$"));
    static const QRegularExpression stateCode(QStringLiteral("^[A-Z]{2}$"));
    const std::optional<ReferenceList> cities = checked([&] { return ReferenceList::cities(table); });
    if (!cities)
        return;
    const ReferenceList& list = *cities;
    require(list.rows().size() == table.rows().size(), "a city row was dropped");
    QSet<QString> codes;
    for (const QVariantList& row : list.rows()) {
        const QString code = row.at(0).toString();
        require(ibgeCode.match(code).hasMatch() && !codes.contains(code),
                "a city code is not 7 digits or appears twice", code);
        codes.insert(code);
        require(row.at(1).toString() == code.left(2) && row.at(3).toInt() == code.toInt(),
                "the state code or the number does not come from the city code", code);
        require(stateCode.match(row.at(2).toString()).hasMatch(), "a state is not two capitals");
        const QString name = row.at(4).toString();
        require(!name.isEmpty() && name == name.trimmed() && name.size() <= fieldSize("cidades", "cidade"),
                "a city name is empty, untrimmed or too long", name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::optional<CsvTable> table;
    try {
        table = CsvTable::fromBytes(bytes);
    } catch (const CsvError&) {
        return 0;
    }
    checkTable(*table, bytes);
    checkUtf8ReadsAsUtf8(bytes, *table);
    checkBanks(*table);
    checkCities(*table);
    return 0;
}
