#pragma once

#include "util/error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tv::admin {

// A list that cannot be read: its text names the file and the line.
class CsvError : public Error {
public:
    using Error::Error;
};

// A comma-separated file with a header row (RFC 4180): fields may be quoted, a quote inside a
// quoted field is written twice, and quoted fields may hold commas and line breaks. Lines end in
// LF or CRLF; a UTF-8 byte-order mark is skipped; empty lines are ignored. Control characters
// other than the line ends (a NUL that would cut a field, a tab, DEL) are refused.
class CsvTable {
public:
    // Throws CsvError naming the line of a malformed record, of a control character or of a record
    // whose number of fields differs from the header's.
    static CsvTable parse(const QString& text);
    // Decodes the bytes of a file and parses them. UTF-8 when they are valid UTF-8 or start with its
    // byte-order mark (then they must be valid), UTF-16 or UTF-32 after their mark, and otherwise
    // Windows-1252, as a spreadsheet exports a list on Windows.
    static CsvTable fromBytes(const QByteArray& bytes);
    // Reads a file as fromBytes does; throws CsvError, naming the file, when it cannot be read or
    // does not parse.
    static CsvTable readFile(const QString& path);

    const QStringList& header() const { return header_; }
    const QList<QStringList>& rows() const { return rows_; }
    // The line on which a row starts, for messages.
    int lineOf(qsizetype row) const { return lines_.at(row); }
    // "FILE: line N" (or "line N" for parsed text), for messages about a row.
    QString placeOf(qsizetype row) const;

    // The position of a header column (exact name); throws CsvError when the file lacks it.
    qsizetype column(const QString& name) const;

private:
    QString where() const;

    QString source_; // the file read, empty for parsed text
    QStringList header_;
    QList<QStringList> rows_;
    QList<int> lines_;
};

} // namespace tv::admin
