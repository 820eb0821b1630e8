#include "platform/datasource.h"

#include "platform/table.h"

namespace tv {

// Forwards the table's reset and current-record signals as dataChange(nullptr) and its field
// changes as dataChange(field), so listeners only need to connect to one signal.
DataSource::DataSource(Table& table, QObject* parent) : QObject(parent), table_(table) {
    connect(&table_, &Table::reset, this, [this] { emit dataChange(nullptr); });
    connect(&table_, &Table::currentChanged, this, [this] { emit dataChange(nullptr); });
    connect(&table_, &Table::fieldChanged, this, [this](Field* f) { emit dataChange(f); });
}

} // namespace tv
