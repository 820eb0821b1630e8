/*
 * Prints the returned cheques as lines of ready-made texts, all built in the constructor. The
 * cheques come first, then a "TOTAIS POR CLIENTE" heading and one line per client total; Linhas
 * walks them all in the detail band. Texts are computed once against the given hoje, so the days
 * column is fixed when the report is built. The summary counts and sums only the cheques, never
 * the total lines.
 */
#include "cheques/uqrdevolvidos.h"

#include "app/udm.h"
#include "platform/report/elements.h"
#include "util/ufuncoes.h"

#include <cmath>

using namespace tv::report;

namespace {

constexpr double kTopoTitulos = 41.2, kAlturaTitulos = 5.3;
constexpr double kTitulo = kTopoTitulos + kAlturaTitulos + 0.8, kLinha = 4.6, kResumo = 7.4;

const Colunarelatorio kColunas[] = {
    {"Devolvido", "devolvido", 0.0, 17.0, Align::Center},
    {"Dias", "dias", 17.2, 9.0, Align::Right},
    {"Alínea", "alinea", 26.4, 10.0, Align::Center},
    {"Titular do cheque", "nome", 36.6, 45.0, Align::Left},
    {"Cheque Nro.", "documento", 81.8, 17.0, Align::Center},
    {"Valor R$", "valor", 99.0, 19.0, Align::Right},
    {"Cliente", "cliente", 118.2, 44.0, Align::Left},
    {"Telefone", "fone", 162.4, 27.3, Align::Left},
};

} // namespace

Tqrdevolvidos::Tqrdevolvidos(const QList<ReturnedCheque>& cheques, const QDate& hoje)
    : Tqrdevolvidos(dm->qrsistema, cheques, hoje) {}

Tqrdevolvidos::Tqrdevolvidos(const tv::Query& empresa, const QList<ReturnedCheque>& cheques,
                             const QDate& hoje)
    : Tqrrelatorio(empresa, QStringLiteral("Cheques devolvidos"), QStringLiteral("Cheques devolvidos.pdf")) {
    for (const ReturnedCheque& c : cheques) {
        Linha l;
        // An invalid return day, a reason of zero or less, or a null client code each leave their
        // cell empty. The telephone is the client's when it has one, otherwise the cheque's own.
        l.campos = {{"devolvido", c.devolvido.isValid() ? datatexto(c.devolvido) : QString()},
                    {"dias", QString::number(ReturnedCheques::daysSince(c, hoje))},
                    {"alinea", c.alinea > 0 ? QString::number(c.alinea) : QString()},
                    {"nome", c.nome},
                    {"documento", c.documento},
                    {"valor", formatavalor(c.valor).trimmed()},
                    {"cliente", c.codigo.isNull() ? QString() : c.codigo.toString() + " " + c.nomecli},
                    {"fone", c.fonecli.isEmpty() ? c.fone : c.fonecli}};
        linhas_.linhas_ << l;
    }
    // The totals per client follow the cheques, in the same columns.
    const QList<ClientReturns> totais = ReturnedCheques::totalsByClient(cheques);
    // The heading is added only when there are totals, so an empty list prints no totals section.
    if (!totais.isEmpty())
        linhas_.linhas_ << Linha{{{"nome", QStringLiteral("TOTAIS POR CLIENTE")}}};
    for (const ClientReturns& t : totais)
        linhas_.linhas_ << Linha{
            {{"nome", QString("%1 cheque(s)").arg(t.count)},
             {"valor", formatavalor(double(t.cents) / 100).trimmed()},
             {"cliente", t.codigo.isNull() ? t.nome : t.codigo.toString() + " " + t.nome}}};

    const Font grande{12, true};
    modelo_.title.height = kTitulo;
    modelo_.title.elements = cabecalhoempresa(this->empresa(), QStringLiteral("Cheques devolvidos"));
    colunasrelatorio(modelo_, kColunas, {kTopoTitulos, kAlturaTitulos, kLinha, 0.4});
    modelo_.detail.height = kLinha;
    modelo_.data = &linhas_;

    // Each value is rounded to whole cents before adding, so small floating errors do not pile up.
    // For example, 0.1 and 0.2 sum to 10 + 20 = 30 cents.
    qint64 cents = 0;
    for (const ReturnedCheque& c : cheques)
        cents += std::llround(c.valor * 100);
    modelo_.summary.height = kResumo;
    modelo_.summary.topLine = true;
    modelo_.summary.elements = {
        label(QString("Quantidade de cheques: %1").arg(cheques.size()), {0.8, 0.8, 80.0, 5.3}, grande),
        label(QStringLiteral("Total R$"), {92.3, 0.8, 63.0, 5.3}, grande, Align::Right),
        label(formatavalor(double(cents) / 100).trimmed(), {158.2, 0.8, 31.0, 5.3}, grande, Align::Right),
    };
}
