/*
 * Prints a deposit slip from a DepositSlipRecord. The header carries the slip's batch, account and
 * deposit day, five columns are filled by Linhas, and the summary holds the count and total,
 * computed once at construction. Linhas keeps its own copy of the cheque list, so the record is
 * not referred to after construction. The slip's batch number appears in both the preview title
 * and the PDF file name.
 */
#include "cheques/uqrdeposito.h"

#include "app/udm.h"
#include "platform/report/elements.h"
#include "util/ufuncoes.h"

using namespace tv::report;

namespace {

// The title band ends 0.8 mm below the headings: 47.4 + 5.3 + 0.8 = 53.5.
constexpr double kTopoLote = 41.2, kTopoTitulos = 47.4, kAlturaTitulos = 5.3;
constexpr double kTitulo = kTopoTitulos + kAlturaTitulos + 0.8, kLinha = 5.0, kResumo = 7.4;

const Colunarelatorio kColunas[] = {
    {"Nome do Titular do cheque", "nome", 0.0, 72.0, Align::Left},
    {"Banco", "banco", 72.6, 40.0, Align::Center},
    {"Cheque Nro.", "documento", 113.2, 26.0, Align::Center},
    {"Vencim.", "vencimento", 139.8, 20.0, Align::Center},
    {"Valor R$", "valor", 160.4, 29.3, Align::Right},
};

} // namespace

// Past the last cheque, and for any unknown field name, the text is empty.
QString Tqrdeposito::Linhas::text(const QString& field) const {
    if (eof())
        return QString();
    const SlipCheque& c = cheques_.at(row_);
    if (field == "nome")
        return c.nome;
    if (field == "banco")
        return c.banco;
    if (field == "documento")
        return c.documento;
    // A cheque with no valid due date leaves its cell empty.
    if (field == "vencimento")
        return c.vencimento.isValid() ? datatexto(c.vencimento) : QString();
    // Here the value is a double formatted directly, while the summary's total is built from whole
    // cents.
    if (field == "valor")
        return formatavalor(c.valor).trimmed();
    return QString();
}

Tqrdeposito::Tqrdeposito(const DepositSlipRecord& slip) : Tqrdeposito(dm->qrsistema, slip) {}

// For example, batch 12 gives the title "Borderô de depósito 12" and the file "Borderô de depósito
// 12.pdf".
Tqrdeposito::Tqrdeposito(const tv::Query& empresa, const DepositSlipRecord& slip)
    : Tqrrelatorio(empresa, QString("Borderô de depósito %1").arg(slip.lote),
                   QString("Borderô de depósito %1.pdf").arg(slip.lote)),
      linhas_(slip.cheques) {
    const Font normal{10, false}, negrito{10, true}, grande{12, true};
    modelo_.title.height = kTitulo;
    modelo_.title.elements = cabecalhoempresa(this->empresa(), QStringLiteral("Borderô de depósito"));
    auto& titulo = modelo_.title.elements;
    titulo.push_back(label(QString("Lote nº %1").arg(slip.lote), {0.8, kTopoLote, 40.0, 4.5}, negrito));
    titulo.push_back(label("Conta: " + slip.conta, {42.0, kTopoLote, 100.0, 4.5}, normal));
    titulo.push_back(
        label("Depositado em " + datatexto(slip.data), {142.0, kTopoLote, 47.7, 4.5}, normal, Align::Right));
    colunasrelatorio(modelo_, kColunas, {kTopoTitulos, kAlturaTitulos, kLinha, 0.5});
    modelo_.detail.height = kLinha;
    modelo_.data = &linhas_;

    modelo_.summary.height = kResumo;
    modelo_.summary.topLine = true;
    // The total comes from DepositSlip::totalCents and is divided by 100 only for display.
    modelo_.summary.elements = {
        label(QString("Quantidade de cheques: %1").arg(slip.cheques.size()), {0.8, 0.8, 80.0, 5.3}, grande),
        label(QStringLiteral("Total R$"), {92.3, 0.8, 63.0, 5.3}, grande, Align::Right),
        label(formatavalor(double(DepositSlip::totalCents(slip.cheques)) / 100).trimmed(),
              {158.2, 0.8, 31.0, 5.3}, grande, Align::Right),
    };
}
