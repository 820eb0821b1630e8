// The report engine, checked on its real output: each test writes a PDF and reads the words'
// positions back with poppler's pdftotext.
#include "platform/report/preview.h"
#include "platform/report/progress.h"
#include "platform/report/report.h"
#include "tests/common/modal.h"
#include "tests/common/pdfpages.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tv::report;

namespace {

// Every position check below accepts a difference of less than half a millimetre from where
// pdftotext reads the word.
constexpr double tolerance = 0.5; // millimetres

using tv::test::Page;
using tv::test::readPdf;
using tv::test::Word;

// Matches whole words only, as pdftotext splits them, so "Total R$" is found as "Total" and "R$"
// separately.
QList<Word> find(const Page& page, const QString& text) {
    QList<Word> found;
    for (const Word& word : page)
        if (word.text == text)
            found.append(word);
    return found;
}

// Rows are counted from 0, and first() rewinds, so the engine may walk the source more than once.
class RowSource : public DataSource {
public:
    explicit RowSource(int rows) : rows_(rows) {}
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    bool eof() const override { return row_ >= rows_; }
    // How many rows were walked past: 400 after a full walk of 400 rows, fewer when a report stops
    // early.
    int rowsRead() const { return row_; }
    QString text(const QString& field) const override {
        if (field == QLatin1String("num"))
            return QStringLiteral("Row%1").arg(row_ + 1, 3, 10, QLatin1Char('0'));
        if (field == QLatin1String("valor"))
            return QStringLiteral("1.234,%1").arg(row_ % 100, 2, 10, QLatin1Char('0'));
        return QStringLiteral("?");
    }

private:
    int rows_;
    int row_ = 0;
};

// One record that is never walked, as a company record printed in a title band.
class FixedSource : public DataSource {
public:
    void first() override {}
    void next() override {}
    bool eof() const override { return true; }
    QString text(const QString& field) const override {
        return field == QLatin1String("fantasia") ? "ACME" : "?";
    }
};

// Every text element is 6 mm tall in 12-point type; only the kind, text, box and alignment vary.
Element text(Kind kind, const QString& text, double left, double top, double width,
             Align align = Align::Left) {
    Element e;
    e.kind = kind;
    e.text = text;
    e.left = left;
    e.top = top;
    e.width = width;
    e.height = 6;
    e.fontSize = 12;
    e.align = align;
    return e;
}

// Band heights in millimetres, reused by the layout arithmetic of detailRowsFlowOverPages.
constexpr double titleHeight = 20, detailHeight = 7, summaryHeight = 15;

// Title: a label at (20, 5) and a centred one over the whole width; detail: a row number and a
// right-aligned value; summary: "Total R$".
Template cheques(DataSource* data) {
    Template t;
    t.title.height = titleHeight;
    t.title.elements = {text(Kind::Label, QStringLiteral("CHEQUES"), 20, 5, 60),
                        text(Kind::Label, QStringLiteral("Centred"), 0, 12, 190, Align::Center)};
    t.detail.height = detailHeight;
    t.detail.elements = {text(Kind::DataText, QStringLiteral("num"), 0, 0.5, 30),
                         text(Kind::DataText, QStringLiteral("valor"), 150, 0.5, 40, Align::Right)};
    t.summary.height = summaryHeight;
    t.summary.topLine = true;
    t.summary.elements = {text(Kind::Label, QStringLiteral("Total R$"), 100, 2, 50)};
    t.data = data;
    return t;
}

QStringList rowNames(const Page& page) {
    QStringList names;
    for (const Word& word : page)
        if (word.text.startsWith(QLatin1String("Row")))
            names.append(word.text);
    return names;
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Each call overwrites the same report.pdf, and qFatal ends the whole test run when the PDF
    // cannot be written.
    QList<Page> writeAndRead(const Template& t) {
        const QString path = dir_.filePath(QStringLiteral("report.pdf"));
        if (!writePdf(t, path))
            qFatal("cannot write %s", qPrintable(path));
        return readPdf(path);
    }

private slots:
    void titleOnlyOnFirstPageAtItsPosition() {
        RowSource rows(100);
        const QList<Page> pages = writeAndRead(cheques(&rows));
        // 100 rows make 36 + 39 + 25 rows over three pages.
        QCOMPARE(pages.size(), 3);
        const QList<Word> title = find(pages[0], QStringLiteral("CHEQUES"));
        QCOMPARE(title.size(), 1);
        // The label placed at (20, 5) lands at (30, 15) because the 10 mm page margin is added on
        // both axes.
        QVERIFY2(qAbs(title[0].left - 30) < tolerance, qPrintable(QString::number(title[0].left)));
        QVERIFY2(qAbs(title[0].top - 15) < tolerance, qPrintable(QString::number(title[0].top)));
        for (int page = 1; page < pages.size(); ++page)
            QVERIFY(find(pages[page], QStringLiteral("CHEQUES")).isEmpty());
    }

    void detailRowsFlowOverPages_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::addColumn<int>("summaryPage");
        // Page 1 holds (277 - 20) / 7 = 36 rows, the next pages 277 / 7 = 39.
        QTest::newRow("empty") << 0 << QList<int>{0} << 0;
        QTest::newRow("one") << 1 << QList<int>{1} << 0;
        // 34 rows end at 20 + 34 × 7 = 258 mm, and the 15 mm summary reaches 273, within 277.
        QTest::newRow("summary just fits") << 34 << QList<int>{34} << 0;
        // 35 rows end at 265 mm; the summary would reach 280, so it goes alone to page 2.
        QTest::newRow("summary just misses") << 35 << QList<int>{35, 0} << 1;
        // 36 rows fill page 1 to 272 mm, leaving no room for the summary.
        QTest::newRow("page full, summary moves on") << 36 << QList<int>{36, 0} << 1;
        // 36 + 39 = 75 rows fill two pages, and the last 25 share page 3 with the summary.
        QTest::newRow("three pages") << 100 << QList<int>{36, 39, 25} << 2;
    }
    void detailRowsFlowOverPages() {
        QFETCH(int, records);
        QFETCH(QList<int>, rowsPerPage);
        QFETCH(int, summaryPage);
        RowSource rows(records);
        const QList<Page> pages = writeAndRead(cheques(&rows));
        // rowsPerPage has one entry per page, so the page count is checked before indexing it.
        QCOMPARE(pages.size(), rowsPerPage.size());

        QStringList all;
        for (int page = 0; page < pages.size(); ++page) {
            const QStringList names = rowNames(pages[page]);
            QCOMPARE(names.size(), rowsPerPage[page]);
            all += names;
            // 287 mm is the paper's 297 minus the 10 mm bottom margin.
            for (const Word& word : pages[page])
                QVERIFY2(word.bottom <= 287 + tolerance, qPrintable(word.text));
        }
        QStringList expected;
        for (int i = 1; i <= records; ++i)
            expected.append(QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0')));
        // Every row appears exactly once, in order, across the pages.
        QCOMPARE(all, expected);

        // The summary once, below the last row, on its page only.
        for (int page = 0; page < pages.size(); ++page)
            QCOMPARE(find(pages[page], QStringLiteral("Total")).size(), page == summaryPage ? 1 : 0);
        const Word total = find(pages[summaryPage], QStringLiteral("Total"))[0];
        QCOMPARE(find(pages[summaryPage], QStringLiteral("R$")).size(), 1);
        // For example, 34 rows on page 1 give 12 + 20 + 238 = 270 mm, and 100 rows with 25 on page
        // 3 give 12 + 175 = 187 mm.
        double expectedTop = 10 + 2; // a summary on a new page starts at the margin
        if (summaryPage == 0)
            expectedTop += titleHeight + records * detailHeight;
        else if (rowsPerPage[summaryPage] > 0)
            expectedTop += rowsPerPage[summaryPage] * detailHeight;
        QVERIFY2(qAbs(total.top - expectedTop) < tolerance, qPrintable(QString::number(total.top)));
        // Every row on the summary's page must end above the summary's top.
        for (const Word& row : pages[summaryPage])
            if (row.text.startsWith(QLatin1String("Row")))
                QVERIFY(row.bottom < total.top);
    }

    void alignment() {
        RowSource rows(50);
        const QList<Page> pages = writeAndRead(cheques(&rows));
        // Right-aligned values end at the box's right edge: 10 + 150 + 40 mm.
        int values = 0;
        // Values are told apart from row names by their "1.234," prefix; 50 rows give 50 of them.
        for (const Page& page : pages)
            for (const Word& word : page)
                if (word.text.startsWith(QLatin1String("1.234,"))) {
                    ++values;
                    QVERIFY2(qAbs(word.right - 200) < tolerance, qPrintable(QString::number(word.right)));
                }
        QCOMPARE(values, 50);
        // The centred label's middle is the middle of its box, 10 + 190 / 2 mm.
        const QList<Word> centred = find(pages[0], QStringLiteral("Centred"));
        QCOMPARE(centred.size(), 1);
        QVERIFY2(qAbs((centred[0].left + centred[0].right) / 2 - 105) < tolerance,
                 qPrintable(QString::number(centred[0].left)));
    }

    void wordWrapKeepsTextInsideItsBox_data() {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("lines");
        QTest::newRow("wrapped") << true << 3;
        QTest::newRow("single line") << false << 1;
    }
    void wordWrapKeepsTextInsideItsBox() {
        QFETCH(bool, wrap);
        QFETCH(int, lines);
        Template t;
        t.title.height = 40;
        // After the margin the box spans 60 to 75 mm; with wrapping, the three words are expected
        // on three lines.
        Element e = text(Kind::Label, QStringLiteral("alpha beta gamma"), 50, 0, 15);
        e.height = 30;
        e.wordWrap = wrap;
        t.title.elements = {e};
        const QList<Page> pages = writeAndRead(t);
        QCOMPARE(pages.size(), 1);
        QList<double> tops;
        for (const Word& word : pages[0]) {
            QVERIFY2(word.left >= 60 - tolerance, qPrintable(word.text));
            // Tops are rounded to a tenth of a millimetre, so words on one line count as a single
            // top.
            if (!tops.contains(qRound(word.top * 10) / 10.0))
                tops.append(qRound(word.top * 10) / 10.0);
        }
        if (wrap) {
            // Three words in all, each ending within the box's right edge at 75 mm; unwrapped text
            // is checked only for its left edge and its single line.
            QCOMPARE(pages[0].size(), 3);
            for (const Word& word : pages[0])
                QVERIFY2(word.right <= 75 + tolerance, qPrintable(word.text));
        }
        QCOMPARE(tops.size(), lines);
    }

    void systemDateAndDataTextsInBands() {
        RowSource rows(0);
        Template t = cheques(&rows);
        // A system date element has no text of its own: it prints t.date, here as 07/03/2024,
        // right-aligned to end at 150 + 40 + 10 = 200 mm.
        Element date = text(Kind::SystemDate, QString(), 150, 5, 40, Align::Right);
        t.title.elements.push_back(date);
        t.date = QDate(2024, 3, 7);
        const QList<Page> pages = writeAndRead(t);
        const QList<Word> found = find(pages[0], QStringLiteral("07/03/2024"));
        QCOMPARE(found.size(), 1);
        QVERIFY(qAbs(found[0].right - 200) < tolerance);
        QVERIFY(qAbs(found[0].top - 15) < tolerance);
    }

    // A data text may read its own source: the title shows a record that the detail band does
    // not walk. Elements are reached by name to be filled in.
    void elementsWithTheirOwnSourceAndName() {
        RowSource rows(3);
        FixedSource company;
        Template t = cheques(&rows);
        Element name = text(Kind::DataText, QStringLiteral("fantasia"), 100, 5, 60);
        name.source = &company;
        t.title.elements.push_back(name);
        t.summary.elements.back().name = QStringLiteral("total");
        // element() gives a reference, so this changes the summary label in place; an unknown name
        // throws std::out_of_range, as the next line checks.
        t.element(QStringLiteral("total")).text = QStringLiteral("Soma");
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, t.element(QStringLiteral("logo")));
        const QList<Page> pages = writeAndRead(t);
        const QList<Word> acme = find(pages[0], QStringLiteral("ACME"));
        QCOMPARE(acme.size(), 1);
        // 110 mm is the element's left of 100 plus the margin; the company text is printed even
        // though its source is always at eof.
        QVERIFY(qAbs(acme[0].left - 110) < tolerance);
        QCOMPARE(rowNames(pages[0]).size(), 3);
        QCOMPARE(find(pages[0], QStringLiteral("Soma")).size(), 1);
        // The label now reads "Soma", so "Total" no longer appears.
        QCOMPARE(find(pages[0], QStringLiteral("Total")).size(), 0);
    }

