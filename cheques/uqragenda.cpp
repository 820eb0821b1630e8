/*
 * Builds the printed due-date agenda from a DueAgenda. The title band holds the company header, a
 * chart picture and the column headings; the detail band is fed by Linhas; the summary shows the
 * count and the open total. Linhas flattens the agenda's groups, days and cheques into one
 * sequence when it is built, and the report walks it with first, next and eof, asking text for
 * each field of the current line. Both Tqragenda and Linhas keep the agenda by reference, so it
 * must outlive the report.
 */
#include "cheques/uqragenda.h"

#include "app/udm.h"
#include "cheques/agendachart.h"
#include "platform/report/elements.h"
#include "util/ufuncoes.h"

using namespace tv::report;

namespace {

// Positions in millimetres. The headings start 1.5 mm below the chart, and the title band ends 1
// mm below them. For example, 41 + 80 + 1.5 gives 122.5 for the headings' top, and 122.5 + 5.3 +
// 1.0 gives 128.8 for the band's height.
constexpr double kTopoGrafico = 41.0, kAlturaGrafico = 80.0;
constexpr double kTopoTitulos = kTopoGrafico + kAlturaGrafico + 1.5, kAlturaTitulos = 5.3;
constexpr double kTitulo = kTopoTitulos + kAlturaTitulos + 1.0, kLinha = 4.6, kResumo = 7.4;
// The chart is drawn at five dots a millimetre: its texts keep their screen size on paper.
constexpr double kPontosPorMm = 5;

// Each column gives its heading, the field Linhas::text answers, its left edge, its width and its
// alignment. The last column ends at 165 + 24.7 = 189.7, the right edge of the company header's
// frames.
const Colunarelatorio kColunas[] = {
    {"Titular", "nome", 4.0, 42.0, Align::Left},
    {"Banco", "banco", 47.0, 30.0, Align::Left},
    {"Cheque Nro.", "documento", 78.0, 15.0, Align::Center},
    {"Valor R$", "valor", 94.0, 19.0, Align::Right},
    {"Emissão", "emissao", 114.0, 16.0, Align::Center},
    {"Últ. apres.", "ultima", 131.0, 16.0, Align::Center},
    {"Prescrição", "prescricao", 148.0, 16.0, Align::Center},
    {"Marca", "marca", 165.0, 24.7, Align::Left},
};

// An invalid date prints as an empty cell.
QString data(const QDate& d) {
    return d.isValid() ? d.toString("dd/MM/yyyy") : QString();
}

// Amounts are kept in cents, so 12345 is formatted as 123.45. The padding is trimmed, which leaves
// the alignment to the element.
QString valor(qint64 centavos) {
    return formatavalor(double(centavos) / 100.0).trimmed();
}

// The singular is used only for exactly one; 0 gives "0 cheques".
QString quantos(int count) {
    return count == 1 ? QStringLiteral("1 cheque") : QString("%1 cheques").arg(count);
}

} // namespace

// Each group's heading comes first, then each of its days followed by that day's cheques. For
// example, one group with two days of 2 and 1 cheques gives 1 + 1 + 2 + 1 + 1 = 6 lines. Only
// indices are stored; the texts are read from the agenda when a line is printed.
Tqragenda::Linhas::Linhas(const DueAgenda& agenda) : agenda_(agenda) {
    // Every cheque is printed: they are read in one go rather than day by day.
    agenda.readEveryDay();
    for (int g = 0; g < agenda.groups().size(); ++g) {
        linhas_.push_back({Linha::Tipo::Grupo, g, 0, 0});
        const AgendaGroup& grupo = agenda.groups().at(g);
        for (int d = 0; d < grupo.dias.size(); ++d) {
            linhas_.push_back({Linha::Tipo::Dia, g, d, 0});
            const int cheques = int(agenda.cheques(grupo.dias.at(d)).size());
            for (int c = 0; c < cheques; ++c)
                linhas_.push_back({Linha::Tipo::Cheque, g, d, c});
        }
    }
}

