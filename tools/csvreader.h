#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tv::admin {

class CsvError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A comma-separated file with a header row (RFC 4180): fields may be quoted, a quote inside a
// quoted field is written twice, and quoted fields may hold commas and line breaks. Lines end in
// LF or CRLF; a UTF-8 byte-order mark is skipped; empty lines are ignored.
class CsvTable {
public:
    // Throws CsvError naming the line of a malformed record or of a record whose number of fields
    // differs from the header's.
    static CsvTable parse(const QString& text);
    // Reads a UTF-8 file; throws CsvError when it cannot be read or does not parse.
    static CsvTable readFile(const QString& path);

    const QStringList& header() const { return header_; }
    const QList<QStringList>& rows() const { return rows_; }
    // The line on which a row starts, for messages.
    int lineOf(qsizetype row) const { return lines_.at(row); }

    // The position of a header column (exact name); throws CsvError when the file lacks it.
    qsizetype column(const QString& name) const;

private:
    QStringList header_;
    QList<QStringList> rows_;
    QList<int> lines_;
};

} // namespace tv::admin
