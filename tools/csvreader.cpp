#include "tools/csvreader.h"

#include "tools/quotedvalue.h"
#include "util/windows1252.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace tv::admin {

namespace {

[[noreturn]] void fail(int line, const QString& what) {
    throw CsvError(QString("line %1: %2").arg(line).arg(what));
}

// NUL and the other C0 controls and DEL have no place in a list: a NUL would cut the field where
// the database stores it. CR and LF are the line ends of the format.
bool refusedControl(QChar c) {
    return (c.unicode() < 0x20 && c != '\n' && c != '\r') || c.unicode() == 0x7F;
}

QString codePoint(QChar c) {
    return "U+" + QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
}

// Reads one record at a time; `line` counts physical lines, so a quoted line break moves it on.
class RecordScanner {
public:
    explicit RecordScanner(const QString& text) : text_(text) {
        if (text_.startsWith(QChar(0xFEFF)))
            pos_ = 1;
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    int line() const { return line_; }
    // The last record was an empty line (not a single empty quoted field).
    bool wasBlank() const { return blank_; }

    QStringList next() {
        QStringList fields;
        QString field;
        bool quoted = false;
        bool afterQuote = false; // the closing quote of a field has been read
        bool sawQuote = false;
        int quoteLine = line_; // where the open quoted field began
        const auto finish = [&] {
            fields << field;
            blank_ = fields.size() == 1 && field.isEmpty() && !sawQuote;
            return fields;
        };
        while (pos_ < text_.size()) {
            const QChar c = text_.at(pos_++);
            if (refusedControl(c))
                fail(line_, QString("the control character %1 is not allowed").arg(codePoint(c)));
            if (quoted) {
                if (c == '"') {
                    if (pos_ < text_.size() && text_.at(pos_) == '"') {
                        field += '"';
                        ++pos_;
                    } else {
                        quoted = false;
                        afterQuote = true;
                    }
                } else {
                    if (c == '\n')
                        ++line_;
                    field += c;
                }
            } else if (c == ',') {
                fields << field;
                field.clear();
                afterQuote = false;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' && pos_ < text_.size() && text_.at(pos_) == '\n')
                    ++pos_;
                ++line_;
                return finish();
            } else if (afterQuote) {
                fail(line_, "text after the closing quote of a field");
            } else if (c == '"') {
                if (!field.isEmpty())
                    fail(line_, "a quote inside an unquoted field");
                quoted = true;
                sawQuote = true;
                quoteLine = line_;
            } else {
                field += c;
            }
        }
        if (quoted)
            fail(quoteLine, "a quoted field is not closed");
        return finish();
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    bool blank_ = false;
};

QString decodeStrictly(const QByteArray& bytes, QStringConverter::Encoding encoding, bool* ok) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    *ok = !decoder.hasError();
    return text;
}

// Whether the text is exactly what the bytes hold: no half of a surrogate pair, and encoded again,
// with the mark, the very same bytes. Qt's UTF-16 and UTF-32 decoders pass a lone surrogate through
// and end a file cut inside a character with U+FFFD, and report neither.
bool decodedExactly(const QByteArray& bytes, const QString& text, QStringConverter::Encoding encoding) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return QByteArray(encoder(text)) == bytes;
}

// The line of the first byte sequence that is not UTF-8. A line feed byte never occurs inside a
// UTF-8 character, so each line can be checked on its own.
int firstLineNotUtf8(const QByteArray& bytes) {
    int line = 1;
    for (const QByteArray& part : bytes.split('\n')) {
        bool ok = false;
        decodeStrictly(part, QStringConverter::Utf8, &ok);
        if (!ok)
            return line;
        ++line;
    }
    return line;
}

QString decodeText(const QByteArray& bytes) {
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    bool ok = false;
    if (marked && *marked != QStringConverter::Utf8) {
        QString text = decodeStrictly(bytes, *marked, &ok);
        if (!ok || !decodedExactly(bytes, text, *marked))
            throw CsvError(QString("the file starts with the byte-order mark of %1 but is not valid %1")
                               .arg(QStringConverter::nameForEncoding(*marked)));
        return text;
    }
    QString text = decodeStrictly(bytes, QStringConverter::Utf8, &ok);
    if (ok)
        return text;
    if (marked)
        fail(firstLineNotUtf8(bytes),
             "not valid UTF-8, though the file starts with the UTF-8 byte-order mark");
    // Not UTF-8: a spreadsheet's export on Windows.
    return decodeWindows1252(bytes);
}

} // namespace

CsvTable CsvTable::parse(const QString& text) {
    CsvTable table;
    RecordScanner scanner(text);
    bool haveHeader = false;
    while (!scanner.atEnd()) {
        const int line = scanner.line();
        QStringList record = scanner.next();
        if (scanner.wasBlank())
            continue;
        if (!haveHeader) {
            table.header_ = std::move(record);
            haveHeader = true;
            continue;
        }
        if (record.size() != table.header_.size())
            fail(line,
                 QString("%1 fields where the header has %2").arg(record.size()).arg(table.header_.size()));
        table.rows_.append(std::move(record));
        table.lines_.append(line);
    }
    if (!haveHeader)
        throw CsvError("the file is empty: a header row is expected");
    return table;
}

CsvTable CsvTable::fromBytes(const QByteArray& bytes) {
    return parse(decodeText(bytes));
}

CsvTable CsvTable::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(QString("cannot read %1: %2").arg(path, file.errorString()));
    try {
        CsvTable table = fromBytes(file.readAll());
        table.source_ = path;
        return table;
    } catch (const CsvError& e) {
        throw CsvError(QString("%1: %2").arg(path, e.text()));
    }
}

QString CsvTable::where() const {
    return source_.isEmpty() ? QString() : source_ + ": ";
}

QString CsvTable::placeOf(qsizetype row) const {
    return where() + QString("line %1").arg(lineOf(row));
}

qsizetype CsvTable::column(const QString& name) const {
    const qsizetype i = header_.indexOf(name);
    if (i < 0)
        throw CsvError(QString("%1the header has no column %2").arg(where(), quotedValue(name)));
    return i;
}

} // namespace tv::admin
