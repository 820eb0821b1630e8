#pragma once

#include "bench/benchconnections.h"
#include "bench/benchoptions.h"
#include "bench/measurement.h"
#include "bench/rawsqlite.h"
#include "platform/table.h"

#include <QVariant>

namespace tv::bench {

// Appending one cheque and committing it durably while the cheque list is open, as the cheque form
// does. Closes the list and removes the appended cheques afterwards, so the cached data set stays as
// it was generated.
class AppendBench {
public:
    AppendBench(BenchConnections& connections, Table& cheques, const BenchOptions& options);
    Comparison run();

private:
    struct ColumnValue {
        QString column;
        QVariant value;
    };
    static QList<ColumnValue> newCheque(int serial);

    // The baseline's statements, prepared once as a C program would.
    struct BaselineStatements {
        explicit BaselineStatements(RawConnection& raw);
        RawStatement begin;
        RawStatement insert;
        RawStatement commit;
    };
    static QByteArray insertSql();

    double oursAppend(int serial);
    static double baselineAppend(BaselineStatements& statements, int serial);
    void removeAppended(qint64 lastKeyBefore);

    BenchConnections& connections_;
    Table& cheques_;
    const BenchOptions& options_;
};

} // namespace tv::bench
