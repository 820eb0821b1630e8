/*
 * Shared base and building blocks for the cheque reports. Tqrrelatorio keeps the company query,
 * the title and the suggested PDF name; subclasses fill modelo_ in their constructors, and
 * Preview, Print and gravapdf all render that same template. cabecalhoempresa and colunasrelatorio
 * build the company header and the column heading and field pairs the subclasses reuse. Problems
 * are reported with a beep followed by a message.
 */
#include "cheques/uqrrelatorio.h"

#include "access/ualerta.h"
#include "app/udm.h"
#include "platform/report/elements.h"
#include "platform/report/preview.h"
#include "platform/report/printing.h"
#include "platform/report/progress.h"
#include "platform/widgets/formconventions.h"
#include "util/ufuncoes.h"

using namespace tv::report;

namespace {

void avisa(const QString& texto) {
    tv::beep();
    mensagem(texto, 0);
}

} // namespace

// qrpath is closed and reopened on every call, so a changed setting is read. An empty or missing
// "preview" means preview is on; otherwise textobool decides.
bool usapreview() {
    dm->qrpath.close();
    dm->qrpath.open();
    const QString preview = dm->qrpath.text("preview");
    return preview.isEmpty() || textobool(preview);
}

Tqrrelatorio::Tqrrelatorio(const tv::Query& empresa, QString titulo, QString arquivopdf)
    : empresa_(empresa), titulo_(std::move(titulo)), arquivopdf_(std::move(arquivopdf)) {}

Tqrrelatorio::~Tqrrelatorio() = default;

void Tqrrelatorio::carregalogo(const QString& arquivo) {
    modelo_.element("logo").picture = loadPicture(arquivo);
}

// The dialog is modal, so this returns only when it is closed.
void Tqrrelatorio::Preview(QWidget* parent) {
    PreviewDialog preview(modelo_, titulo_, arquivopdf_, avisa, parent);
    preview.exec();
}

void Tqrrelatorio::Print() {
    // When missingPrinter returns text, that text is shown and nothing is printed.
    if (const QString falta = missingPrinter(); !falta.isEmpty()) {
        avisa(falta);
        return;
    }
    // Printing runs under a progress window. If the user cancels it, Cancelled is caught and the
    // call ends quietly.
    try {
        ReportProgress progress(nullptr);
        printOnDefaultPrinter(progress.follow(modelo_), titulo_);
    } catch (const Cancelled&) {
        // given up by the user: the printer received nothing
    }
}

bool Tqrrelatorio::gravapdf(const QString& arquivo) const {
    try {
        ReportProgress progress(nullptr);
        // The result is writePdf's own.
        return writePdf(progress.follow(modelo_), arquivo);
    } catch (const Cancelled&) {
        return false; // given up by the user; no file is left
    }
}

// The header spans 0.3 to 189.7 mm across and ends at 40.2 mm down; each report places its own
// content below that. The "logo" picture is empty until carregalogo fills it.
std::vector<Element> cabecalhoempresa(const DataSource& empresa, const QString& titulo) {
    const Font negrito{10, true};
    // The company's texts wrap inside their boxes; the fixed labels fit on one line.
    const auto dado = [&](const char* campo, Box box, Font font = {}, Align align = Align::Left) {
        Element e = dataText(QString::fromLatin1(campo), &empresa, box, font, align);
        e.wordWrap = true;
        return e;
    };
    return {
        frame({0.3, 0.3, 41.5, 33.3}),
        picture(QStringLiteral("logo"), {1.9, 1.9, 38.4, 30.2}),
        frame({42.6, 0.3, 147.1, 33.3}),
        dado("fantasia", {44.2, 1.1, 143.1, 8.7}, {20, true}, Align::Center),
        dado("razao", {44.5, 8.7, 143.1, 4.5}, negrito, Align::Center),
        label(QStringLiteral("Endereço"), {43.9, 14.3, 19.1, 4.5}, negrito),
        dado("endereco", {63.8, 14.3, 123.3, 4.5}),
        label(QStringLiteral("Bairro"), {44.2, 18.5, 15.1, 4.5}, negrito),
        dado("bairro", {63.8, 18.0, 51.1, 4.5}),
        label(QStringLiteral("Cidade"), {43.9, 23.0, 17.5, 5.3}, negrito),
        dado("cidade", {63.0, 23.5, 60.9, 4.5}),
        label(QStringLiteral("UF"), {124.4, 23.5, 5.8, 4.5}, negrito),
        dado("uf", {130.7, 23.5, 6.9, 4.5}, {}, Align::Center),
        label(QStringLiteral("Fone(s)"), {43.9, 27.3, 17.5, 5.3}, negrito),
        dado("telefone", {63.0, 27.8, 115.6, 4.5}),
        frame({0.3, 33.9, 189.4, 6.3}),
        label(titulo, {1.9, 34.4, 63.0, 5.3}, {12, true}),
        label(QStringLiteral("Relatório emitido em :"), {131.0, 34.9, 34.7, 4.5}),
        // As wide as the date needs, within the page.
        systemDate({167.0, 34.7, 22.7, 4.5}),
    };
}

// For each column this adds a frame, a heading centred 1 mm below the frame's top, and a detail
// field inset by margem on every side. For example, width 42, row 4.6 and margin 0.4 give a box
// 41.2 wide and 3.8 high.
void colunasrelatorio(Template& modelo, std::span<const Colunarelatorio> colunas,
                      const Tabelarelatorio& tabela) {
    const Font pequena{8, false};
    for (const Colunarelatorio& c : colunas) {
        modelo.title.elements.push_back(frame({c.esquerda, tabela.topo, c.largura, tabela.altura}));
        modelo.title.elements.push_back(label(QString::fromUtf8(c.titulo),
                                              {c.esquerda, tabela.topo + 1.0, c.largura, 3.6}, pequena,
                                              Align::Center));
        modelo.detail.elements.push_back(
            dataText(QString::fromLatin1(c.campo), nullptr,
                     {c.esquerda + tabela.margem, tabela.margem, c.largura - 2 * tabela.margem,
                      tabela.linha - 2 * tabela.margem},
                     pequena, c.alinhamento));
    }
}
