#pragma once

#include "platform/report/datasources.h"
#include "platform/report/report.h"

#include <QString>
#include <span>
#include <vector>

class QWidget;
namespace tv {
class Query;
}

// True when this workstation previews reports on screen, false when they go straight to the
// default printer. The setting is read anew each time, so a change made by another program shows
// in the next report. An empty setting previews: a workstation that was never set up shows the
// report, from where it can still be printed or saved, instead of sending it to a printer it may
// not have.
bool usapreview();

// What both cheque reports share: the report object of a command, made and filled by it, then
// previewed or printed, and freed when the command ends.
class Tqrrelatorio {
public:
    virtual ~Tqrrelatorio();
    Tqrrelatorio(const Tqrrelatorio&) = delete;
    Tqrrelatorio& operator=(const Tqrrelatorio&) = delete;

    const tv::report::Template& modelo() const { return modelo_; }

    // Loads a picture file into the image element `logo`; throws tv::report::ReportError when the
    // file is missing or is not a picture.
    void carregalogo(const QString& arquivo);
    // Shows the preview window; returns when the user closes it.
    void Preview(QWidget* parent);
    // One copy on the default printer, without a dialog. A machine without a printer is told so
    // in the system's message box; a printer that refuses the job throws ReportError. A long report
    // shows its progress, and one given up there prints nothing.
    void Print();
    // Writes the report as a PDF file; false when the file cannot be written or the user gave a
    // long report up.
    bool gravapdf(const QString& arquivo) const;

protected:
    // `empresa` is the company query (qrsistema); the header reads its current row.
    Tqrrelatorio(const tv::Query& empresa, QString titulo, QString arquivopdf);

    const tv::report::DataSource& empresa() const { return empresa_; }

    tv::report::Template modelo_;

private:
    tv::report::QuerySource empresa_;
    QString titulo_;
    QString arquivopdf_;
};

// The company header at the top of the reports' title band: the framed logo (element `logo`), the
// company's names, address and telephones, and the title strip with the report's title and the
// date of issue.
std::vector<tv::report::Element>
cabecalhoempresa(const tv::report::DataSource& empresa,
                 const QString& titulo = QStringLiteral("Listagem de CHEQUES"));

// A column of a tabular report: its heading, the field its rows show, where it stands across the
// page (millimetres) and how its text aligns.
struct Colunarelatorio {
    const char* titulo; // UTF-8
    const char* campo;
    double esquerda, largura;
    tv::report::Align alinhamento;
};

// Where a report's columns go: the headings' strip in the title band, and the detail's texts
// `margem` inside each column's edges on a row `linha` high (each report keeps its own look).
struct Tabelarelatorio {
    double topo, altura; // the headings' strip
    double linha, margem;
};

// Adds each column's framed heading to the title band and its field to the detail band.
void colunasrelatorio(tv::report::Template& modelo, std::span<const Colunarelatorio> colunas,
                      const Tabelarelatorio& tabela);
