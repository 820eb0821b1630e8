/*
 * Checks that the machine has a default printer and prints a report there at high resolution. A
 * missing printer and a refused job both become ReportError with text for the user.
 */
#include "platform/report/printing.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace tv::report {

// No printers at all is tested first, since then there is no default either, and the message names
// that case.
QString missingPrinter() {
    if (QPrinterInfo::availablePrinters().isEmpty())
        return QStringLiteral(
            "Nenhuma impressora está instalada neste computador: o relatório não foi impresso.");
    if (QPrinterInfo::defaultPrinter().isNull())
        return QStringLiteral("Nenhuma impressora foi escolhida como padrão neste computador: o relatório "
                              "não foi impresso.");
    return QString();
}

void printOnDefaultPrinter(const Template& report, const QString& jobName) {
    if (const QString why = missingPrinter(); !why.isEmpty())
        throw ReportError(why);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setDocName(jobName);
    if (!print(report, printer))
        throw ReportError(
            QStringLiteral("A impressora \"%1\" não aceitou o relatório.").arg(info.printerName()));
}

} // namespace tv::report
