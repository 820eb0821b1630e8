/*
 * Builds the due agenda of the cheques with status 'A': an overdue group, then weeks from Monday
 * to Sunday. Each day carries a count, cents, how many cheques have no due date and how many are
 * marked. read() lets the database sum the days through DaySums and loads each day's cheques
 * later, through cheques() and readDay(). The constructor instead works a given list of cheques in
 * memory. Deadlines compares a cheque's city key with the shop's to pick its term, then derives
 * the last presentation day, the prescription day and the mark. group() gathers the days into
 * groups, and bars() lays them out as a fixed run of weekly bars from the current Monday.
 */
#include "cheques/dueagenda.h"

#include "platform/database.h"
#include "platform/fieldtype.h"
#include "platform/rowsource.h"
#include "platform/sqldialect.h"
#include "util/ufuncoes.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace {

QString dateText(const QDate& d) {
    return d.toString("dd/MM/yyyy");
}

// Upper case, without accents and with single spaces: "São  Paulo " and "SAO PAULO" are one city.
QString cityKey(const QString& city) {
    // Decomposing to NFD splits each accented letter into its base letter and a non-spacing mark,
    // and the mark is then dropped.
    QString key;
    for (const QChar ch : city.normalized(QString::NormalizationForm_D))
        if (ch.category() != QChar::Mark_NonSpacing)
            key += ch;
    return key.simplified().toUpper();
}

QDate mondayOf(const QDate& day) {
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). A Wednesday goes back two days, and a Sunday
    // goes back six to the Monday before it.
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace

// None gives an empty text, so an unmarked cheque shows no word.
QString agendaMarkText(AgendaMark mark) {
    switch (mark) {
    case AgendaMark::Deposit:
        return QStringLiteral("DEPOSITAR");
    case AgendaMark::DeadlineNear:
        return QStringLiteral("PRAZO PERTO");
    case AgendaMark::DeadlinePassed:
        return QStringLiteral("FORA DO PRAZO");
    case AgendaMark::Prescribed:
        return QStringLiteral("PRESCRITO");
    case AgendaMark::None:
        break;
    }
    return QString();
}

QString agendaDayText(const QDate& day) {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The locale's short day name is cut to three letters and lowercased, giving the pattern "seg
    // dd/MM/yyyy".
    return brasil.dayName(day.dayOfWeek(), QLocale::ShortFormat).left(3).toLower() + " " + dateText(day);
}

QString AgendaGroup::titulo() const {
    // The overdue group shows no range, while each week shows its Monday and Sunday.
    if (vencidos)
        return QStringLiteral("Vencidos");
    return "Semana de " + dateText(inicio) + " a " + dateText(fim);
}

// A cheque's deadlines and mark as of a day, for a shop's city. A shop's cheques come from a few
// cities: each is written in its key once.
class DueAgenda::Deadlines {
public:
    // The shop's city is keyed once, here, and only the cheques' cities are keyed later.
    Deadlines(const QString& cidadeLoja, const QDate& today) : loja_(cityKey(cidadeLoja)), today_(today) {}

    // With no shop city, known() is false for every cheque, so each one takes the short term.
    bool shopKnown() const { return !loja_.isEmpty(); }
    // Whether the cheque's city is known, as the shop's is.
    bool known(const QString& cidade) const { return shopKnown() && !cidade.trimmed().isEmpty(); }

    // Whether a cheque of the city has the shorter term: payable in the shop's city, or either
    // city not known.
    bool shortTerm(const QString& cidade) {
        if (!known(cidade))
            return true;
        // The cache is keyed by the city text as stored, so each distinct spelling is keyed and
        // compared only once.
        auto city = mesmaCidade_.constFind(cidade);
        if (city == mesmaCidade_.constEnd())
            city = mesmaCidade_.insert(cidade, cityKey(cidade) == loja_);
        return *city;
    }

