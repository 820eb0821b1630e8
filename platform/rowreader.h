#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace tv {

// One row of a query as the engine holds it, read in place: each value is taken in the type the
// caller wants, without a QVariant on the way (what is read often and shown at once: a cheque's
// history, the counter's look-ups).
class RowReader {
public:
    virtual ~RowReader() = default;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0; // 0 for null
    virtual double real(int column) const = 0;    // 0 for null
    virtual QString text(int column) const = 0;   // empty for null
    // A date as both engines give it ("yyyy-mm-dd"); invalid for null.
    QDate date(int column) const { return QDate::fromString(text(column), Qt::ISODate); }
};

} // namespace tv
