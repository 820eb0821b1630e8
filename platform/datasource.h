#pragma once

#include <QObject>

namespace tv {

class Field;
class Table;

// Binds a table to the controls that show it, and tells listeners of every data change: moving
// to another record, opening, filtering or refreshing the table, and changes of the current
// record's fields. Like the controls, it stays quiet while the table's controls are disabled.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Table& table, QObject* parent = nullptr);
    Table& table() const { return table_; }

signals:
    void dataChange(tv::Field* field); // null field: the record or the whole set changed

private:
    Table& table_;
};

} // namespace tv
