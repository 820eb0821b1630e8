#pragma once

#include "platform/field.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tv {

class Database;

// A statement that is replaced and then opened (a select, whose rows are read at once) or
// executed. Values always travel as bound parameters (`?` placeholders).
class Query {
public:
    explicit Query(Database& db);

    Database& database() const { return db_; }

    void setSql(const QString& sql, const QVariantList& params = {});
    const QString& sql() const { return sql_; }
    void setParams(const QVariantList& params) { params_ = params; }

    void open();
    void close();
    bool isOpen() const { return open_; }
    int execSql(); // runs a statement that returns no rows; gives the rows it changed

    void first();
    void next();
    bool eof() const { return !open_ || row_ >= rows_.size(); }
    int recordCount() const { return int(rows_.size()); }

    bool hasColumn(const QString& name) const { return columns_.contains(name.toLower()); }
    QStringList columnNames() const { return names_; }
    // The value of a column of the current row (null after the last row); an unknown column
    // raises DbError.
    QVariant value(const QString& column) const;
    // Its text: the handler's, or the default text of the declared type.
    QString text(const QString& column) const;

    // Declares how a column reads (dates and Booleans are stored differently on each backend).
    void declareField(const QString& column, FieldType type) { types_.insert(column.toLower(), type); }
    void setTextHandler(const QString& column, Field::TextHandler handler) {
        handlers_.insert(column.toLower(), std::move(handler));
    }

private:
    int columnIndex(const QString& column) const;

    Database& db_;
    QString sql_;
    QVariantList params_;
    bool open_ = false;
    QStringList names_;
    QHash<QString, int> columns_;
    QList<QVariantList> rows_;
    int row_ = 0;
    QHash<QString, FieldType> types_;
    QHash<QString, Field::TextHandler> handlers_;
};

// Raises a counter column of a one-row table by one in a single atomic statement and returns the
// new value, so two workstations never draw the same number.
qint64 drawCounter(Database& db, const QString& table, const QString& column);

} // namespace tv