    // A cheque without a due date is payable on sight: it is due on its issue date.
    void work(AgendaCheque& c) {
        // The day the agenda files a cheque under is its due date, else its issue date, else
        // today.
        c.dia = c.vencimento.isValid() ? c.vencimento : c.emissao.isValid() ? c.emissao : today_;
        c.pracaConhecida = known(c.cidade);
        c.mesmaPraca = shortTerm(c.cidade);
        // A cheque with no issue date has no last presentation day and no prescription day, so
        // only the Deposit mark can reach it.
        c.ultimaApresentacao = lastPresentationDay(c.emissao, c.mesmaPraca);
        c.prescricao = prescriptionDay(c.ultimaApresentacao);
        c.marca = AgendaMark::None;
        if (c.ultimaApresentacao.isValid()) {
            // The checks go from worst to mildest. For example, a last presentation day of
            // yesterday with a prescription still ahead gives DeadlinePassed, not DeadlineNear.
            if (c.prescricao < today_)
                c.marca = AgendaMark::Prescribed;
            else if (c.ultimaApresentacao < today_)
                c.marca = AgendaMark::DeadlinePassed;
            else if (c.ultimaApresentacao <= today_.addDays(kDiasDePrazo))
                c.marca = AgendaMark::DeadlineNear;
        }
        // Deposit applies only when no deadline mark was set, so a cheque has exactly one mark.
        if (c.marca == AgendaMark::None && c.dia <= today_.addDays(kDiasParaDepositar))
            c.marca = AgendaMark::Deposit;
    }

private:
    QString loja_;
    QDate today_;
    QHash<QString, bool> mesmaCidade_;
};

// The days of the open cheques as the database adds them up. A cheque is marked when it is due
// within kDiasParaDepositar days (every cheque of those days), or when its last day of presentation
// is within kDiasDePrazo days or past: issued by `prazoOutraPraca` wherever it is payable, or by
// `prazoMesmaPraca` when it has the shorter term, which only its city tells. The cheques issued
// between those two days are therefore added up by city, those due later alone.
class DueAgenda::DaySums {
public:
    // A cheque issued on or before prazoOutraPraca_ reaches its last presentation day within
    // kDiasDePrazo even under the longer term. A cheque issued after it, up to prazoMesmaPraca_,
    // reaches it only under the short term.
    DaySums(tv::Database& db, const QDate& today)
        : db_(db), today_(today), depositar_(today.addDays(kDiasParaDepositar)),
          prazoOutraPraca_(today.addDays(kDiasDePrazo - kDiasOutraPraca)),
          prazoMesmaPraca_(today.addDays(kDiasDePrazo - kDiasMesmaPraca)) {}

    QList<AgendaDay> read(Deadlines& deadlines) {
        // Each row comes back as the day, a flag that is 1 when there is no due date, and the
        // count. Then come the two columns of cents.terms: the cents and the number of rows the
        // engine left unrounded. Last come the cheques issued by prazoOutraPraca_ and those issued
        // in the window up to prazoMesmaPraca_.
        const tv::SqlDialect::CentsTotal cents = db_.sqlDialect().centsTotal("valor");
        const QString sums = "count(*), " + cents.terms +
                             ", sum(CASE WHEN data <= ? THEN 1 ELSE 0 END), "
                             "sum(CASE WHEN data > ? AND data <= ? THEN 1 ELSE 0 END)";
        // By due date through the index of the open cheques; the few without one by issue date.
        const QString sql = "SELECT vencimento, 0, " + sums +
                            " FROM cheque WHERE status = 'A' AND vencimento IS NOT NULL GROUP BY vencimento "
                            "UNION ALL SELECT data, 1, " +
                            sums + " FROM cheque WHERE status = 'A' AND vencimento IS NULL GROUP BY data";
        // Each half of the UNION ALL has the same three marks, so the bounds are bound twice.
        const QVariantList bounds{date(prazoOutraPraca_), date(prazoOutraPraca_), date(prazoMesmaPraca_)};
        bool leftOut = false, byCity = false;
        for (const QVariantList& r : select(sql, bounds + bounds)) {
            // A null day can only come from the second half, for cheques with neither date, and
            // those are filed under today as in work().
            const QDate dia = r.at(0).isNull() ? today_ : fromDate(r.at(0));
            // days_ is a std::map, which keeps the days in date order. It also merges a date that
            // appears in both halves, once as a due date and once as an issue date.
            Sums& d = days_[dia];
            d.day.dia = dia;
            const int count = int(r.at(2).toLongLong());
            d.day.count += count;
            d.day.semVencimento += r.at(1).toInt() == 1 ? count : 0;
            d.day.centavos += qRound64(r.at(3).toDouble());
            leftOut = leftOut || r.at(4).toLongLong() > 0;
            d.marcados += int(r.at(5).toLongLong());
            const int porCidade = int(r.at(6).toLongLong());
            // Days up to depositar_ get every cheque marked at the end anyway, so their city split
            // is not needed.
            if (dia <= depositar_ || porCidade == 0)
                continue;
            if (deadlines.shopKnown())
                byCity = true;
            else
                d.marcados += porCidade; // every cheque has the shorter term
        }
        if (leftOut)
            addLeftOut(cents.leftOut);
        if (byCity)
            markByCity(deadlines);
        QList<AgendaDay> days;
        for (auto& [dia, d] : days_) {
            // Example: a day within depositar_ with 5 cheques shows 5 marked. A later day shows
            // only the deadline counts gathered in `marcados`.
            d.day.marcados = dia <= depositar_ ? d.day.count : d.marcados;
            days << d.day;
        }
        return days;
    }

private:
    struct Sums {
        AgendaDay day;
        int marcados = 0; // when due after the days to deposit
    };

