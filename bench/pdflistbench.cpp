/*
 * Times writing the cheque list report as a PDF file in two ways. ours sets up a table, the
 * company query and the total outside the timing. It then times the report object loading the logo
 * and writing the file, and afterwards checks that the whole list was walked. baseline times
 * everything: reading the logo, querying the rows through the raw SQLite statement and drawing
 * each line with QPainter. The constructor writes the logo file that both sides read, and run
 * removes the logo and both PDFs after all rounds.
 */
#include "bench/pdflistbench.h"

#include "bench/chequelist.h"
#include "bench/measurement.h"
#include "bench/rawsqlite.h"
#include "cheques/uqrcheques.h"
#include "platform/query.h"
#include "schema/tables.h"
#include "tools/demopictures.h"
#include "util/ufuncoes.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <sqlite3.h>

namespace tv::bench {

namespace {

// This is the absolute pass limit for the median of the report side, in milliseconds.
constexpr double kMaxMilliseconds = 2000;

// The lines' columns of the list report, millimetres from the left margin.
struct Column {
    double left, width;
    int align;
};
// The columns give left and width in millimetres and a Qt alignment for each of the six texts of a
// line, in the order of linesSql's columns.
const Column columns[] = {{0.8, 74.9, Qt::AlignLeft},      {77.8, 16.4, Qt::AlignRight},
                          {95.2, 16.9, Qt::AlignHCenter},  {113.2, 37.6, Qt::AlignHCenter},
                          {152.9, 18.5, Qt::AlignHCenter}, {172.8, 16.4, Qt::AlignHCenter}};

// The date bounds and the ORDER BY vencimento, rid give every cheque in due-date order, with rid
// deciding ties.
const char* const linesSql =
    "SELECT nome, valor, vencimento, banco, documento, data FROM cheque WHERE data >= "
    "'1800-01-01' AND data <= '2099-12-31' AND vencimento >= '1800-01-01' AND "
    "vencimento <= '2099-12-31' ORDER BY vencimento, rid";

// The ISO text is shown as dd/MM/yyyy. Text that does not parse gives an invalid QDate, whose
// toString is empty.
QString dateText(sqlite3_stmt* row, int column) {
    return QDate::fromString(columnText(row, column), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

PdfListBench::PdfListBench(BenchConnections& connections, const BenchOptions& options)
    : connections_(connections), options_(options),
      logoFile_(QDir::temp().filePath("tarvolin-bench-logo.bmp")),
      oursFile_(QDir::temp().filePath("tarvolin-bench-ours.pdf")),
      baselineFile_(QDir::temp().filePath("tarvolin-bench-baseline.pdf")) {
    // The logo is saved as a BMP in the temp directory so that both sides load it from a file, as
    // the list command does.
    require(admin::shopLogo().save(logoFile_, "BMP"), "cannot write " + logoFile_);
}

ReportRow PdfListBench::run(const QString& size) {
    const Comparison c = compare(
        "write the cheque list report of " + size +
            " cheques as a PDF file (baseline: "
            "the same lines drawn directly)",
        0, options_.runs, [this] { return ours(); }, [this] { return baseline(); });
    QFile::remove(oursFile_);
    QFile::remove(baselineFile_);
    QFile::remove(logoFile_);
    return {size,
            c.measure,
            formatMilliseconds(c.oursMedian()),
            formatMilliseconds(c.baselineMedian()),
            QString::number(c.ratio(), 'f', 2),
            "≤ 2 s",
            c.oursMedian() <= kMaxMilliseconds};
}

// As the list command does it, with the list already open in the main window.
double PdfListBench::ours() {
    Table cheques(connections_.db(), "cheque");
    setUpChequeList(cheques);
    cheques.field("valor").setTextHandler(
        [](const QVariant& v) { return formatavalor(v.isNull() ? 0 : v.toDouble()); });
    cheques.open();
    Query empresa(connections_.db());
    empresa.setSql("select * from sistema");
    for (const schema::FieldDef& f : schema::table("sistema").fields)
        empresa.declareField(f.name, f.type);
    empresa.open();
    // The total is computed before the watch starts: 123456 cents gives 1234.56, which is then
    // formatted.
    const QString total = formatavalor(double(cheques.sumCents()) / 100.0);

    Stopwatch watch;
    watch.start();
    Tqrcheque qrcheque(empresa, cheques);
    qrcheque.carregalogo(logoFile_);
    qrcheque.settotal(total);
    require(qrcheque.gravapdf(oursFile_), "cannot write " + oursFile_);
    const double ms = watch.stop();
    // After gravapdf, the table cursor must sit at recordCount, showing that every row went into
    // the report. This check is outside the timed span.
    require(cheques.recNo() == cheques.recordCount(), "the report walked the whole list");
    return ms;
}

// The same lines at the same places, read and drawn by hand: no templates, no table cursor.
double PdfListBench::baseline() {
    Stopwatch watch;
    watch.start();
    const QImage logo(logoFile_);
    QPdfWriter writer(baselineFile_);
    // A4 portrait with zero margins, so all positions below are measured from the paper edge.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(1200);
    QPainter painter(&writer);
    // Device units per millimetre: at 1200 dpi this is about 47.24.
    const double perMm = writer.logicalDpiY() / 25.4;
    const auto box = [perMm](double left, double top, double width, double height) {
        // A 10 mm left margin is added to every column's left edge.
        return QRectF((10 + left) * perMm, top * perMm, width * perMm, height * perMm);
    };
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    // Binding the font to the writer makes the 8 pt size scale to the writer's resolution.
    painter.setFont(QFont(font, &writer));
    painter.drawImage(box(1.9, 11.9, 38.4, 30.2), logo);
    // The first line starts 46.6 mm below the 10 mm top.
    double y = 10 + 46.6;
    RawStatement lines(connections_.raw(), linesSql);
    while (lines.step()) {
        // A 5 mm line that would pass 287 mm starts a new page at 10 mm.
        if (y + 5 > 287) {
            writer.newPage();
            y = 10;
        }
        const QString texts[] = {
            columnText(lines.get(), 0), formatavalor(sqlite3_column_double(lines.get(), 1)),
            dateText(lines.get(), 2),   columnText(lines.get(), 3),
            columnText(lines.get(), 4), dateText(lines.get(), 5)};
        for (int c = 0; c < 6; ++c)
            painter.drawText(box(columns[c].left, y + 0.5, columns[c].width, 4),
                             columns[c].align | Qt::AlignTop | Qt::TextSingleLine, texts[c]);
        y += 5;
    }
    require(painter.end(), "cannot write " + baselineFile_);
    return watch.stop();
}

} // namespace tv::bench
