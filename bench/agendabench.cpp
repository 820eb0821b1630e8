#include "bench/agendabench.h"

#include "cheques/dueagenda.h"
#include "cheques/uagenda.h"
#include "schema/upgrade.h"

#include <QDate>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tv::bench {

namespace {

const char* const kAgendaSql =
    "SELECT rid, movimento, nome, banco, documento, cidade, data, vencimento, valor "
    "FROM cheque WHERE status = 'A' ORDER BY vencimento, rid";

// A cheque as the baseline keeps it: its texts and its dates as days.
struct RawCheque {
    std::int64_t rid;
    double movimento;
    std::string nome, banco, documento, cidade;
    std::int64_t emissao, vencimento;
    std::int64_t centavos;
};

std::string textOf(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(s, column))) : std::string();
}

// "yyyy-mm-dd" as a day number (Julian day), or -1.
std::int64_t dayOf(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return -1;
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const QDate d(std::atoi(t), std::atoi(t + 5), std::atoi(t + 8));
    return d.isValid() ? d.toJulianDay() : -1;
}

} // namespace

AgendaBench::AgendaBench(BenchConnections& connections, const BenchOptions& options)
    : connections_(connections), options_(options) {
    // A data set generated before the agenda gets its index.
    schema::upgradeSchema(connections_.db());
}

QList<Comparison> AgendaBench::run() {
    QList<Comparison> results;
    Comparison read = compare(
        "agenda: read the open cheques by due date, group by day and week with counts and totals", 1.5,
        options_.runs, [this] { return oursRead(); }, [this] { return baseline(); });
    requireEqual(oursCount_, baselineCount_, "open cheques of the agenda");
    requireEqual(oursCents_, baselineCents_, "cents of the agenda");
    requireEqual(oursDays_, baselineDays_, "days of the agenda");
    results << read;
    Comparison window = compare(
        "agenda window opened (read, grouped, tree and chart made); target: 300 ms at 1M", 0, options_.runs,
        [this] { return oursWindow(); }, [this] { return baseline(); });
    window.maxRatio = 300.0 / window.baselineMedian();
    results << window;
    return results;
}

double AgendaBench::oursRead() {
    Stopwatch watch;
    watch.start();
    const DueAgenda agenda = DueAgenda::read(connections_.db(), QDate::currentDate());
    const double ms = watch.stop();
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

// The same rows through SQLite's C interface, kept and grouped by day and by week (counts and
// cents), the overdue ones apart.
double AgendaBench::baseline() {
    Stopwatch watch;
    watch.start();
    RawStatement statement(connections_.raw(), kAgendaSql);
    sqlite3_stmt* s = statement.get();
    std::vector<RawCheque> cheques;
    while (statement.step()) {
        RawCheque c;
        c.rid = sqlite3_column_int64(s, 0);
        c.movimento = sqlite3_column_double(s, 1);
        c.nome = textOf(s, 2);
        c.banco = textOf(s, 3);
        c.documento = textOf(s, 4);
        c.cidade = textOf(s, 5);
        c.emissao = dayOf(s, 6);
        c.vencimento = dayOf(s, 7);
        c.centavos = std::llround(sqlite3_column_double(s, 8) * 100.0);
        cheques.push_back(std::move(c));
    }
    const std::int64_t today = QDate::currentDate().toJulianDay();
    struct Total {
        int count = 0;
        std::int64_t cents = 0;
    };
    std::map<std::int64_t, Total> days, weeks;
    Total overdue;
    baselineCents_ = 0;
    for (const RawCheque& c : cheques) {
        const std::int64_t day = c.vencimento >= 0 ? c.vencimento : c.emissao >= 0 ? c.emissao : today;
        Total& d = days[day];
        ++d.count;
        d.cents += c.centavos;
        Total& w = day < today ? overdue : weeks[day - (day % 7)];
        ++w.count;
        w.cents += c.centavos;
        baselineCents_ += c.centavos;
    }
    const double ms = watch.stop();
    baselineCount_ = qint64(cheques.size());
    baselineDays_ = int(days.size());
    return ms;
}

} // namespace tv::bench
