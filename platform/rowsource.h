#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace tv {

class Database;

// Reads rows for a table cursor. The SQLite form steps statements on the connection's own handle
// (no per-row QVariant boxing), which keeps opening a million-row list as fast as SQLite itself;
// the PostgreSQL form goes through Qt's driver.
class RowSource {
public:
    virtual ~RowSource() = default;

    // Runs a query whose first column is the row key, and optionally a second numeric column
    // passed to `onValue` (used to add up amounts while the keys are read).
    virtual std::vector<qint64> keys(const QString& sql, const QVariantList& params,
                                     const std::function<void(double, bool isNull)>& onValue) = 0;

    // Reads the columns `columns` of the rows with the given keys; `onRow` gets the key and the
    // raw stored values in column order. Keys that no longer exist are not reported.
    virtual void rows(const std::vector<qint64>& keys,
                      const std::function<void(qint64 key, QVariantList&& values)>& onRow) = 0;

    // Runs a query and returns its rows (small results: locates, look-ups).
    virtual QList<QVariantList> select(const QString& sql, const QVariantList& params) = 0;

    static std::unique_ptr<RowSource> create(Database& db, const QString& table, const QString& keyColumn,
                                             const QStringList& columns);
};

} // namespace tv