    // The amounts the engine leaves for the program to round, each on its day.
    void addLeftOut(const QString& condition) {
        for (const QVariantList& r :
             select("SELECT vencimento, data, valor FROM cheque WHERE status = 'A' AND " + condition, {})) {
            const QDate vencimento = fromDate(r.at(0)), emissao = fromDate(r.at(1));
            const QDate dia = vencimento.isValid() ? vencimento : emissao.isValid() ? emissao : today_;
            days_[dia].day.centavos += centavosabnt(r.at(2).toDouble());
        }
    }

    // The cheques whose term their city decides, counted by day and city.
    void markByCity(Deadlines& deadlines) {
        const auto rows = select("SELECT vencimento, cidade, count(*) FROM cheque WHERE status = 'A' AND "
                                 "vencimento > ? AND data > ? AND data <= ? GROUP BY vencimento, cidade",
                                 {date(depositar_), date(prazoOutraPraca_), date(prazoMesmaPraca_)});
        for (const QVariantList& r : rows)
            if (deadlines.shortTerm(r.at(1).toString()))
                days_[fromDate(r.at(0))].marcados += int(r.at(2).toLongLong());
    }

    QList<QVariantList> select(const QString& sql, const QVariantList& params) {
        return db_.sqlDialect().rowSource(db_, "cheque", "rid", {})->select(sql, params);
    }
    QVariant date(const QDate& d) const { return db_.toStorage(d, tv::FieldType::Date); }
    QDate fromDate(const QVariant& v) const { return db_.fromStorage(v, tv::FieldType::Date).toDate(); }

    tv::Database& db_;
    QDate today_, depositar_, prazoOutraPraca_, prazoMesmaPraca_;
    std::map<QDate, Sums> days_;
};

namespace {

const QString kChequeColumns = QStringLiteral(
    "SELECT rid, movimento, nome, banco, documento, cidade, data, vencimento, valor FROM cheque ");

} // namespace

DueAgenda DueAgenda::read(tv::Database& db, const QDate& today) {
    DueAgenda agenda;
    agenda.today_ = today;
    // When the first sistema row holds no city, the text is empty, so every cheque takes the short
    // term.
    agenda.cidadeLoja_ = db.selectValue("SELECT cidade FROM sistema ORDER BY rid LIMIT 1").toString();
    // Setting db_ lets cheques() read a day's cheques from the database the first time it is
    // asked.
    agenda.db_ = &db;
    Deadlines deadlines(agenda.cidadeLoja_, today);
    agenda.group(DaySums(db, today).read(deadlines));
    return agenda;
}

