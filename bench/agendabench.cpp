#include "bench/agendabench.h"

#include "bench/declaredfields.h"
#include "bench/rawsqlite.h"
#include "cheques/chequeregister.h"
#include "cheques/dueagenda.h"
#include "cheques/uagenda.h"
#include "platform/sqlitefunctions.h"
#include "schema/chequeidentity.h"
#include "schema/upgrade.h"

#include <QDate>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace tv::bench {

namespace {

// The look-up is timed over this many cheques a run; its figure is the time of one.
constexpr int kLookups = 200, kLookupsWithoutIndex = 3;

} // namespace

AgendaBench::AgendaBench(BenchConnections& connections, const BenchOptions& options)
    : connections_(connections), options_(options), cheques_(connections.db(), "cheque") {
    // A data set generated before the agenda got its index, or before the cheque's copies were
    // refused.
    schema::upgradeSchema(connections_.db());
    registerSqliteFunctions(connections_.raw().handle());
    declareFields(cheques_);
}

QList<Comparison> AgendaBench::run() {
    QList<Comparison> results;
    Comparison read = compare(
        "agenda: the days of the open cheques with counts, totals and marks, grouped by week", 1.5,
        options_.runs, [this] { return oursRead(); }, [this] { return baseline(); });
    requireEqual(oursCount_, baselineCount_, "open cheques of the agenda");
    requireEqual(oursCents_, baselineCents_, "cents of the agenda");
    requireEqual(oursDays_, baselineDays_, "days of the agenda");
    results << read;
    Comparison window = compare(
        "agenda window opened (days read, grouped, tree and chart made); target: 300 ms at 1M", 0,
        options_.runs, [this] { return oursWindow(); }, [this] { return baseline(); });
    window.maxRatio = 300.0 / window.baselineMedian();
    results << window;

    cheques_.open();
    // A data set that holds copies of a cheque has no unique indexes yet (schema/upgrade.cpp): each
    // look-up reads the whole table, and a few of them tell its time.
    const bool indexed = schema::chequeIdentityIndexed(connections_.db());
    typed_ = newCheques(indexed ? kLookups : kLookupsWithoutIndex);
    Comparison copy = compare(
        QString("duplicate check before a save: the look-up of a stored copy of a new cheque%1; target: 1 ms")
            .arg(indexed ? "" : " (no unique index: the data set holds copies)"),
        0, options_.runs, [this] { return oursCopyLookups(); }, [this] { return baselineCopyLookups(); });
    copy.maxRatio = 1.0 / copy.baselineMedian();
    results << copy;
    cheques_.close();
    return results;
}

// A statement of the platform run again on the raw connection, prepared once; gives its rows'
// values.
QList<QVariantList> AgendaBench::runAgain(const StatementLog::Statement& s) {
    std::unique_ptr<RawStatement>& kept = prepared_[s.sql];
    if (!kept)
        kept = std::make_unique<RawStatement>(connections_.raw(), s.sql.toUtf8().constData());
    RawStatement& statement = *kept;
    statement.reset();
    for (int i = 0; i < s.params.size(); ++i)
        bindStored(statement, i + 1, s.params.at(i));
    QList<QVariantList> rows;
    sqlite3_stmt* st = statement.get();
    while (statement.step()) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_NULL:
                row << QVariant();
                break;
            default:
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         sqlite3_column_bytes(st, c));
            }
        rows << row;
    }
    return rows;
}

double AgendaBench::oursRead() {
    agendaLog_.clear();
    agendaLog_.watch(connections_.db());
    Stopwatch watch;
    watch.start();
    const DueAgenda agenda = DueAgenda::read(connections_.db(), QDate::currentDate());
    const double ms = watch.stop();
    agendaLog_.stop();
    oursCount_ = agenda.count();
    oursCents_ = agenda.centavos();
    oursDays_ = 0;
    for (const AgendaGroup& g : agenda.groups())
        oursDays_ += int(g.dias.size());
    return ms;
}

double AgendaBench::oursWindow() {
    Stopwatch watch;
    watch.start();
    Tfrmagenda window(DueAgenda::read(connections_.db(), QDate::currentDate()));
    window.show();
    const double ms = watch.stop();
    window.hide();
    return ms;
}

// The agenda's statements run again through SQLite's C interface, the days' rows kept and added
// up by day and by week (counts and cents), the overdue ones apart.
double AgendaBench::baseline() {
    Stopwatch watch;
    watch.start();
    const qint64 today = QDate::currentDate().toJulianDay();
    struct Total {
        qint64 count = 0;
        qint64 cents = 0;
    };
    std::map<qint64, Total> days, weeks;
    Total overdue;
    for (const StatementLog::Statement& s : agendaLog_.statements()) {
        const QList<QVariantList> rows = runAgain(s);
        if (!s.sql.contains("GROUP BY vencimento UNION ALL"))
            continue;
        for (const QVariantList& r : rows) {
            const QDate date =
                r.at(0).isNull() ? QDate::currentDate() : QDate::fromString(r.at(0).toString(), Qt::ISODate);
            const qint64 day = date.toJulianDay();
            Total& d = days[day];
            d.count += r.at(2).toLongLong();
            d.cents += r.at(3).toLongLong();
            Total& w = day < today ? overdue : weeks[day - (day % 7)];
            w.count += r.at(2).toLongLong();
            w.cents += r.at(3).toLongLong();
        }
    }
    const double ms = watch.stop();
    baselineCount_ = 0;
    baselineCents_ = 0;
    for (const auto& [day, total] : days) {
        baselineCount_ += total.count;
        baselineCents_ += total.cents;
    }
    baselineDays_ = int(days.size());
    return ms;
}

// New cheques as the form gives them: the bank data of stored cheques with a number the account
// never gave, and a CMC-7 line of none.
std::vector<ChequeFields> AgendaBench::newCheques(int count) {
    std::vector<ChequeFields> typed;
    pickCheques(connections_.raw(), 16, count, "banco, agencia, conta", "conta <> ''",
                [&](sqlite3_stmt* s, int taken) {
                    ChequeFields f;
                    f.banco = columnText(s, 0);
                    f.agencia = columnText(s, 1);
                    f.conta = columnText(s, 2);
                    f.documento = QString::number(1000000 + taken); // the generator's stop at 999999
                    f.cmc7 = QString("9%1").arg(taken, 29, 10, QChar('0'));
                    typed.push_back(f);
                });
    return typed;
}

double AgendaBench::oursCopyLookups() {
    ChequeRegister cheques(cheques_);
    copyLog_.clear();
    copyLog_.watch(connections_.db());
    Stopwatch watch;
    watch.start();
    for (const ChequeFields& f : typed_)
        cheques.refuseCopy(f); // none is stored: nothing is refused
    const double ms = watch.stop();
    copyLog_.stop();
    require(size_t(copyLog_.statements().size()) >= typed_.size(), "the look-ups ran their statements");
    return ms / double(typed_.size());
}

double AgendaBench::baselineCopyLookups() {
    Stopwatch watch;
    watch.start();
    qint64 found = 0;
    for (const StatementLog::Statement& s : copyLog_.statements())
        found += runAgain(s).size();
    const double ms = watch.stop();
    require(found == 0, "no stored copy of the new cheques");
    return ms / double(typed_.size());
}

} // namespace tv::bench
