/*
 * Lays a Template out on a paged device. render substitutes missing fonts, then a Renderer draws
 * the title band, one detail band per data record, and the summary, starting a new page whenever a
 * band does not fit. writePdf and the printer entry points set A4 portrait with zero margins and
 * open a painter. On Cancelled they end the painter and rethrow, after removing the partial PDF or
 * aborting a real print job.
 */
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <utility>

namespace tv::report {

namespace {

constexpr double mmPerInch = 25.4;
constexpr double a4HeightMm = 297;

// Templates name Windows fonts; on systems without them the metric-compatible Liberation faces
// keep the text at the widths the templates were drawn for.
void substituteMissingFonts() {
    // The static initializer runs the substitution once per process; the family list is read at
    // that moment, so fonts installed later are not seen.
    static const bool done = [] {
        const QStringList families = QFontDatabase::families();
        const auto fallback = [&](const QString& family, const QString& substitute) {
            if (!families.contains(family, Qt::CaseInsensitive))
                QFont::insertSubstitution(family, substitute);
        };
        fallback(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        fallback(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        fallback(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)done;
}

int alignmentFlags(const Element& element) {
    int flags = Qt::AlignTop;
    switch (element.align) {
    case Align::Left:
        flags |= Qt::AlignLeft;
        break;
    case Align::Center:
        flags |= Qt::AlignHCenter;
        break;
    case Align::Right:
        flags |= Qt::AlignRight;
        break;
    }
    flags |= element.wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    return flags;
}

// Paints bands in device pixels; the template's millimetres are converted here only.
class Renderer {
public:
    Renderer(const Template& report, QPainter& painter, QPagedPaintDevice& device)
        : report_(report), painter_(painter), device_(device), pixelsPerMm_(device.logicalDpiY() / mmPerInch),
          date_(report.date.value_or(QDate::currentDate()).toString(QStringLiteral("dd/MM/yyyy"))) {}

    void run() {
        // The title band is drawn directly and never moved to a new page; detail and summary bands
        // go through place.
        y_ = report_.margin;
        drawBand(report_.title);
        if (DataSource* data = report_.data) {
            // With no data source no detail band is drawn, but the summary still is.
            for (data->first(); !data->eof(); data->next())
                place(report_.detail);
        }
        place(report_.summary);
    }

private:
    // A band that does not fit below the last one starts a new page, unless the page is still
    // empty (a band taller than the page is clipped rather than looping forever).
    void place(const Band& band) {
        const double bottom = a4HeightMm - report_.margin;
        // With margin 10 the bottom is 287 mm. A 12 mm band at y 280 would end at 292, so it moves
        // to a new page; at y 10 the page is empty and the band is drawn even if taller than 277
        // mm.
        if (y_ > report_.margin && y_ + band.height > bottom) {
            // onPage hears the count of pages finished before newPage, so its first call says 1;
            // the last page is never reported.
            ++pagesDone_;
            if (report_.onPage && !report_.onPage(pagesDone_))
                throw Cancelled();
            device_.newPage();
            y_ = report_.margin;
        }
        drawBand(band);
    }

    void drawBand(const Band& band) {
        if (band.topLine)
            painter_.fillRect(rect(0, 0, a4WidthPrintable(), 0.2), Qt::black);
        for (const Element& element : band.elements)
            drawElement(element);
        y_ += band.height;
    }

    int pagesDone_ = 0;

    double a4WidthPrintable() const { return 210 - 2 * report_.margin; }

    // A rectangle in millimetres relative to the current band, in device pixels.
    QRectF rect(double left, double top, double width, double height) const {
        // Margins are added here: element coordinates are relative to the band, and y_ is absolute
        // on the page.
        return {(report_.margin + left) * pixelsPerMm_, (y_ + top) * pixelsPerMm_, width * pixelsPerMm_,
                height * pixelsPerMm_};
    }

    void drawElement(const Element& e) {
        const QRectF box = rect(e.left, e.top, e.width, e.height);
        switch (e.kind) {
        case Kind::Frame: {
            QPen pen(Qt::black, e.lineWidth * pixelsPerMm_);
            pen.setJoinStyle(Qt::MiterJoin);
            painter_.setPen(pen);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawRect(box);
            break;
        }
        case Kind::Rule:
            painter_.fillRect(box, Qt::black);
            break;
        case Kind::Label:
            drawText(e, box, e.text);
            break;
        case Kind::DataText: {
            // An element's own source wins over the template's data; with neither, the text is
            // empty. The element's text holds the field name.
            const DataSource* source = e.source ? e.source : report_.data;
            drawText(e, box, source ? source->text(e.text) : QString());
            break;
        }
        case Kind::SystemDate:
            drawText(e, box, date_);
            break;
        case Kind::Picture:
            if (!e.picture.isNull())
                painter_.drawImage(box, e.picture);
            break;
        }
    }

    void drawText(const Element& e, const QRectF& box, const QString& text) {
        QFont font(e.fontFamily);
        font.setPointSizeF(e.fontSize);
        font.setBold(e.bold);
        // Rebuilding the font for the device makes point sizes follow the device's resolution
        // rather than the screen's.
        painter_.setFont(QFont(font, &device_));
        painter_.setPen(Qt::black);
        painter_.drawText(box, alignmentFlags(e), text);
    }

    const Template& report_;
    QPainter& painter_;
    QPagedPaintDevice& device_;
    const double pixelsPerMm_;
    const QString date_;
    double y_ = 0; // top of the next band, millimetres from the paper's top edge
};

void setA4(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
}

} // namespace

Element& Template::element(const QString& name) {
    return const_cast<Element&>(std::as_const(*this).element(name));
}

const Element& Template::element(const QString& name) const {
    for (const Band* band : {&title, &detail, &summary})
        for (const Element& e : band->elements)
            if (e.name == name)
                return e;
    // Title, detail and summary are searched in that order, so with duplicate names the first
    // found wins.
    throw std::out_of_range("report element not found: " + name.toStdString());
}

QImage loadPicture(const QString& path) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Tested before reading, so a missing file gets its own message; the path shown is absolute,
    // with native separators.
    if (!QFileInfo(path).isFile())
        throw ReportError(QStringLiteral("O arquivo de imagem \"%1\" não foi encontrado.").arg(shown));
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        // A DeviceError means the file could not be opened; any other reader error is reported as
        // not a valid image.
        const QString why = reader.error() == QImageReader::DeviceError
                                ? QStringLiteral("não pôde ser aberto")
                                : QStringLiteral("não contém uma imagem válida");
        throw ReportError(QStringLiteral("O arquivo de imagem \"%1\" %2.").arg(shown, why));
    }
    return picture;
}

void render(const Template& report, QPainter& painter, QPagedPaintDevice& device) {
    substituteMissingFonts();
    Renderer(report, painter, device).run();
}

bool writePdf(const Template& report, const QString& path) {
    QPdfWriter writer(path);
    setA4(writer);
    writer.setResolution(1200);
    QPainter painter;
    // begin fails when the file cannot be opened for writing, which callers report as an
    // unwritable file.
    if (!painter.begin(&writer))
        return false;
    try {
        render(report, painter, writer);
    } catch (const Cancelled&) {
        painter.end();
        QFile::remove(path); // the pages made so far are not the report
        throw;
    }
    return painter.end();
}

namespace {

bool paintOnPrinter(const Template& report, QPrinter& printer, bool abortWhenCancelled) {
    printer.setFullPage(true); // our own margins, measured from the paper's corner
    setA4(printer);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    try {
        render(report, painter, printer);
    } catch (const Cancelled&) {
        // Only a real print job is aborted; the preview keeps the pages already laid out, and its
        // dialog closes instead.
        if (abortWhenCancelled)
            printer.abort();
        painter.end();
        throw;
    }
    return painter.end();
}

} // namespace

bool print(const Template& report, QPrinter& printer) {
    return paintOnPrinter(report, printer, true);
}

bool paintPreview(const Template& report, QPrinter& printer) {
    return paintOnPrinter(report, printer, false);
}

} // namespace tv::report
