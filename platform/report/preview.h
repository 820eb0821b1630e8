#pragma once

#include "platform/report/report.h"

#include <QPrintPreviewDialog>
#include <QString>
#include <functional>

class QAction;

namespace tv::report {

// How the report windows tell the user that something failed; the program shows it in its own
// message box.
using MessageSink = std::function<void(const QString& text)>;

// The pages of a report on screen, drawn by the same routine that prints them, with the usual
// print button and one more that saves the report as a PDF file: a shop sends its list by e-mail
// far more often than it prints it.
class PreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // `pdfName` is the file name offered when saving; the template is copied, its data sources
    // must outlive the window.
    PreviewDialog(const Template& report, const QString& title, const QString& pdfName, MessageSink message,
                  QWidget* parent = nullptr);

    // Asks where to save, then writes the PDF; a file that cannot be written is reported through
    // the message sink and nothing else changes.
    void savePdf();
    // Writes the PDF to a path chosen already; false (and the message) when it cannot, false alone
    // when the user gave it up.
    bool savePdfTo(const QString& path);

    QAction* savePdfAction() const { return savePdf_; }

private:
    Template report_;
    QString pdfName_;
    MessageSink message_;
    QAction* savePdf_ = nullptr;
};

} // namespace tv::report
