#pragma once

#include "platform/rowreader.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace tv {

// Reads rows for a table cursor and runs a database's statements with values; the engine's dialect
// gives the reader that suits it (enginerowsource.h).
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
    // Runs a query and hands each row to `onRow` as the engine holds it.
    virtual void each(const QString& sql, const QVariantList& params,
                      const std::function<void(const RowReader&)>& onRow) = 0;

    // Runs a statement that changes rows; gives how many it changed.
    virtual int change(const QString& sql, const QVariantList& params) = 0;
};

} // namespace tv
