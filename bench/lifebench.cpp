/*
 * Times three steps of a cheque's later life on the SQLite data set, each against hand-written
 * statements through SQLite's C interface: reading a cheque's history, the returned-cheque look-up
 * of a holder, and a deposit slip of 1,000 cheques. run first seeds the events once, then opens
 * the cheque table and draws the sample of cheques that history and warning share, so addEvents
 * and pick must come before the comparisons. After timing, history and warning check that both
 * sides found the same counts. The slip undoes its writes after every timed run, so each run finds
 * the same open cheques.
 */
#include "bench/lifebench.h"

#include "bench/declaredfields.h"
#include "bench/rawsqlite.h"
#include "cheques/chequelife.h"
#include "cheques/depositslip.h"
#include "cheques/returnedcheques.h"
#include "schema/upgrade.h"

#include <sqlite3.h>

namespace tv::bench {

namespace {

// Size of the deposit slip; slip requires exactly this many open cheques in the data set.
constexpr int kSlip = 1000;

std::string text(const QString& s) {
    return s.toStdString();
}

} // namespace

LifeBench::LifeBench(BenchConnections& connections, const BenchOptions& options)
    : connections_(connections), options_(options), cheques_(connections.db(), "cheque") {
    // A data set generated before the cheque's events have their table.
    schema::upgradeSchema(connections_.db());
    // The fields come from the schema definition, so the register reads the columns in the same
    // order as the baseline's statements.
    declareFields(cheques_);
}

// One deposit per cheque, and one cheque in a hundred back from the bank with alínea 11, written
// once into the data set.
void LifeBench::addEvents() {
    RawConnection& raw = connections_.raw();
    // Any row in ocorrencia means an earlier run already seeded the events; undoSlip deletes only
    // events with lote above 1, so the seeded deposits (lote 1) and the returns (no lote) survive
    // between runs.
    if (raw.selectInt64("SELECT COUNT(*) FROM ocorrencia") > 0)
        return;
    raw.exec("BEGIN IMMEDIATE");
    // A cheque without a movement number gets its rid as one, so every cheque can carry events
    // keyed by movimento.
    raw.exec("UPDATE cheque SET movimento = rid WHERE movimento IS NULL");
    // One deposit event per cheque, batch 1, dated on the cheque's due date.
    raw.exec("INSERT INTO ocorrencia (movimento, data, hora, quem, tipo, lote, situacao) SELECT movimento, "
             "vencimento, '10:00:00', 1, 'D', 1, 'Depositado' FROM cheque");
    // Every hundredth rid, e.g. 100, 200 and 300, also gets a return event with alínea 11.
    raw.exec("INSERT INTO ocorrencia (movimento, data, hora, quem, tipo, alinea, situacao) SELECT movimento, "
             "vencimento, '11:00:00', 1, 'V', 11, 'Devolvido 11' FROM cheque WHERE rid % 100 = 0");
    // Status 'A' with bom = 0 is exactly what the warning's queries count as unresolved, so these
    // cheques are the ones both sides must find.
    raw.exec("UPDATE cheque SET status = 'A', bom = 0 WHERE rid % 100 = 0");
    raw.exec("COMMIT");
}

// Sampling is left to pickCheques with 11 and the sample size; each sampled row gives its rid,
// movement, CPF/CNPJ, RG/IE and client code to a Picked.
std::vector<LifeBench::Picked> LifeBench::pick(int count) {
    std::vector<Picked> picked;
    pickCheques(connections_.raw(), 11, count, "rid, movimento, cnpj, ie, codigo", "",
                [&](sqlite3_stmt* s, int) {
                    picked.push_back({sqlite3_column_int64(s, 0), sqlite3_column_double(s, 1),
                                      columnText(s, 2), columnText(s, 3), sqlite3_column_int64(s, 4)});
                });
    return picked;
}

// Events must exist before the table opens and the sample is drawn; the table closes only after
// all three comparisons.
QList<Comparison> LifeBench::run() {
    addEvents();
    cheques_.open();
    picked_ = pick(options_.lookups);
    QList<Comparison> results;
    results << history() << warning() << slip();
    cheques_.close();
    return results;
}

// The history window's read: the cheque's events in order, through the register on the list's
// current cheque.
Comparison LifeBench::history() {
    // Both sides record each cheque's event count so requireEqual can check that they read the
    // same history.
    std::vector<qint64> oursEvents, baselineEvents;
    const auto ours = [&] {
        oursEvents.clear();
        double ms = 0;
        ChequeLife life(cheques_);
        for (const Picked& p : picked_) {
            // The list is on the cheque, its row read as the grid shows it, before the window opens.
            cheques_.gotoRecordKey(p.rid);
            cheques_.field("movimento").value();
            // Only the history read is timed, not the positioning; the mean per cheque is
            // returned.
            Stopwatch watch;
            watch.start();
            oursEvents.push_back(life.history().size());
            ms += watch.stop();
        }
        return ms / double(picked_.size());
    };
    RawStatement events(
        connections_.raw(),
        "SELECT codigo, data, hora, quem, tipo, alinea, destino, destinocnpj, lote, situacao, obs "
        "FROM ocorrencia WHERE movimento = ? ORDER BY codigo");
    // The baseline times the whole loop: bind the movement, step through every event row, reset
    // the statement for the next cheque.
    const auto baseline = [&] {
        baselineEvents.clear();
        Stopwatch watch;
        watch.start();
        for (const Picked& p : picked_) {
            events.bindDouble(1, p.movimento);
            qint64 n = 0;
            while (events.step())
                ++n;
            events.reset();
            baselineEvents.push_back(n);
        }
        return watch.stop() / double(picked_.size());
    };
    Comparison c = compare("history of one cheque (ms per cheque)", 2.0, options_.runs, ours, baseline);
    requireEqual(oursEvents, baselineEvents, "events of the cheques");
    return c;
}

// The counter's warning: the returned cheques of a holder by CPF/CNPJ and RG/IE and of her
// responsible client.
Comparison LifeBench::warning() {
    std::vector<int> oursFound, baselineFound;
    ReturnedCheques returned(connections_.db());
    const auto ours = [&] {
        oursFound.clear();
        Stopwatch watch;
        watch.start();
        for (const Picked& p : picked_)
            oursFound.push_back(returned.of(p.cnpj, p.ie, p.codigo).count());
        return watch.stop() / double(picked_.size());
    };
    // The baseline queries by CPF/CNPJ, by RG/IE and by client code separately, each joined to the
    // client for her name.
    const char* columns = "SELECT c.rid, c.valor, c.movimento, k.nome FROM cheque c LEFT JOIN cliente k ON "
                          "k.codigo = c.codigo WHERE ";
    // Unresolved means not deposited again (status missing or not 'D') and still marked bad with
    // bom = 0.
    const char* unresolved = " AND (c.status IS NULL OR c.status <> 'D') AND c.bom = 0";
    RawStatement byCnpj(connections_.raw(), (std::string(columns) + "c.cnpj = ?" + unresolved).c_str());
    RawStatement byIe(connections_.raw(), (std::string(columns) + "c.ie = ?" + unresolved).c_str());
    RawStatement byClient(connections_.raw(), (std::string(columns) + "c.codigo = ?" + unresolved).c_str());
    // For each found cheque the latest return event is read, as a warning shows its date and
    // alínea; the baseline steps it to pay its cost without using the values.
    RawStatement returnOf(connections_.raw(),
                          "SELECT data, alinea FROM ocorrencia WHERE movimento = ? AND tipo = "
                          "'V' ORDER BY codigo DESC LIMIT 1");
    const auto baseline = [&] {
        baselineFound.clear();
        Stopwatch watch;
        watch.start();
        for (const Picked& p : picked_) {
            std::vector<qint64> rids;
            const auto run = [&](RawStatement& s) {
                while (s.step()) {
                    const qint64 rid = sqlite3_column_int64(s.get(), 0);
                    returnOf.bindDouble(1, sqlite3_column_double(s.get(), 2));
                    returnOf.step();
                    returnOf.reset();
                    // A cheque found by more than one look-up, e.g. by CNPJ and by client code, is
                    // counted once.
                    if (std::find(rids.begin(), rids.end(), rid) == rids.end())
                        rids.push_back(rid);
                }
                s.reset();
            };
            // An empty CPF/CNPJ or RG/IE is skipped, so such a holder is found only through her
            // client code.
            if (!p.cnpj.isEmpty()) {
                byCnpj.bindText(1, text(p.cnpj));
                run(byCnpj);
            }
            if (!p.ie.isEmpty()) {
                byIe.bindText(1, text(p.ie));
                run(byIe);
            }
            byClient.bindInt64(1, p.codigo);
            run(byClient);
            baselineFound.push_back(int(rids.size()));
        }
        return watch.stop() / double(picked_.size());
    };
    Comparison c = compare("warning look-up of one holder (ms)", 2.0, options_.runs, ours, baseline);
    requireEqual(oursFound, baselineFound, "returned cheques found");
    return c;
}

// A slip of 1,000 open cheques: written, then put back as it was for the next run.
Comparison LifeBench::slip() {
    DepositSlip slips(connections_.db());
    std::vector<qint64> rids;
    QList<SlipCheque> cheques;
    {
        // The slip takes the first 1,000 open cheques by rid: status 'A', not marked bad, and with
        // a movement number for their deposit events.
        RawStatement open(connections_.raw(),
                          "SELECT rid FROM cheque WHERE status = 'A' AND (bom IS NULL OR bom <> "
                          "0) AND movimento IS NOT NULL ORDER BY rid LIMIT ?");
        open.bindInt64(1, kSlip);
        while (open.step())
            rids.push_back(sqlite3_column_int64(open.get(), 0));
    }
    // With fewer open cheques the figure stops instead of timing a smaller slip.
    require(int(rids.size()) == kSlip, "too few open cheques for a slip");
    for (qint64 rid : rids) {
        SlipCheque c;
        c.rid = rid;
        cheques << c;
    }
    const auto ours = [&] {
        Stopwatch watch;
        watch.start();
        slips.deposit(cheques, "BANCO DO BRASIL AG 1 CC 2", 1);
        // The undo runs after the stopwatch stops, so only the deposit is timed and every run
        // deposits the same cheques.
        const double ms = watch.stop();
        undoSlip(rids);
        return ms;
    };
    // All baseline statements, the transaction's BEGIN and COMMIT included, are prepared once
    // outside the timing.
    RawStatement begin(connections_.raw(), "BEGIN IMMEDIATE");
    // The batch is one above the highest lote; with only the seeded deposits (lote 1) present,
    // every run writes batch 2.
    RawStatement lote(connections_.raw(), "SELECT COALESCE(MAX(lote), 0) + 1 FROM ocorrencia");
    // The guard leaves a cheque already at 'D' or marked bad unchanged.
    RawStatement update(connections_.raw(),
                        "UPDATE cheque SET status = 'D' WHERE rid = ? AND (status IS NULL OR "
                        "status <> 'D') AND (bom IS NULL OR bom <> 0)");
    RawStatement movement(connections_.raw(), "SELECT movimento FROM cheque WHERE rid = ?");
    RawStatement insert(
        connections_.raw(),
        "INSERT INTO ocorrencia (movimento, data, hora, quem, tipo, alinea, destino, destinocnpj, "
        "lote, situacao, obs) VALUES (?, ?, ?, 1, 'D', NULL, ?, NULL, ?, 'Depositado', NULL)");
    RawStatement commit(connections_.raw(), "COMMIT");
    const auto baseline = [&] {
        Stopwatch watch;
        watch.start();
        begin.run();
        lote.step();
        const qint64 batch = sqlite3_column_int64(lote.get(), 0);
        lote.reset();
        for (qint64 rid : rids) {
            update.bindInt64(1, rid);
            update.run();
            movement.bindInt64(1, rid);
            movement.step();
            insert.bindDouble(1, sqlite3_column_double(movement.get(), 0));
            movement.reset();
            // The date, time and destination are fixed, so the event rows differ only in movement
            // number.
            insert.bindText(2, "2026-01-01");
            insert.bindText(3, "10:00:00");
            insert.bindText(4, "BANCO DO BRASIL AG 1 CC 2");
            insert.bindInt64(5, batch);
            insert.run();
        }
        commit.run();
        const double ms = watch.stop();
        undoSlip(rids);
        return ms;
    };
    return compare("deposit slip of 1,000 cheques (ms, under 1,000)", 2.0, options_.runs, ours, baseline);
}

// Reopens the slip's cheques to status 'A', which they all had when picked, and deletes every
// event with lote above 1, which covers the slip's batch; everything runs in one transaction.
void LifeBench::undoSlip(const std::vector<qint64>& rids) {
    RawConnection& raw = connections_.raw();
    raw.exec("BEGIN IMMEDIATE");
    RawStatement reopen(raw, "UPDATE cheque SET status = 'A' WHERE rid = ?");
    for (qint64 rid : rids) {
        reopen.bindInt64(1, rid);
        reopen.run();
    }
    raw.exec("DELETE FROM ocorrencia WHERE lote > 1");
    raw.exec("COMMIT");
}

} // namespace tv::bench
