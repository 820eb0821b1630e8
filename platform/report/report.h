#pragma once

#include "util/error.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

// A small band report engine: a template is plain data placed in millimetres, and one painter
// routine lays its bands out page by page on any paged device (printer, PDF writer).
namespace tv::report {

enum class Align { Left, Center, Right };

enum class Kind {
    Frame,      // outline of the box
    Rule,       // the box filled: a thin line when one side is small
    Label,      // fixed text
    DataText,   // text of a field of the data source
    SystemDate, // the date of printing, dd/MM/yyyy
    Picture,    // an image stretched to the box
};

class DataSource;

struct Element {
    Kind kind = Kind::Label;
    QString name; // how a program reaches the element to fill it in (a picture, a label's text)
    // Position and size in millimetres, relative to the top left corner of the band.
    double left = 0, top = 0, width = 0, height = 0;
    QString text; // the label's text, or the field name of a data text
    QImage picture;
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 10; // points
    bool bold = false;
    Align align = Align::Left;
    bool wordWrap = false;
    double lineWidth = 0.2; // millimetres, for frames
    // Where a data text reads; the template's data when unset. A title band can show a record
    // of another table, or the current record of a table it does not walk.
    const DataSource* source = nullptr;
};

struct Band {
    double height = 0; // millimetres
    std::vector<Element> elements;
    bool topLine = false; // a rule along the band's top edge
};

// The records of the detail band. Data texts of the title and summary bands read it too, so a
// source can answer totals there.
class DataSource {
public:
    virtual ~DataSource() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QString text(const QString& field) const = 0;
};

struct Template {
    double margin = 10;         // millimetres on every side of an A4 portrait page
    Band title;                 // once, at the top of the first page
    Band detail;                // once per record
    Band summary;               // after the last record
    DataSource* data = nullptr; // not owned; no source prints no detail
    std::optional<QDate> date;  // the system date to print; today when unset
    // Told after each page is laid out, with the pages done so far; answering false stops the
    // report there (render throws Cancelled). A long report can so be given up by its user.
    std::function<bool(int pagesDone)> onPage;

    // The element of that name in any band; throws std::out_of_range when there is none.
    Element& element(const QString& name);
    const Element& element(const QString& name) const;
};

// A report that cannot be made: a picture file that cannot be read, a printer that refuses the
// job. Its text is meant for the user.
class ReportError : public Error {
public:
    using Error::Error;
};

// A report given up by its user while it was laid out; nothing about it needs telling.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "report cancelled"; }
};

// The picture in a file; throws ReportError naming the file when it is missing or not a picture.
QImage loadPicture(const QString& path);

// Paints the template on a device whose page is A4 portrait with its origin at the paper's corner.
// Throws Cancelled when the template's onPage says so.
void render(const Template& report, QPainter& painter, QPagedPaintDevice& device);

// Writes the report to a PDF file; false when the file cannot be written. A cancelled report
// leaves no file and throws Cancelled.
bool writePdf(const Template& report, const QString& path);

// Prints the report on A4 portrait, taking the margins from the template. A cancelled report
// aborts the job, so no part of it reaches the paper, and throws Cancelled.
bool print(const Template& report, QPrinter& printer);

// The same on the printer of a preview window, whose pages stay when the report is cancelled (the
// window is closed instead).
bool paintPreview(const Template& report, QPrinter& printer);

} // namespace tv::report
