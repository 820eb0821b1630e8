#pragma once

#include "platform/database.h"
#include "tools/useraccounts.h"

#include <QDate>
#include <QList>

namespace tv::admin {

// A small, fixed data set to try the program with: a company, three users with different rights,
// about twenty clients (one blocked, one with an alert) and forty cheques around today, with the
// odd cases the program must show well (no value, returned, no client, a client that is gone).
// Some cheques carry the picture of the cheque, for the cheque sheet, and a few stand in each
// situation after the counter, with their history: deposited on one slip, compensated, returned
// (alínea 11, not resolved, on a holder of her own), presented again, handed to the supplier,
// redeemed, written off.
class DemoData {
public:
    DemoData(Database& db, QDate today) : db_(db), today_(today) {}

    struct Summary {
        int clients = 0;
        int cheques = 0;
        int situations = 0; // cheques with a history after the counter
    };
    // Fills a freshly created main database; `dataDir` receives the client documents.
    Summary seed(const QString& dataDir);

    // The shop's logo that the reports print, as "logo.bmp" in the working directory.
    static void writeLogo(const QString& workDir);

    static const QList<UserAccount>& users();
    static constexpr int blockedClient = 4;
    static constexpr int alertClient = 6;

private:
    void insertCompany();
    int insertClients();
    int insertCheques();
    int insertSituations();
    void addChequePictures();
    void writeDocuments(const QString& dataDir);

    Database& db_;
    QDate today_;
};

} // namespace tv::admin
