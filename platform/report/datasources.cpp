/*
 * Adapts a Table and a Query to the report's DataSource. A table walk switches the table's
 * data-bound controls off on its first step and back on once: at eof, on an empty table, or when
 * the source is destroyed.
 */
#include "platform/report/datasources.h"

#include "platform/query.h"
#include "platform/table.h"

namespace tv::report {

TableSource::~TableSource() {
    // A walk that stopped before eof still gets its controls back here.
    resume();
}

void TableSource::first() {
    if (!suspended_) {
        table_.disableControls();
        suspended_ = true;
    }
    table_.first();
    if (table_.eof())
        resume();
}

void TableSource::next() {
    table_.next();
    if (table_.eof())
        resume();
}

bool TableSource::eof() const {
    return table_.eof();
}

QString TableSource::text(const QString& field) const {
    return table_.field(field).text();
}

void TableSource::resume() {
    if (suspended_) {
        suspended_ = false;
        table_.enableControls();
    }
}

QString QuerySource::text(const QString& field) const {
    return query_.text(field);
}

} // namespace tv::report
