#pragma once

#include "bench/rawclient.h"

#include <QString>

namespace tv::bench {

// The PostgreSQL server of a run: the one TARVOLIN_PGHOST, TARVOLIN_PGPORT, TARVOLIN_PGUSER and
// TARVOLIN_PGPASSWORD name, or else a throwaway cluster that scripts/pg.sh keeps under the data
// folder (started again on later runs, so its data sets stay cached) and stops at the end.
class BenchServer {
public:
    explicit BenchServer(const QString& dataRoot);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    const ServerAddress& address() const { return address_; }

private:
    QString clusterDir_; // empty when the server is not ours
    ServerAddress address_;
};

} // namespace tv::bench
