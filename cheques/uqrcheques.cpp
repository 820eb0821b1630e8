/*
 * Lays out the cheque listing over a table. The title band holds the company header and six framed
 * column headings, the detail band has one field per column read from the table through cheques_,
 * and the summary carries a total label set from outside. Unlike the other reports, a heading box
 * and its field have separate left edges and widths, so Coluna keeps both. The summary shows
 * "0,00" until settotal is called.
 */
#include "cheques/uqrcheques.h"

#include "app/udm.h"
#include "platform/report/elements.h"

using namespace tv::report;

namespace {

// Millimetres. The title band ends at 46.6, just under the headings, which span 40.7 to 46.0.
constexpr double kTitulo = 46.6, kLinha = 5.0, kResumo = 7.4;
constexpr double kTopoTitulos = 40.7, kAlturaTitulos = 5.3;

// A column: its heading box in the title band and its field in the line of each cheque.
struct Coluna {
    const char* titulo;
    double esquerdaTitulo, larguraTitulo;
    const char* campo;
    double esquerda, largura;
    Align alinhamento;
};

// Each field sits about half a millimetre inside its heading box. For example, valor runs from
// 77.8 to 94.2 within the box from 77.3 to 94.2.
const Coluna kColunas[] = {
    {"Nome do Titular do cheque", 0.0, 76.7, "nome", 0.8, 74.9, Align::Left},
    {"Valor R$", 77.3, 16.9, "valor", 77.8, 16.4, Align::Right},
    {"Vencim.", 94.7, 18.0, "vencimento", 95.2, 16.9, Align::Center},
    {"Banco", 113.2, 38.6, "banco", 113.2, 37.6, Align::Center},
    {"Cheque Nro.", 152.4, 19.6, "documento", 152.9, 18.5, Align::Center},
    {"Data", 172.5, 16.9, "data", 172.8, 16.4, Align::Center},
};

} // namespace

Tqrcheque::Tqrcheque() : Tqrcheque(dm->qrsistema, *dm->tblcheque) {}

Tqrcheque::Tqrcheque(const tv::Query& empresa, tv::Table& cheques)
    : Tqrrelatorio(empresa, QStringLiteral("Listagem de cheques"), QStringLiteral("Listagem de cheques.pdf")),
      cheques_(cheques) {
    const Font pequena{8, false};
    modelo_.title.height = kTitulo;
    modelo_.title.elements = cabecalhoempresa(this->empresa());
    for (const Coluna& c : kColunas) {
        modelo_.title.elements.push_back(
            frame({c.esquerdaTitulo, kTopoTitulos, c.larguraTitulo, kAlturaTitulos}));
        // The heading sits in the middle of its box.
        modelo_.title.elements.push_back(label(QString::fromUtf8(c.titulo),
                                               {c.esquerdaTitulo, kTopoTitulos + 1.0, c.larguraTitulo, 3.6},
                                               pequena, Align::Center));
        // The field is given no source of its own, unlike the header's fields, which name the
        // company query.
        modelo_.detail.elements.push_back(dataText(QString::fromLatin1(c.campo), nullptr,
                                                   {c.esquerda, 0.5, c.largura, 4.0}, pequena,
                                                   c.alinhamento));
    }
    modelo_.detail.height = kLinha;
    modelo_.data = &cheques_;

    const Font grande{12, true};
    modelo_.summary.height = kResumo;
    modelo_.summary.topLine = true;
    // The label is named so that settotal can find it through modelo_.element("total").
    Element total = label(QStringLiteral("0,00"), {158.2, 0.8, 31.0, 5.3}, grande, Align::Right);
    total.name = QStringLiteral("total");
    modelo_.summary.elements = {
        label(QStringLiteral("Total R$"), {92.3, 0.8, 63.0, 5.3}, grande, Align::Right), total};
}

// This replaces the label's text as given; no formatting is applied here.
void Tqrcheque::settotal(const QString& texto) {
    modelo_.element("total").text = texto;
}
