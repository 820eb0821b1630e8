#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace tv {
class Database;
}

// What a cheque of the agenda asks of the shop, most urgent first when several apply.
enum class AgendaMark {
    None,
    Deposit,        // due within the next days, or due already: to be deposited
    DeadlineNear,   // the last day of presentation is within the next days
    DeadlinePassed, // presented after its last day: the endorsers no longer answer for it
    Prescribed,     // six months after the last day of presentation: no action of cheque is left
};

// The mark as the agenda shows it; empty for none.
QString agendaMarkText(AgendaMark mark);

// An open cheque as the agenda lists it.
struct AgendaCheque {
    qint64 rid = 0;
    QVariant movimento;
    QString nome, banco, documento, cidade;
    QDate emissao;
    QDate vencimento; // as stored; null when the cheque has none
    qint64 centavos = 0;

    // Worked out by the agenda.
    QDate dia;                   // the day it is listed on: its due date, else its issue date, else today
    bool pracaConhecida = false; // both the cheque's city and the shop's are known
    bool mesmaPraca = false;
    QDate ultimaApresentacao; // null without an issue date
    QDate prescricao;
    AgendaMark marca = AgendaMark::None;
};

// The cheques due on one day, their count, total and how many of them are marked.
struct AgendaDay {
    QDate dia;
    int count = 0;
    qint64 centavos = 0;
    int marcados = 0;
    // Of them, those without a due date (listed on their issue date): they are read apart.
    int semVencimento = 0;
};

// The overdue cheques, or the cheques due in one week (Monday to Sunday).
struct AgendaGroup {
    bool vencidos = false;
    QDate inicio, fim; // the week's Monday and Sunday; the first and last overdue days
    QList<AgendaDay> dias;
    int count = 0;
    qint64 centavos = 0;
    int marcados = 0;

    QString titulo() const;
};

// One bar of the agenda's chart: the overdue cheques, or one of the coming weeks.
struct AgendaBar {
    QString rotulo;
    QDate inicio, fim;
    int count = 0;
    qint64 centavos = 0;
};

// The open cheques (status "A") by the day they fall due, without a window: grouped by day and by
// week with counts and totals, the overdue ones first, each with its last day of presentation and
// the day it prescribes, and the totals of the coming weeks for the chart.
//
// The last day of presentation is 30 days after the issue date when the cheque is payable in the
// shop's own city, 60 days otherwise (the law of cheques). The cheque's bank branch is not stored:
// its city stands for it, the holder's city (`cidade` of the cheque), where the holder banks as a
// rule. When that city or the shop's (`cidade` of the company record) is not known, the shorter
// term is taken, so that no deadline is shown later than it may be.
//
// Read from the database, the agenda holds the days' counts, totals and marks alone, added up by
// the database from the index of the open cheques by due date; a day's cheques are read the first
// time they are asked for, so that a long agenda opens as fast as a short one.
class DueAgenda {
public:
    static constexpr int kDiasMesmaPraca = 30;
    static constexpr int kDiasOutraPraca = 60;
    static constexpr int kMesesPrescricao = 6;
    static constexpr int kDiasParaDepositar = 3; // due within these days: to be deposited
    static constexpr int kDiasDePrazo = 7;       // the last day of presentation within these days
    static constexpr int kSemanasNoGrafico = 12;

    // The days of the open cheques of the main database and the shop's city, as of `today`. The
    // database is read again for the days' cheques: it outlives the agenda.
    static DueAgenda read(tv::Database& db, const QDate& today);

    // The agenda of cheques already read (their stored fields), in any order.
    DueAgenda(std::vector<AgendaCheque> cheques, const QString& cidadeLoja, const QDate& today);
    DueAgenda() = default;

    const QDate& today() const { return today_; }
    const QString& cidadeLoja() const { return cidadeLoja_; }
    // A day's cheques in the order they were entered, read when first asked for.
    const std::vector<AgendaCheque>& cheques(const AgendaDay& day) const;
    // Every day's cheques read at once, in one statement, for whoever goes through all of them.
    void readEveryDay() const;
    // The overdue cheques first (when there are any), then each week that has cheques, in order.
    const QList<AgendaGroup>& groups() const { return groups_; }
    int count() const { return count_; }
    qint64 centavos() const { return centavos_; }
    // The overdue cheques and each of the next kSemanasNoGrafico weeks, this one first, with or
    // without cheques.
    QList<AgendaBar> bars() const;

    static QDate lastPresentationDay(const QDate& emissao, bool mesmaPraca);
    static QDate prescriptionDay(const QDate& ultimaApresentacao);
    // Cities compared as people write them: case, accents and spaces aside.
    static bool sameCity(const QString& a, const QString& b);

private:
    class Deadlines;
    class DaySums;
    void group(const QList<AgendaDay>& days);
    std::vector<AgendaCheque> readDay(const AgendaDay& day) const;
    std::vector<AgendaCheque> chequesOf(const QString& sql, const QVariantList& params) const;

    QDate today_;
    QString cidadeLoja_;
    tv::Database* db_ = nullptr; // none for cheques given: every day is known
    QList<AgendaGroup> groups_;
    int count_ = 0;
    qint64 centavos_ = 0;
    // The days' cheques read so far.
    mutable std::map<QDate, std::vector<AgendaCheque>> lidos_;
};

// A day as the agenda names it: "ter 15/12/2026".
QString agendaDayText(const QDate& day);
