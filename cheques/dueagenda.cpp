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
    QString key;
    for (const QChar ch : city.normalized(QString::NormalizationForm_D))
        if (ch.category() != QChar::Mark_NonSpacing)
            key += ch;
    return key.simplified().toUpper();
}

QDate mondayOf(const QDate& day) {
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace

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
    return brasil.dayName(day.dayOfWeek(), QLocale::ShortFormat).left(3).toLower() + " " + dateText(day);
}

QString AgendaGroup::titulo() const {
    if (vencidos)
        return QStringLiteral("Vencidos");
    return "Semana de " + dateText(inicio) + " a " + dateText(fim);
}

DueAgenda DueAgenda::read(tv::Database& db, const QDate& today) {
    const QString cidadeLoja = db.selectValue("SELECT cidade FROM sistema ORDER BY rid LIMIT 1").toString();
    std::vector<AgendaCheque> cheques;
    // The index of the open cheques by due date serves it; the engine's own reader reads a long
    // agenda as fast as the engine gives it.
    const auto rows = db.sqlDialect()
                          .rowSource(db, "cheque", "rid", {})
                          ->select("SELECT rid, movimento, nome, banco, documento, cidade, data, vencimento, "
                                   "valor FROM cheque WHERE status = 'A' ORDER BY vencimento, rid",
                                   {});
    cheques.reserve(size_t(rows.size()));
    for (const QVariantList& r : rows) {
        AgendaCheque c;
        c.rid = r.at(0).toLongLong();
        c.movimento = r.at(1);
        c.nome = r.at(2).toString();
        c.banco = r.at(3).toString();
        c.documento = r.at(4).toString();
        c.cidade = r.at(5).toString();
        c.emissao = db.fromStorage(r.at(6), tv::FieldType::Date).toDate();
        c.vencimento = db.fromStorage(r.at(7), tv::FieldType::Date).toDate();
        c.centavos = r.at(8).isNull() ? 0 : centavosabnt(r.at(8).toDouble());
        cheques.push_back(std::move(c));
    }
    return DueAgenda(std::move(cheques), cidadeLoja, today);
}

DueAgenda::DueAgenda(std::vector<AgendaCheque> cheques, const QString& cidadeLoja, const QDate& today)
    : today_(today), cidadeLoja_(cidadeLoja), cheques_(std::move(cheques)) {
    // A shop's cheques come from a few cities: each is written in its key once.
    const QString loja = cityKey(cidadeLoja_);
    QHash<QString, bool> mesmaCidade;
    for (AgendaCheque& c : cheques_) {
        auto city = mesmaCidade.constFind(c.cidade);
        if (city == mesmaCidade.constEnd())
            city = mesmaCidade.insert(c.cidade, cityKey(c.cidade) == loja);
        const bool conhecida = !loja.isEmpty() && !c.cidade.trimmed().isEmpty();
        work(c, conhecida, !conhecida || *city);
    }
    std::stable_sort(cheques_.begin(), cheques_.end(), [](const AgendaCheque& a, const AgendaCheque& b) {
        return a.dia != b.dia ? a.dia < b.dia : a.rid < b.rid;
    });
    group();
}

bool DueAgenda::sameCity(const QString& a, const QString& b) {
    return cityKey(a) == cityKey(b);
}

QDate DueAgenda::lastPresentationDay(const QDate& emissao, bool mesmaPraca) {
    return emissao.isValid() ? emissao.addDays(mesmaPraca ? kDiasMesmaPraca : kDiasOutraPraca) : QDate();
}

QDate DueAgenda::prescriptionDay(const QDate& ultimaApresentacao) {
    return ultimaApresentacao.isValid() ? ultimaApresentacao.addMonths(kMesesPrescricao) : QDate();
}

// A cheque without a due date is payable on sight: it is due on its issue date.
void DueAgenda::work(AgendaCheque& c, bool pracaConhecida, bool mesmaPraca) const {
    c.dia = c.vencimento.isValid() ? c.vencimento : c.emissao.isValid() ? c.emissao : today_;
    c.pracaConhecida = pracaConhecida;
    c.mesmaPraca = mesmaPraca;
    c.ultimaApresentacao = lastPresentationDay(c.emissao, c.mesmaPraca);
    c.prescricao = prescriptionDay(c.ultimaApresentacao);
    c.marca = AgendaMark::None;
    if (c.ultimaApresentacao.isValid()) {
        if (c.prescricao < today_)
            c.marca = AgendaMark::Prescribed;
        else if (c.ultimaApresentacao < today_)
            c.marca = AgendaMark::DeadlinePassed;
        else if (c.ultimaApresentacao <= today_.addDays(kDiasDePrazo))
            c.marca = AgendaMark::DeadlineNear;
    }
    if (c.marca == AgendaMark::None && c.dia <= today_.addDays(kDiasParaDepositar))
        c.marca = AgendaMark::Deposit;
}

void DueAgenda::group() {
    groups_.clear();
    centavos_ = 0;
    for (int i = 0; i < int(cheques_.size()); ++i) {
        const AgendaCheque& c = cheques_[size_t(i)];
        const bool vencido = c.dia < today_;
        const QDate inicio = vencido ? c.dia : mondayOf(c.dia);
        if (groups_.isEmpty() || groups_.last().vencidos != vencido ||
            (!vencido && groups_.last().inicio != inicio)) {
            AgendaGroup g;
            g.vencidos = vencido;
            g.inicio = inicio;
            g.fim = vencido ? c.dia : inicio.addDays(6);
            groups_.append(g);
        }
        AgendaGroup& g = groups_.last();
        if (vencido)
            g.fim = c.dia;
        if (g.dias.isEmpty() || g.dias.last().dia != c.dia)
            g.dias.append(AgendaDay{c.dia, i, 0, 0, 0});
        AgendaDay& d = g.dias.last();
        const int marcado = c.marca == AgendaMark::None ? 0 : 1;
        ++d.count;
        d.centavos += c.centavos;
        d.marcados += marcado;
        ++g.count;
        g.centavos += c.centavos;
        g.marcados += marcado;
        centavos_ += c.centavos;
    }
}

QList<AgendaBar> DueAgenda::bars() const {
    QList<AgendaBar> bars;
    AgendaBar vencidos;
    vencidos.rotulo = QStringLiteral("Vencidos");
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
        for (const AgendaGroup& g : groups_)
            if (!g.vencidos && g.inicio == b.inicio) {
                b.count = g.count;
                b.centavos = g.centavos;
            }
        bars << b;
    }
    return bars;
}
