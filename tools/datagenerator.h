#pragma once

#include "platform/database.h"
#include "tools/progress.h"
#include "tools/registerrows.h"

#include <QDate>

namespace tv::admin {

struct GenerateRequest {
    qint64 clients = 0;
    qint64 cheques = 0;
    quint32 seed = 1;
    QDate today = QDate::currentDate();
};

struct GenerateSummary {
    qint64 clients = 0;
    qint64 cheques = 0;
    qint64 firstClientCode = 0; // 0 when no client was added
    qint64 lastClientCode = 0;
};

// Fills an existing main database with random clients and cheques for benchmarks and trials. New
// clients take the codes after the highest one; cheques are charged to clients of the table and
// take movement numbers after the last one handed out, which the company record then holds. Banks
// and cities come from their tables when those are filled. Everything is one transaction.
class DataGenerator {
public:
    explicit DataGenerator(Database& db) : db_(db) {}
    GenerateSummary run(const GenerateRequest& request);
    // Hears the rows written, clients then cheques, of all the rows asked for.
    void setProgress(ProgressReport progress) { progress_ = std::move(progress); }

private:
    QList<City> loadCities();
    QList<Bank> loadBanks();
    QList<qint64> loadClientCodes();
    qint64 insertClients(ClientRowMaker& maker, qint64 firstCode, qint64 count);
    void insertCheques(ChequeRowMaker& maker, qint64 firstMovement, qint64 count);
    void rowWritten();

    Database& db_;
    ProgressReport progress_;
    qint64 rowsAsked_ = 0;
    qint64 rowsDone_ = 0;
};

} // namespace tv::admin