// These two fields are answered before the eof check, so they still print once the walk has passed
// the last line.
QString Tqragenda::Linhas::text(const QString& field) const {
    if (field == "total")
        return valor(agenda_.centavos());
    if (field == "quantos")
        return quantos(agenda_.count());
    if (eof())
        return QString();
    const Linha& l = linhas_[atual_];
    const AgendaGroup& grupo = agenda_.groups().at(l.grupo);
    // A group or day line answers only its own fields and returns empty for the rest. On a day
    // line, "valor" gives the day's total, which places it in the value column.
    switch (l.tipo) {
    case Linha::Tipo::Grupo:
        if (field == "grupo")
            return grupo.titulo() + " - " + quantos(grupo.count);
        if (field == "grupovalor")
            return valor(grupo.centavos);
        return QString();
    case Linha::Tipo::Dia: {
        const AgendaDay& dia = grupo.dias.at(l.dia);
        if (field == "dia")
            return agendaDayText(dia.dia) + " - " + quantos(dia.count);
        if (field == "valor")
            return valor(dia.centavos);
        return QString();
    }
    case Linha::Tipo::Cheque:
        break;
    }
    // Only cheque lines reach this point. l.cheque indexes the same per-day list the constructor
    // counted.
    const AgendaCheque& c = agenda_.cheques(grupo.dias.at(l.dia)).at(size_t(l.cheque));
    if (field == "nome")
        return c.nome.trimmed();
    if (field == "banco")
        return c.banco.trimmed();
    if (field == "documento")
        return c.documento.trimmed();
    if (field == "valor")
        return valor(c.centavos);
    if (field == "emissao")
        return data(c.emissao);
    if (field == "ultima")
        return data(c.ultimaApresentacao);
    if (field == "prescricao")
        return data(c.prescricao);
    if (field == "marca")
        return agendaMarkText(c.marca);
    return QString();
}

Tqragenda::Tqragenda(const DueAgenda& agenda) : Tqragenda(dm->qrsistema, agenda) {}

Tqragenda::Tqragenda(const tv::Query& empresa, const DueAgenda& agenda)
    : Tqrrelatorio(empresa, QStringLiteral("Agenda de vencimentos"),
                   QStringLiteral("Agenda de vencimentos.pdf")),
      agenda_(agenda), linhas_(agenda) {
    const Font negrito{8, true};
    modelo_.title.height = kTitulo;
    modelo_.title.elements = cabecalhoempresa(this->empresa(), QStringLiteral("Agenda de VENCIMENTOS"));
    // The chart is rendered as a picture of 189.4 by 80 mm at kPontosPorMm dots a millimetre,
    // close to 947 by 400 pixels.
    Element grafico = picture(QStringLiteral("grafico"), {0.3, kTopoGrafico, 189.4, kAlturaGrafico});
    grafico.picture =
        imagemgraficoagenda(agenda, QSize(int(189.4 * kPontosPorMm), int(kAlturaGrafico * kPontosPorMm)));
    modelo_.title.elements.push_back(grafico);
    // The frame is added after the picture, so it is drawn over the picture's edges.
    modelo_.title.elements.push_back(frame({0.3, kTopoGrafico, 189.4, kAlturaGrafico}));
    // Each column's field is inset 0.4 mm inside its heading's width.
    colunasrelatorio(modelo_, kColunas, {kTopoTitulos, kAlturaTitulos, kLinha, 0.4});
    // A group's heading across the page, a day's under it; their totals in the value's column.
    modelo_.detail.elements.push_back(dataText("grupo", nullptr, {0.3, 0.4, 90.0, 3.8}, negrito));
    modelo_.detail.elements.push_back(
        dataText("grupovalor", nullptr, {94.4, 0.4, 18.2, 3.8}, negrito, Align::Right));
    modelo_.detail.elements.push_back(dataText("dia", nullptr, {2.0, 0.4, 80.0, 3.8}, negrito));
    modelo_.detail.height = kLinha;
    // The detail band reads from the member linhas_, which lives exactly as long as modelo_.
    modelo_.data = &linhas_;

    const Font grande{12, true};
    modelo_.summary.height = kResumo;
    modelo_.summary.topLine = true;
    modelo_.summary.elements = {
        dataText("quantos", nullptr, {0.8, 0.8, 60.0, 5.3}, grande),
        label(QStringLiteral("Total em aberto R$"), {82.3, 0.8, 73.0, 5.3}, grande, Align::Right),
        dataText("total", nullptr, {158.2, 0.8, 31.0, 5.3}, grande, Align::Right),
    };
}
