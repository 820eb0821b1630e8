#include "cheques/uqrimagem.h"

#include "app/udm.h"
#include "platform/report/elements.h"
#include "platform/table.h"

#include <QRegularExpression>

using namespace tv::report;

namespace {

constexpr double kTitulo = 139.2;
constexpr double kAlturaTitulos = 5.3;

// A heading in its box and the cheque's value below it.
struct Dado {
    const char* titulo;
    Box caixa; // of the heading; 5.3 mm high
    const char* campo;
    double esquerda, topo, largura;
    Align alinhamento;
};

const Dado kDados[] = {
    {"Banco", {1.1, 40.7, 51.9}, "banco", 1.6, 46.6, 50.8, Align::Center},
    {"Cheque Nro.", {57.4, 40.7, 30.7}, "documento", 57.7, 46.6, 29.6, Align::Center},
    {"Data", {90.0, 40.7, 26.2}, "data", 90.2, 46.6, 25.7, Align::Center},
    {"Valor R$", {118.3, 40.7, 21.4}, "valor", 118.8, 46.6, 20.4, Align::Right},
    {"Vencimento", {142.1, 40.7, 24.6}, "vencimento", 142.9, 46.6, 23.5, Align::Center},
    {"Nome do Titular do cheque", {1.3, 54.8, 92.1}, "nome", 2.1, 60.9, 90.2, Align::Left},
    {"Cliente responsável pelo cheque", {94.5, 54.8, 92.1}, "codigo", 95.2, 60.9, 9.8, Align::Left},
};

// The picture held in the field, or none when it is empty or not a picture.
QImage fotodo(const tv::Table& cheques, const char* campo) {
    if (cheques.recNo() <= 0)
        return QImage();
    return QImage::fromData(cheques.field(QString::fromLatin1(campo)).asBytes());
}

} // namespace

Tqrimagem::Tqrimagem() : Tqrimagem(dm->qrsistema, *dm->tblcheque) {}

Tqrimagem::Tqrimagem(const tv::Query& empresa, tv::Table& cheques)
    : Tqrrelatorio(empresa, QStringLiteral("Cheque"),
                   arquivopdfcheque(cheques.recNo() > 0 ? cheques.field("documento").text() : QString())),
      cheque_(cheques) {
    const Font pequena{8, false};
    std::vector<Element>& e = modelo_.title.elements;
    modelo_.title.height = kTitulo;
    e = cabecalhoempresa(this->empresa());
    for (const Dado& d : kDados) {
        const Box caixa{d.caixa.left, d.caixa.top, d.caixa.width, kAlturaTitulos};
        e.push_back(frame(caixa));
        // The heading sits in the middle of its box.
        e.push_back(label(QString::fromUtf8(d.titulo), {caixa.left, caixa.top + 1.0, caixa.width, 3.6},
                          pequena, Align::Center));
        e.push_back(dataText(QString::fromLatin1(d.campo), &cheque_, {d.esquerda, d.topo, d.largura, 4.0},
                             pequena, d.alinhamento));
    }
    // The responsible client's name follows the code.
    e.push_back(dataText(QStringLiteral("nomecli"), &cheque_, {105.8, 60.9, 79.6, 4.0}, pequena));

    e.push_back(rule({1.3, 67.2, 187.6, 0.3}));
    e.push_back(label(QStringLiteral("Imagem do cheque"), {1.9, 68.0, 90.2, 4.5}, {10, true}));
    e.push_back(frame({1.3, 72.8, 187.6, 65.9}));
    Element foto = picture(QStringLiteral("foto1"), {2.1, 73.6, 186.3, 64.3});
    foto.picture = fotodo(cheques, "foto1");
    e.push_back(foto);
}

QString arquivopdfcheque(const QString& documento) {
    // Only what every file system takes in a name.
    static const QRegularExpression proibidos(QStringLiteral("[\\\\/:*?\"<>|]"));
    QString numero = documento.trimmed();
    numero.remove(proibidos);
    return numero.isEmpty() ? QStringLiteral("Cheque.pdf") : QStringLiteral("Cheque %1.pdf").arg(numero);
}
