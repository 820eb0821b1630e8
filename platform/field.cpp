#include "platform/field.h"

#include "platform/dberror.h"

#include <QDate>
#include <iterator>

namespace tv {

Field::Field(FieldStore& store, int index, QString name, FieldType type, int size)
    : store_(store), index_(index), name_(std::move(name)), type_(type), size_(size) {}

QVariant Field::value() const {
    return store_.currentValue(index_);
}

QString Field::asString() const {
    const QVariant v = value();
    if (v.isNull())
        return QString();
    return type_ == FieldType::Date ? v.toDate().toString("dd/MM/yyyy") : defaultText(v, type_);
}
qint64 Field::asInteger() const {
    return value().toLongLong();
}
double Field::asFloat() const {
    return value().toDouble();
}
QDate Field::asDate() const {
    return value().toDate();
}
bool Field::asBoolean() const {
    return value().toBool();
}
QByteArray Field::asBytes() const {
    return value().toByteArray();
}

QString Field::textOf(const QVariant& value) const {
    return handler_ ? handler_(value) : defaultText(value, type_);
}

namespace {

// A date as dd/MM/yyyy, written digit by digit: a grid shows a date in every row it paints, and a
// jump reads every field of its row, where QDate::toString reads its format again each time.
QString dateText(const QDate& date) {
    const int year = date.year();
    if (!date.isValid() || year < 1 || year > 9999)
        return date.toString("dd/MM/yyyy");
    const auto digit = [](int n) {
        return QChar(char16_t(u'0' + n % 10));
    };
    const QChar text[] = {
        digit(date.day() / 10), digit(date.day()), QChar(u'/'),        digit(date.month() / 10),
        digit(date.month()),    QChar(u'/'),       digit(year / 1000), digit(year / 100),
        digit(year / 10),       digit(year)};
    return QString(text, std::size(text));
}

} // namespace

QString Field::defaultText(const QVariant& value, FieldType type) {
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::Date:
        return dateText(value.toDate());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Float: {
        // The shortest text that reads back as the same number, with the program's decimal comma.
        QString t = QString::number(value.toDouble(), 'g', 15);
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        return t.toUpper().replace("E+", "E");
    }
    case FieldType::Blob:
        return QString();
    default:
        return value.toString();
    }
}

QVariant Field::convert(const QVariant& v) const {
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !isTextType(type_)))
        return QVariant();
    const auto refuse = [&]() -> QVariant {
        throw DbError(QString("'%1' não é um valor válido para o campo %2").arg(v.toString(), name_));
    };
    bool ok = true;
    switch (type_) {
    case FieldType::String:
    case FieldType::FixedString: {
        const QString s = v.toString();
        return QVariant(size_ > 0 && s.size() > size_ ? s.left(size_) : s);
    }
    case FieldType::Memo:
        return QVariant(v.toString());
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const qint64 n =
            v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        return ok ? QVariant(n) : refuse();
    }
    case FieldType::Float: {
        const double d =
            v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        return ok ? QVariant(d) : refuse();
    }
    case FieldType::Date: {
        QDate d = v.toDate();
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            d = QDate::fromString(s, "dd/MM/yyyy");
            if (!d.isValid())
                d = QDate::fromString(s, Qt::ISODate);
        }
        return d.isValid() ? QVariant(d) : refuse();
    }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toUpper();
            if (s == "TRUE")
                return QVariant(true);
            if (s == "FALSE")
                return QVariant(false);
            return refuse();
        }
        return QVariant(v.toBool());
    case FieldType::Blob:
        return QVariant(v.toByteArray());
    }
    return v;
}

void Field::setValue(const QVariant& v) {
    if (isLookup())
        throw DbError(QString("O campo %1 não pode ser alterado").arg(name_));
    store_.setBufferValue(index_, convert(v));
}

} // namespace tv