DueAgenda::DueAgenda(std::vector<AgendaCheque> cheques, const QString& cidadeLoja, const QDate& today)
    : today_(today), cidadeLoja_(cidadeLoja) {
    Deadlines deadlines(cidadeLoja_, today_);
    for (AgendaCheque& c : cheques)
        deadlines.work(c);
    // Sorting by day and then by rid puts each day's cheques next to each other, so the days are
    // built in one pass.
    std::stable_sort(cheques.begin(), cheques.end(), [](const AgendaCheque& a, const AgendaCheque& b) {
        return a.dia != b.dia ? a.dia < b.dia : a.rid < b.rid;
    });
    QList<AgendaDay> days;
    for (AgendaCheque& c : cheques) {
        if (days.isEmpty() || days.last().dia != c.dia)
            days.append(AgendaDay{c.dia, 0, 0, 0, 0});
        AgendaDay& d = days.last();
        ++d.count;
        d.centavos += c.centavos;
        d.marcados += c.marca == AgendaMark::None ? 0 : 1;
        d.semVencimento += c.vencimento.isValid() ? 0 : 1;
        // The cheque is moved only after its values are added to the day, and it is not touched
        // afterwards.
        lidos_[c.dia].push_back(std::move(c));
    }
    group(days);
}

const std::vector<AgendaCheque>& DueAgenda::cheques(const AgendaDay& day) const {
    // lidos_ caches the cheques by day. A day that is not yet cached is read once when there is a
    // database; without one it caches an empty list.
    auto lido = lidos_.find(day.dia);
    if (lido == lidos_.end())
        lido = lidos_.emplace(day.dia, db_ ? readDay(day) : std::vector<AgendaCheque>()).first;
    return lido->second;
}

// The day's cheques by due date through the index, those without one by issue date; those
// without either are due today.
std::vector<AgendaCheque> DueAgenda::readDay(const AgendaDay& day) const {
    const QVariant dia = db_->toStorage(day.dia, tv::FieldType::Date);
    std::vector<AgendaCheque> cheques;
    // Cheques with a due date are read only when the day holds some, which is true when its count
    // exceeds those without one.
    if (day.count > day.semVencimento)
        cheques = chequesOf(kChequeColumns + "WHERE status = 'A' AND vencimento = ? ORDER BY rid", {dia});
    if (day.semVencimento > 0) {
        // Today's day also takes the cheques with neither date, because read() files a null day
        // under today.
        const QString emissao = day.dia == today_ ? "(data = ? OR data IS NULL)" : "data = ?";
        for (AgendaCheque& c : chequesOf(kChequeColumns + "WHERE status = 'A' AND vencimento IS NULL AND " +
                                             emissao + " ORDER BY rid",
                                         {dia}))
            cheques.push_back(std::move(c));
        // The two queries are each ordered by rid, so the merged list is sorted by rid again.
        std::sort(cheques.begin(), cheques.end(),
                  [](const AgendaCheque& a, const AgendaCheque& b) { return a.rid < b.rid; });
    }
    return cheques;
}

void DueAgenda::readEveryDay() const {
    if (!db_)
        return;
    // Each grouped day gets an entry first, so a day whose cheques are gone since returns empty
    // and is not queried again.
    lidos_.clear();
    for (const AgendaGroup& g : groups_)
        for (const AgendaDay& d : g.dias)
            lidos_[d.dia];
    // work() sets c.dia inside chequesOf, so a cheque without a due date lands on its issue date
    // or on today.
    for (AgendaCheque& c : chequesOf(kChequeColumns + "WHERE status = 'A' ORDER BY vencimento, rid", {}))
        lidos_[c.dia].push_back(std::move(c));
    // The query orders by vencimento, which is not the day for cheques without one, so each day is
    // sorted by rid.
    for (auto& [dia, cheques] : lidos_)
        std::stable_sort(cheques.begin(), cheques.end(),
                         [](const AgendaCheque& a, const AgendaCheque& b) { return a.rid < b.rid; });
}