    void picturesFromFiles_data() {
        QTest::addColumn<QByteArray>("contents"); // empty: no file
        QTest::addColumn<QString>("error");       // empty: it loads
        // A 6 × 4 bitmap is encoded in memory with Qt and written to the file only in its own row.
        QByteArray bmp;
        {
            QImage image(6, 4, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "BMP");
        }
        QTest::newRow("a bitmap") << bmp << QString();
        QTest::newRow("no file") << QByteArray() << "não foi encontrado.";
        QTest::newRow("not a picture") << QByteArray("just text") << "não contém uma imagem válida.";
    }
    void picturesFromFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        const QString path = dir_.filePath(QStringLiteral("logo.bmp"));
        // Removed first so that one row's file does not remain for the next, which the "no file"
        // row depends on.
        QFile::remove(path);
        if (!contents.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        if (error.isEmpty()) {
            QCOMPARE(loadPicture(path).size(), QSize(6, 4));
            return;
        }
        try {
            loadPicture(path);
            QFAIL("no error");
        } catch (const ReportError& e) {
            // The error text is the path in quotes followed by the row's ending.
            QCOMPARE(e.text(), QStringLiteral("O arquivo de imagem \"%1\" %2").arg(path, error));
        }
    }

    // Printing lays the page out as the PDF does: margins measured from the paper's corner.
    void printerPlacesAsThePdf() {
        RowSource rows(60);
        const Template t = cheques(&rows);
        const QString printed = dir_.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        // The printer writes PDF too, so both outputs are read back the same way.
        QVERIFY(print(t, printer));
        const QList<Page> direct = writeAndRead(t), onPrinter = readPdf(printed);
        QCOMPARE(onPrinter.size(), direct.size());
        for (const QString& word :
             {QStringLiteral("CHEQUES"), QStringLiteral("Row001"), QStringLiteral("Row060")}) {
            // Row060 is on the second page, since page 1 holds 36 rows.
            const int page = word == QLatin1String("Row060") ? 1 : 0;
            const QList<Word> a = find(direct[page], word), b = find(onPrinter[page], word);
            QCOMPARE(a.size(), 1);
            QCOMPARE(b.size(), 1);
            QVERIFY2(qAbs(a[0].left - b[0].left) < tolerance && qAbs(a[0].top - b[0].top) < tolerance,
                     qPrintable(word));
        }
    }

