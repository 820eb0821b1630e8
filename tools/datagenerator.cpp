/*
 * Fills the client and cheque tables with generated rows inside one transaction. run checks the
 * counts, then picks the first client code after the highest one present. It picks the first
 * movement number after the highest one in the company record or on any cheque, and writes each
 * table through a bulk inserter. IndexesSuspended drops a table's indexes before a large fill and
 * rebuilds them after the flush. rowWritten reports progress across both tables against one total.
 */
#include "tools/datagenerator.h"

#include "platform/dberror.h"
#include "platform/sqldialect.h"
#include "platform/transaction.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "tools/bulkinserter.h"

#include <QSqlQuery>

namespace tv::admin {

namespace {

// Filling a table grows its indexes one random key at a time; building them afterwards from the
// whole column is several times faster. Worth it when the rows to add outnumber those already
// there. Inside the caller's transaction, so a failure brings the indexes back with the rollback.
class IndexesSuspended {
public:
    // Counts the rows already present. For example, an empty table getting 500 rows drops its
    // indexes, but a table of 10,000 rows getting 500 keeps them. A table without indexes is never
    // touched.
    IndexesSuspended(Database& db, const schema::TableDef& table, qint64 rowsToAdd) : db_(db), table_(table) {
        const qint64 present =
            db.selectValue(QString("SELECT COUNT(*) FROM \"%1\"").arg(table.name)).toLongLong();
        active_ = rowsToAdd > present && (!table.indexes.isEmpty() || !table.uniqueIndexes.isEmpty());
        if (!active_)
            return;
        for (const schema::IndexDef& index : table.indexes)
            db.exec(QString("DROP INDEX \"%1\"").arg(schema::sqlIndexName(table, index)));
        for (const schema::UniqueIndexDef& index : table.uniqueIndexes)
            db.exec(QString("DROP INDEX \"%1\"").arg(schema::sqlIndexName(table, index)));
    }

    void restore() {
        if (!active_)
            return;
        // Rebuilds both the plain and the unique indexes dropped above from the table's own
        // definition, so they come back exactly as the schema declares them.
        const QStringList statements = schema::createStatements(table_, db_.sqlDialect());
        for (qsizetype i = 1; i < statements.size(); ++i) // the first creates the table
            db_.exec(statements.at(i));
        // Cleared so that a second call does nothing.
        active_ = false;
    }

private:
    Database& db_;
    const schema::TableDef& table_;
    bool active_ = false;
};

} // namespace

GenerateSummary DataGenerator::run(const GenerateRequest& request) {
    if (request.clients < 0 || request.cheques < 0)
        throw DbError("the numbers of clients and cheques cannot be negative");
    db_.sqlDialect().prepareBulkLoad(db_);
    RandomPeople people(request.seed);
    QList<City> cities = loadCities();
    if (!cities.isEmpty())
        cities.swapItemsAt(0, people.below(int(cities.size()))); // the shop's own town comes first
    GenerateSummary summary;
    // The total the progress report counts against, for both phases together. With 3,000 clients
    // and 2,000 cheques it hears 1,000 through 5,000 of 5,000.
    rowsAsked_ = request.clients + request.cheques;
    rowsDone_ = 0;
    Transaction t(db_);
    if (request.clients > 0) {
        // COALESCE starts an empty table at code 1. If the highest code is 250 and 100 clients are
        // asked for, the codes run 251 to 350.
        const qint64 first = db_.selectValue("SELECT COALESCE(MAX(codigo), 0) + 1 FROM cliente").toLongLong();
        ClientRowMaker clients(people, cities, request.today);
        summary.clients = insertClients(clients, first, request.clients);
        summary.firstClientCode = first;
        summary.lastClientCode = first + request.clients - 1;
    }
    if (request.cheques > 0) {
        // The larger of the counter and the highest number already on a cheque, so neither is
        // repeated. For example, counter 40, highest cheque 55 and 10 cheques give 56 to 65, and
        // the counter becomes 65.
        const qint64 lastMovement =
            std::max(db_.selectValue("SELECT COALESCE(MAX(movimento), 0) FROM sistema").toLongLong(),
                     db_.selectValue("SELECT COALESCE(MAX(movimento), 0) FROM cheque").toLongLong());
        ChequeRowMaker cheques(people, cities, loadBanks(), request.today);
        // Loaded after the clients are inserted and in the same transaction, so the new clients
        // can be charged cheques too.
        cheques.setClientCodes(loadClientCodes());
        insertCheques(cheques, lastMovement + 1, request.cheques);
        db_.exec("UPDATE sistema SET movimento = ?", {lastMovement + request.cheques});
        summary.cheques = request.cheques;
    }
    // Clients, cheques, the counter and any rebuilt indexes become visible together.
    t.commit();
    return summary;
}

QList<City> DataGenerator::loadCities() {
    QList<City> cities;
    for (const QVariantList& row : db_.select("SELECT id, uf, cidade FROM cidades ORDER BY id"))
        cities.append({row.at(0).toString(), row.at(1).toString(), row.at(2).toString()});
    return cities;
}

QList<Bank> DataGenerator::loadBanks() {
    QList<Bank> banks;
    for (const QVariantList& row : db_.select("SELECT codigo, banco FROM banco ORDER BY codigo"))
        banks.append({row.at(0).toInt(), row.at(1).toString()});
    return banks;
}

QList<qint64> DataGenerator::loadClientCodes() {
    QList<qint64> codes;
    QSqlQuery q(db_.connection());
    // Forward only, since the list holds every client code and need not be scrolled back.
    q.setForwardOnly(true);
    if (!q.exec("SELECT codigo FROM cliente ORDER BY codigo"))
        throw DbError("cannot read the client codes");
    while (q.next())
        codes.append(q.value(0).toLongLong());
    return codes;
}

qint64 DataGenerator::insertClients(ClientRowMaker& maker, qint64 firstCode, qint64 count) {
    const schema::TableDef& table = schema::table("cliente");
    // Built before the inserter, and restored only after flush, so each index is built once over
    // all the new rows.
    IndexesSuspended indexes(db_, table, count);
    BulkInserter inserter(db_, table, ClientRow::columns());
    for (qint64 i = 0; i < count; ++i) {
        inserter.add(maker.make(firstCode + i).values());
        rowWritten();
    }
    inserter.flush();
    indexes.restore();
    // Codes were given explicitly; the codes the database draws must continue after them.
    db_.sqlDialect().continueKeysAfterGiven(db_, "cliente", "codigo");
    // The inserter's own count, not the number asked for.
    return inserter.rowsWritten();
}

void DataGenerator::insertCheques(ChequeRowMaker& maker, qint64 firstMovement, qint64 count) {
    const schema::TableDef& table = schema::table("cheque");
    IndexesSuspended indexes(db_, table, count);
    BulkInserter inserter(db_, table, ChequeRow::columns());
    for (qint64 i = 0; i < count; ++i) {
        // The movement number is passed as a double.
        inserter.add(maker.make(double(firstMovement + i)).values());
        rowWritten();
    }
    inserter.flush();
    indexes.restore();
}

void DataGenerator::rowWritten() {
    constexpr qint64 reportEvery = 1000;
    // Reports only on each thousandth row: 2,500 rows are heard at 1,000 and 2,000.
    if (++rowsDone_ % reportEvery == 0 && progress_)
        progress_(rowsDone_, rowsAsked_);
}

} // namespace tv::admin
