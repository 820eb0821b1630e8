#pragma once

#include "platform/fieldtype.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace tv {

class Table;

// Where a field's values are: the current record of its table, or the edit buffer while editing.
// The table is one; the fields see it through this face alone.
class FieldStore {
public:
    virtual QVariant currentValue(int fieldIndex) = 0;
    // Throws DbError when the table is not being edited.
    virtual void setBufferValue(int fieldIndex, const QVariant& value) = 0;

protected:
    ~FieldStore() = default;
};

// A declared field of a table: reads the current record (or the edit buffer while editing) and
// writes the edit buffer. A lookup field is not stored: its value is found in another table.
class Field {
public:
    using TextHandler = std::function<QString(const QVariant& value)>;

    struct Lookup {
        QString keyField;       // field of this table holding the key
        Table* table = nullptr; // table searched
        QString tableKeyField;  // its field compared with the key
        QString resultField;    // its field whose value is shown
    };

    Field(FieldStore& store, int index, QString name, FieldType type, int size);

    const QString& name() const { return name_; }
    FieldType type() const { return type_; }
    int size() const { return size_; }
    int index() const { return index_; }
    bool isLookup() const { return lookup_.table != nullptr; }
    const Lookup& lookup() const { return lookup_; }
    void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDate asDate() const;
    bool asBoolean() const;
    QByteArray asBytes() const;

    // The text shown for the current record: the handler's, or the default text of the type
    // (dates "dd/mm/yyyy", Booleans "True"/"False", numbers with a decimal comma, null empty).
    QString text() const { return textOf(value()); }
    QString textOf(const QVariant& value) const;
    void setTextHandler(TextHandler handler) { handler_ = std::move(handler); }

    // Writes the edit buffer; the table must be in edit or insert state. The value is converted
    // to the field's type (texts are cut to the field's size); a value that does not convert
    // raises DbError.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    static QString defaultText(const QVariant& value, FieldType type);
    // Converts a value to the field type (nulls stay null); throws DbError when it cannot.
    QVariant convert(const QVariant& value) const;

private:
    FieldStore& store_;
    int index_;
    QString name_;
    FieldType type_;
    int size_;
    Lookup lookup_;
    TextHandler handler_;
};

} // namespace tv
