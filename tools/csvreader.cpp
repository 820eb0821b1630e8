#include "tools/csvreader.h"

#include <QFile>

namespace tv::admin {

namespace {

[[noreturn]] void fail(int line, const QString& what) {
    throw CsvError(QString("line %1: %2").arg(line).arg(what).toStdString());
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

CsvTable CsvTable::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CsvError(QString("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    try {
        return parse(QString::fromUtf8(file.readAll()));
    } catch (const CsvError& e) {
        throw CsvError(QString("%1: %2").arg(path, QString::fromStdString(e.what())).toStdString());
    }
}

qsizetype CsvTable::column(const QString& name) const {
    const qsizetype i = header_.indexOf(name);
    if (i < 0)
        throw CsvError(QString("the header has no column \"%1\"").arg(name).toStdString());
    return i;
}

} // namespace tv::admin
