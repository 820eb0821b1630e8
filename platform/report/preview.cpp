/*
 * Shows a report template in Qt's print preview on a full A4 page and adds a Save PDF action. Each
 * repaint the preview asks for goes through paintPreview with a progress window, and a cancel
 * closes the dialog. Saving runs writePdf under a fresh progress, remembers the folder for the
 * next save during this run, and reports a write failure through the message sink.
 */
#include "platform/report/preview.h"

#include "platform/report/progress.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace tv::report {

namespace {

// Where the last PDF went, offered again for the next one during this run.
QString& lastPdfFolder() {
    // Computed once, on the first call: the Documents folder when it exists, otherwise home. Later
    // successful saves overwrite it through the returned reference.
    static QString folder = [] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    }();
    return folder;
}

} // namespace

PreviewDialog::PreviewDialog(const Template& report, const QString& title, const QString& pdfName,
                             MessageSink message, QWidget* parent)
    : QPrintPreviewDialog(parent), report_(report), pdfName_(pdfName), message_(std::move(message)) {
    setObjectName(QStringLiteral("previewrelatorio"));
    setWindowTitle(title);
    // Full page with zero margins matches what render needs: origin at the paper's corner, margins
    // taken from the template.
    printer()->setFullPage(true);
    printer()->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer()->setDocName(title);
    // Each repaint builds its own ReportProgress, and the followed copy points to it, so it is
    // used only inside this try. The queued reject runs after this handler has returned, closing
    // the dialog outside the paint.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        try {
            ReportProgress progress(this);
            paintPreview(progress.follow(report_), *target);
        } catch (const Cancelled&) {
            // Given up while its pages were made: the window closes, as ESC would close it.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    });

    // Parented to the dialog, which deletes it.
    savePdf_ =
        new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Salvar PDF"), this);
    savePdf_->setObjectName(QStringLiteral("acsalvapdf"));
    savePdf_->setToolTip(QStringLiteral("Salvar o relatório em um arquivo PDF"));
    connect(savePdf_, &QAction::triggered, this, &PreviewDialog::savePdf);
    // When the preview has no QToolBar child, the action goes on the dialog itself.
    if (auto* toolbar = findChild<QToolBar*>()) {
        // First on the bar, where a narrow window never hides it.
        const QList<QAction*> actions = toolbar->actions();
        // On an empty bar, insertAction with nullptr appends.
        QAction* before = actions.isEmpty() ? nullptr : actions.first();
        toolbar->insertAction(before, savePdf_);
        // Inserted before the old first action, so the separator sits between Save PDF and the
        // preview's own buttons.
        toolbar->insertSeparator(before);
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(savePdf_))) {
            button->setObjectName(QStringLiteral("btsalvapdf"));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    } else {
        addAction(savePdf_); // still reachable by its shortcut
    }
    // Set in either branch, so the save shortcut works whether or not a button exists.
    savePdf_->setShortcut(QKeySequence::Save);

    // A whole A4 page readable on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Width is three quarters of the height, at least 900 and no wider than the screen. On a
        // 1920x1040 available area that is min(1920, max(900, 780)) = 900 wide and 936 tall.
        resize(qMin(area.width(), qMax(900, area.height() * 3 / 4)), area.height() * 9 / 10);
    }
}

// Cancelling the file dialog, or an empty selection, changes nothing. A name typed without a
// suffix gets .pdf from setDefaultSuffix.
void PreviewDialog::savePdf() {
    QFileDialog dialog(this, QStringLiteral("Salvar relatório em PDF"));
    dialog.setObjectName(QStringLiteral("salvapdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Arquivos PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Opens where the last saved PDF went, with pdfName_ proposed.
    dialog.setDirectory(lastPdfFolder());
    dialog.selectFile(pdfName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    savePdfTo(dialog.selectedFiles().constFirst());
}

// The progress lives only inside the try, so its window is gone before any message box appears.
// The folder is remembered only after a successful write.
bool PreviewDialog::savePdfTo(const QString& path) {
    bool written = false;
    try {
        ReportProgress progress(this);
        written = writePdf(progress.follow(report_), path);
    } catch (const Cancelled&) {
        return false; // given up by the user, who needs no message about it
    }
    if (written) {
        lastPdfFolder() = QFileInfo(path).absolutePath();
        return true;
    }
    // Without a sink, a failed write is reported by the false result alone.
    if (message_)
        message_(QStringLiteral("Não foi possível gravar o arquivo \"%1\": verifique a pasta e se o arquivo "
                                "não está aberto em outro programa.")
                     .arg(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace tv::report