std::vector<AgendaCheque> DueAgenda::chequesOf(const QString& sql, const QVariantList& params) const {
    // A new Deadlines is made on each call, so its city cache lasts only for one query.
    Deadlines deadlines(cidadeLoja_, today_);
    const auto rows = db_->sqlDialect().rowSource(*db_, "cheque", "rid", {})->select(sql, params);
    std::vector<AgendaCheque> cheques;
    cheques.reserve(size_t(rows.size()));
    for (const QVariantList& r : rows) {
        AgendaCheque c;
        c.rid = r.at(0).toLongLong();
        c.movimento = r.at(1);
        c.nome = r.at(2).toString();
        c.banco = r.at(3).toString();
        c.documento = r.at(4).toString();
        c.cidade = r.at(5).toString();
        c.emissao = db_->fromStorage(r.at(6), tv::FieldType::Date).toDate();
        c.vencimento = db_->fromStorage(r.at(7), tv::FieldType::Date).toDate();
        // A null value counts as zero cents.
        c.centavos = r.at(8).isNull() ? 0 : centavosabnt(r.at(8).toDouble());
        deadlines.work(c);
        cheques.push_back(std::move(c));
    }
    return cheques;
}

bool DueAgenda::sameCity(const QString& a, const QString& b) {
    return cityKey(a) == cityKey(b);
}

QDate DueAgenda::lastPresentationDay(const QDate& emissao, bool mesmaPraca) {
    return emissao.isValid() ? emissao.addDays(mesmaPraca ? kDiasMesmaPraca : kDiasOutraPraca) : QDate();
}

QDate DueAgenda::prescriptionDay(const QDate& ultimaApresentacao) {
    // Qt's addMonths moves a day that the target month lacks to that month's last day; for
    // example, 31 January plus one month lands at the end of February.
    return ultimaApresentacao.isValid() ? ultimaApresentacao.addMonths(kMesesPrescricao) : QDate();
}

// The days in order into the overdue group and the weeks.
void DueAgenda::group(const QList<AgendaDay>& days) {
    groups_.clear();
    count_ = 0;
    centavos_ = 0;
    for (const AgendaDay& d : days) {
        // Only days before today are overdue, so today falls in the first week.
        const bool vencido = d.dia < today_;
        const QDate inicio = vencido ? d.dia : mondayOf(d.dia);
        // The days arrive in date order, so all overdue days form one leading group, and a new
        // week group starts whenever the Monday changes.
        if (groups_.isEmpty() || groups_.last().vencidos != vencido ||
            (!vencido && groups_.last().inicio != inicio)) {
            AgendaGroup g;
            g.vencidos = vencido;
            g.inicio = inicio;
            g.fim = vencido ? d.dia : inicio.addDays(6);
            groups_.append(g);
        }
        AgendaGroup& g = groups_.last();
        // The overdue group's end moves to each later overdue day that is added.
        if (vencido)
            g.fim = d.dia;
        g.dias.append(d);
        g.count += d.count;
        g.centavos += d.centavos;
        g.marcados += d.marcados;
        count_ += d.count;
        centavos_ += d.centavos;
    }
}

QList<AgendaBar> DueAgenda::bars() const {
    QList<AgendaBar> bars;
    AgendaBar vencidos;
    vencidos.rotulo = QStringLiteral("Vencidos");
    // The overdue bar is always added first, so the weekly bars keep their places. It stays at its
    // initial values when no day is overdue.
    if (!groups_.isEmpty() && groups_.first().vencidos) {
        vencidos.inicio = groups_.first().inicio;
        vencidos.fim = groups_.first().fim;
        vencidos.count = groups_.first().count;
        vencidos.centavos = groups_.first().centavos;
    }
    bars << vencidos;
    const QDate primeira = mondayOf(today_);
    for (int w = 0; w < kSemanasNoGrafico; ++w) {
        AgendaBar b;
        b.inicio = primeira.addDays(7 * w);
        b.fim = b.inicio.addDays(6);
        b.rotulo = b.inicio.toString("dd/MM");
        // A week without cheques keeps its initial count and cents. Groups beyond
        // kSemanasNoGrafico weeks do not appear in the bars.
        for (const AgendaGroup& g : groups_)
            if (!g.vencidos && g.inicio == b.inicio) {
                b.count = g.count;
                b.centavos = g.centavos;
            }
        bars << b;
    }
    return bars;
}