    // The preview's PDF button writes through the same routine; a file that cannot be written
    // is told through the program's message sink.
    void previewSavesPdf() {
        RowSource rows(5);
        QStringList messages;
        PreviewDialog preview(cheques(&rows), QStringLiteral("Listagem"), QStringLiteral("lista.pdf"),
                              [&](const QString& text) { messages << text; });
        QCOMPARE(preview.objectName(), QStringLiteral("previewrelatorio"));
        QVERIFY(preview.findChild<QToolButton*>(QStringLiteral("btsalvapdf")));
        QCOMPARE(preview.savePdfAction()->text(), QStringLiteral("Salvar PDF"));
        const QString saved = dir_.filePath(QStringLiteral("salvo.pdf"));
        QVERIFY(preview.savePdfTo(saved));
        QVERIFY(messages.isEmpty());
        QCOMPARE(rowNames(readPdf(saved)[0]).size(), 5);
        // The directory does not exist under /proc, so the write fails and the sink receives one
        // message naming the path in quotes.
        QVERIFY(!preview.savePdfTo(QStringLiteral("/proc/nada/salvo.pdf")));
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(QStringLiteral("\"/proc/nada/salvo.pdf\"")), qPrintable(messages[0]));
    }

    // A report given up from its page progress stops there: the rest of its rows are not read, a
    // PDF leaves no file and the preview closes; one that goes on hears every page but the last.
    void givingAReportUp_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("stopAfter"); // 0: never
        // Four outputs, each run once given up after page 2 and once to the end: eight rows.
        for (const char* output : {"pdf", "printer", "preview", "preview's PDF"}) {
            QTest::addRow("%s given up", output) << QString(output) << 2;
            QTest::addRow("%s to the end", output) << QString(output) << 0;
        }
    }

    void givingAReportUp() {
        QFETCH(QString, output);
        QFETCH(int, stopAfter);
        // 400 rows make eleven pages, so stopping after page 2 leaves rows unread.
        RowSource rows(400);
        Template t = cheques(&rows);
        QList<int> told;
        t.onPage = [&](int pagesDone) {
            told << pagesDone;
            // Returning false gives the report up: with stopAfter 2, the call for page 2 is the
            // last.
            return stopAfter == 0 || pagesDone < stopAfter;
        };
        const QString path = dir_.filePath(QStringLiteral("desistido.pdf"));
        QFile::remove(path);
        bool cancelled = false;
        QStringList messages;
        if (output == QLatin1String("pdf") || output == QLatin1String("printer")) {
            try {
                if (output == QLatin1String("pdf")) {
                    QVERIFY(writePdf(t, path));
                } else {
                    QPrinter printer(QPrinter::HighResolution);
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(path);
                    QVERIFY(print(t, printer));
                }
            } catch (const Cancelled&) {
                cancelled = true;
            }
        } else {
            PreviewDialog preview(t, QStringLiteral("Listagem"), QStringLiteral("lista.pdf"),
                                  [&](const QString& text) { messages << text; });
            if (output == QLatin1String("preview")) {
                // A preview that is not given up stays open until the user closes it.
                QTimer::singleShot(3000, &preview, &QDialog::accept);
                // A dialog that was given up ends Rejected; one that ran to the end is closed by
                // the timer and ends Accepted.
                cancelled = preview.exec() == QDialog::Rejected;
            } else {
                told.clear(); // the preview may have laid its pages out already
                cancelled = !preview.savePdfTo(path);
            }
        }
        QCOMPARE(cancelled, stopAfter > 0);
        QVERIFY(messages.isEmpty()); // giving up is not a failure to tell
        if (stopAfter > 0) {
            // The last page told is the one whose call returned false.
            QCOMPARE(told.last(), stopAfter);
            QVERIFY2(rows.rowsRead() < 400, qPrintable(QString::number(rows.rowsRead())));
            // Only the direct PDF and the preview's PDF are checked for a file left behind.
            if (output != QLatin1String("printer") && output != QLatin1String("preview"))
                QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(rows.rowsRead(), 400);
            if (output != QLatin1String("preview")) {
                // 400 rows take 36 + 9 × 39 = 387 rows on ten pages and 13 more on the eleventh,
                // so onPage is told 1 to 10.
                const int pages = int(readPdf(path).size());
                QVERIFY(pages > 2);
                QList<int> expected;
                for (int page = 1; page < pages; ++page)
                    expected << page;
                QCOMPARE(told, expected);
            }
        }
    }

    // A long report shows the busy cursor from the start and then a window counting its pages; ESC
    // there gives the report up, and the cursor comes back.
    void progressWindowGivesTheReportUp() {
        // 100000 rows keep the report going long enough for the progress window to come up.
        RowSource rows(100000);
        Template t = cheques(&rows);
        Qt::CursorShape atFirstPage = Qt::ArrowCursor;
        t.onPage = [&](int pagesDone) {
            // The cursor is sampled at the first page, early in the run.
            if (pagesDone == 1 && QApplication::overrideCursor())
                atFirstPage = QApplication::overrideCursor()->shape();
            return true;
        };
        const QString path = dir_.filePath(QStringLiteral("longo.pdf"));
        // Shared so that the watch's copy of the lambda writes where the test later reads.
        auto seenName = std::make_shared<QString>();
        // Whatever modal window opens has its name recorded and then receives an Escape key press.
        const tv::test::ModalWatch watch = tv::test::whenModal([seenName](QWidget* modal) {
            *seenName = modal->objectName();
            tv::test::pressKey(modal, Qt::Key_Escape);
        });
        bool cancelled = false;
        try {
            tv::report::ReportProgress progress(nullptr, 0);
            writePdf(progress.follow(t), path);
        } catch (const Cancelled&) {
            cancelled = true;
        }
        // Escape must cancel the run: no PDF is left, fewer rows are read, the cursor is restored
        // and no modal window remains.
        QVERIFY(cancelled);
        QCOMPARE(*seenName, QStringLiteral("progresso"));
        QCOMPARE(atFirstPage, Qt::WaitCursor);
        QVERIFY(rows.rowsRead() < 100000);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Shapes and pictures leave no words, so their pixels are read from a raster of the page.
    void framesRulesAndPictures_data() {
        QTest::addColumn<QPointF>("mm");
        QTest::addColumn<QColor>("colour");
        // A frame at (20, 20) 50 x 30, a rule at (100, 20) 60 x 0.5, a red picture at (100, 40)
        // 40 x 20, all in the title band, shifted by the 10 mm margin.
        QTest::newRow("frame left edge") << QPointF(30, 45) << QColor(Qt::black);
        // The frame's bottom edge is at 20 + 30 + 10 = 60 mm, and its left edge at 30 mm.
        QTest::newRow("frame bottom edge") << QPointF(55, 60) << QColor(Qt::black);
        QTest::newRow("inside frame") << QPointF(55, 45) << QColor(Qt::white);
        // The rule spans 30 to 30.5 mm down the page, so 30.25 is its middle and 31.5 lies below
        // it.
        QTest::newRow("rule") << QPointF(140, 30.25) << QColor(Qt::black);
        QTest::newRow("below rule") << QPointF(140, 31.5) << QColor(Qt::white);
        // The picture covers 110 to 150 mm across and 50 to 70 mm down; the 4 × 4 image is
        // stretched to fill it, so red reaches near its far corner.
        QTest::newRow("picture corner") << QPointF(111, 51) << QColor(Qt::red);
        QTest::newRow("picture stretched") << QPointF(149, 69) << QColor(Qt::red);
        QTest::newRow("right of picture") << QPointF(151, 60) << QColor(Qt::white);
    }
    void framesRulesAndPictures() {
        QFETCH(QPointF, mm);
        QFETCH(QColor, colour);
        Template t;
        t.title.height = 80;
        Element frame;
        frame.kind = Kind::Frame;
        // A 0.5 mm line is five pixels wide at the resolution used below.
        frame.left = 20, frame.top = 20, frame.width = 50, frame.height = 30, frame.lineWidth = 0.5;
        Element rule;
        rule.kind = Kind::Rule;
        rule.left = 100, rule.top = 20, rule.width = 60, rule.height = 0.5;
        Element picture;
        picture.kind = Kind::Picture;
        picture.left = 100, picture.top = 40, picture.width = 40, picture.height = 20;
        picture.picture = QImage(4, 4, QImage::Format_RGB32);
        picture.picture.fill(Qt::red);
        t.title.elements = {frame, rule, picture};
        const QString pdf = dir_.filePath(QStringLiteral("shapes.pdf"));
        QVERIFY(writePdf(t, pdf));
        const QString png = dir_.filePath(QStringLiteral("shapes"));
        // 254 dots per inch because an inch is 25.4 mm, which makes pixel coordinates the
        // millimetres times ten.
        QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), pdf, png}),
                 0);
        const QImage page(png + QStringLiteral(".png")); // 10 pixels per millimetre
        // A4 is 595.28 x 841.89 points, so poppler may round a pixel up.
        QVERIFY2(qAbs(page.width() - 2100) <= 1 && qAbs(page.height() - 2970) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(page.width()).arg(page.height())));
        // Millimetres times ten, rounded: (140, 30.25) reads pixel (1400, 303).
        const QColor actual = page.pixelColor(qRound(mm.x() * 10), qRound(mm.y() * 10));
        // Each channel may differ from the expected colour by less than 40, which leaves room for
        // anti-aliased edges.
        QVERIFY2(qAbs(actual.red() - colour.red()) < 40 && qAbs(actual.green() - colour.green()) < 40 &&
                     qAbs(actual.blue() - colour.blue()) < 40,
                 qPrintable(actual.name()));
    }
};

// QTEST_MAIN creates the application object that the widget tests need and runs every private slot
// of TestReport.
QTEST_MAIN(TestReport)
#include "test_report.moc"
