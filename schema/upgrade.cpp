#include "schema/upgrade.h"

#include "platform/dberror.h"
#include "platform/sqldialect.h"
#include "platform/transaction.h"
#include "schema/ddl.h"
#include "schema/tables.h"

namespace tv::schema {

namespace {

const QString kVersionTable = QStringLiteral("esquema");
// Held by every upgrading connection until its step commits; the version table may not exist yet,
// so there is no row to lock.
constexpr qint64 kUpgradeLock = 0x54765363686d6131; // "TvSchma1"

QStringList widerTexts(const SqlDialect& dialect, const char* table,
                       const QList<QPair<const char*, int>>& widths) {
    QList<FieldDef> columns;
    for (const auto& [name, size] : widths)
        columns.append({name, FieldType::String, size});
    return textWidthStatements(table, columns, dialect);
}

// The tables of the cheque's life after the counter, and the index that finds a client's cheques.
QStringList chequeLifeTables(const SqlDialect& dialect) {
    QStringList statements = createStatements(table("ocorrencia"), dialect);
    statements << createStatements(table("alinea"), dialect);
    const TableDef& cheque = table("cheque");
    statements << createIndexStatement(cheque, *cheque.index("codigo"), dialect);
    return statements;
}

// The indexes that carry columns besides their order, made again as the table declares them.
QStringList coveringIndexes(const SqlDialect& dialect, const char* tableName) {
    const TableDef& t = table(tableName);
    QStringList statements;
    for (const IndexDef& index : t.indexes)
        if (!index.covering.isEmpty())
            statements << remakeIndexStatements(t, index, dialect);
    return statements;
}

bool hasVersionTable(Database& db) {
    return !db.tableColumns(kVersionTable).isEmpty();
}

// Inside the step's transaction: the lock, then the version as it stands under the lock.
int lockedVersion(Database& db) {
    db.sqlDialect().lockUntilCommit(db, kUpgradeLock);
    return schemaVersion(db);
}

void writeVersion(Database& db, int version) {
    if (!hasVersionTable(db))
        for (const QString& statement : createStatements(table(kVersionTable), db.sqlDialect()))
            db.exec(statement);
    if (db.exec("UPDATE esquema SET versao = ?", {version}) == 0)
        db.exec("INSERT INTO esquema (versao) VALUES (?)", {version});
}

// The step to the next version: the steps go up one version at a time, so that a missing step
// stops the upgrade instead of being skipped.
const SchemaStep& stepAfter(int version) {
    for (const SchemaStep& s : schemaSteps())
        if (s.version == version + 1)
            return s;
    throw DbError(QString("Não há passo de atualização do banco de dados depois da versão %1").arg(version));
}

// Runs the steps after the version found under the lock, all in one transaction, so that the
// workstation that takes the lock first brings the database to the newest version and the others
// find nothing left to do; gives the versions before and after.
QPair<int, int> runPendingSteps(Database& db) {
    int found = 0;
    int reached = 0;
    const SchemaStep* step = nullptr;
    try {
        Transaction t(db);
        found = lockedVersion(db);
        reached = found;
        while (reached < newestSchemaVersion()) {
            step = &stepAfter(reached);
            for (const QString& statement : step->statements(db.sqlDialect()))
                db.exec(statement);
            if (step->afterStatements)
                step->afterStatements(db);
            writeVersion(db, step->version);
            reached = step->version;
        }
        t.commit();
    } catch (const DbError& e) {
        // Rolled back already: the transaction ended with the try block.
        if (!step)
            throw DbError("Não foi possível atualizar o banco de dados: " + e.text());
        throw DbError(QString("Não foi possível atualizar o banco de dados da versão %1 para a %2 (%3): %4")
                          .arg(reached)
                          .arg(step->version)
                          .arg(step->change, e.text()));
    }
    return {found, reached};
}

QList<QList<StoredCheque>> makeUnlessDuplicated(Database& db) {
    QList<QList<StoredCheque>> duplicates = duplicateCheques(db);
    if (!duplicates.isEmpty())
        return duplicates;
    const TableDef& cheque = table("cheque");
    for (const UniqueIndexDef& index : cheque.uniqueIndexes)
        if (!db.hasIndex(sqlIndexName(cheque, index)))
            db.exec(createUniqueIndexStatement(cheque, index));
    return {};
}

void makeDeclaredWordIndexes(Database& db) {
    for (const TableDef& t : mainTables())
        // A database without the table is told so by the first that opens it.
        if (!t.wordColumns.isEmpty() && !db.tableColumns(t.name).isEmpty())
            db.sqlDialect().schema().makeWordIndex(db, t.name, t.keyColumn, t.wordColumns);
}

} // namespace

void makeWordIndexes(Database& db) {
    if (db.inTransaction()) {
        makeDeclaredWordIndexes(db);
        return;
    }
    Transaction transaction(db);
    makeDeclaredWordIndexes(db);
    transaction.commit();
}

QList<QList<StoredCheque>> indexChequeIdentity(Database& db) {
    // A database without its cheque table is told so by the first that opens it.
    if (chequeIdentityIndexed(db) || db.tableColumns("cheque").isEmpty())
        return {};
    if (db.inTransaction())
        return makeUnlessDuplicated(db);
    Transaction transaction(db);
    QList<QList<StoredCheque>> duplicates = makeUnlessDuplicated(db);
    transaction.commit();
    return duplicates;
}

const QList<SchemaStep>& schemaSteps() {
    static const QList<SchemaStep> steps{
        // Mobile numbers with their area code, agencies with their check digit ("1234-5"), and the
        // description as long as the cheque form's box.
        {2, "cheque: fone com 40, agencia com 10 e descricao com 65 caracteres",
         [](const SqlDialect& d) {
             return widerTexts(d, "cheque", {{"fone", 40}, {"agencia", 10}, {"descricao", 65}});
         }},
        // The events of a cheque after the counter (deposits, returns, hand-overs), the Central
        // Bank's return reasons, and the responsible client's cheques found by an index.
        {3, "ocorrência e alínea, e o índice de cheque por código", chequeLifeTables},
        // The open cheques by due date for the agenda, and the unique indexes that refuse a second
        // copy of a cheque. A database that holds copies already keeps every row and gets the
        // unique indexes once they are resolved (indexChequeIdentity, run at every start and by the
        // admin tool, which lists them).
        {4, "índice da agenda e índices únicos do cheque",
         [](const SqlDialect& d) {
             const TableDef& cheque = table("cheque");
             return QStringList{createIndexStatement(cheque, *cheque.index("agenda"), d)};
         },
         [](Database& db) {
             indexChequeIdentity(db);
         }},
        // The list's order indexes hold what its default filter, the holder's name and its total
        // read, so that listing, filtering and adding up read the index alone.
        {5, "cheque: índices das ordens da lista com as datas, o titular e o valor",
         [](const SqlDialect& d) {
             return coveringIndexes(d, "cheque");
         }},
        // The client search finds the clients by an index of the words of its seven fields, which
        // the database keeps in step with the table, instead of reading every client.
        {6, "cliente: índice das palavras da pesquisa de clientes",
         [](const SqlDialect&) { return QStringList{}; },
         [](Database& db) {
             makeWordIndexes(db);
         }},
        // The agenda opens on the days' counts and totals: its index carries the amount, the issue
        // date and the city, so that adding them up by due date reads the index alone.
        {7, "cheque: índice da agenda com o valor, a emissão e a cidade",
         [](const SqlDialect& d) {
             const TableDef& cheque = table("cheque");
             return remakeIndexStatements(cheque, *cheque.index("agenda"), d);
         }},
    };
    return steps;
}

int newestSchemaVersion() {
    return schemaSteps().isEmpty() ? 1 : schemaSteps().last().version;
}

int schemaVersion(Database& db) {
    if (!hasVersionTable(db))
        return 1;
    const QVariant v = db.selectValue("SELECT max(versao) FROM esquema");
    return v.isNull() ? 1 : v.toInt();
}

SchemaUpgrade upgradeSchema(Database& db) {
    int version = schemaVersion(db);
    SchemaUpgrade upgrade{version, version};
    bool upgraded = false;
    if (version < newestSchemaVersion()) {
        const auto [before, after] = runPendingSteps(db);
        if (after > before) {
            upgrade.from = before;
            upgraded = true;
        }
        version = after;
    }
    if (!upgraded)
        upgrade.from = version;
    upgrade.to = version;
    return upgrade;
}

void recordNewestSchemaVersion(Database& db) {
    writeVersion(db, newestSchemaVersion());
}

} // namespace tv::schema
