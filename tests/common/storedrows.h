#pragma once

// Rows written and read column by column, for the tests that a save or an upgrade keeps what it
// was not asked to change: texts as wide as their columns, and every column of a row read back.
#include "platform/database.h"
#include "schema/tables.h"

#include <QStringList>
#include <QVariantMap>

namespace tv::test {

// A text of exactly `size` characters that names its field, with accented letters and digits, in
// upper case (or lower case, for the boxes that force it), as a form shows and keeps it.
inline QString fullWidthText(const QString& field, int size, bool lower = false) {
    const QString pattern = field.toUpper() + "-ÇÃOÉÍ0123456789";
    QString text;
    while (text.size() < size)
        text += pattern;
    text.truncate(size);
    return lower ? text.toLower() : text;
}

// Inserts one row; each value is converted as its declared field stores it.
inline void insertRow(Database& db, const schema::TableDef& table, const QVariantMap& values) {
    QStringList columns, marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const schema::FieldDef* f = table.field(it.key());
        if (!f)
            throw std::runtime_error("no field " + it.key().toStdString() + " in " +
                                     table.name.toStdString());
        columns << '"' + f->name + '"';
        marks << "?";
        params << db.toStorage(it.value(), f->type);
    }
    db.exec(
        QString("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table.name, columns.join(", "), marks.join(", ")),
        params);
}

// Every column of the row whose key is `key`, by column name, as the database gives it back.
inline QVariantMap storedRow(Database& db, const schema::TableDef& table, qint64 key) {
    QVariantMap row;
    const QStringList columns = db.tableColumns(table.name);
    const auto rows = db.select(QString("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?")
                                    .arg(columns.join("\", \""), table.name, table.keyColumn),
                                {key});
    if (rows.size() != 1)
        throw std::runtime_error("no row " + std::to_string(key) + " in " + table.name.toStdString());
    for (int i = 0; i < columns.size(); ++i)
        row.insert(columns.at(i), rows.first().at(i));
    return row;
}

// Every row of a table in key order, every column of each.
inline QList<QVariantList> storedRows(Database& db, const QString& table, const QString& keyColumn) {
    return db.select(QString("SELECT * FROM \"%1\" ORDER BY \"%2\"").arg(table, keyColumn));
}

} // namespace tv::test
