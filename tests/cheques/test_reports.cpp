// The cheque list and the cheque sheet, made on the demo working directory the way the list
// window's commands make them and read back from their PDF with poppler: the texts, where they
// stand, how the list flows over pages, and the pictures. The commands themselves are worked
// through their buttons: the preview window, its PDF button, and printing on a machine without a
// printer.
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/uprinc.h"
#include "cheques/uqrcheques.h"
#include "cheques/uqrimagem.h"
#include "tests/common/demoprogram.h"
#include "tests/common/gridview.h"
#include "tests/common/modal.h"
#include "tests/common/pdfpages.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using tv::test::findPhrase;
using tv::test::Page;
using tv::test::Word;

namespace {

constexpr double kMargin = 10;
constexpr double kTolerance = 0.5; // millimetres

// The list's bands, in millimetres: the title band, one line a cheque, the summary, and where the
// printable area of an A4 page ends.
constexpr double kTitle = 46.6, kLine = 5.0, kSummary = 7.4, kPageBottom = 297 - kMargin;

enum class At { Left, Centre, Right };

// A text and the box it must stand in, millimetres from the band's corner.
struct Placed {
    QString text;
    double left, top, width;
    At at;
};

// Where a text stands on the page against where its box says it must: empty when it is there.
QString misplaced(const Page& page, const Placed& p, double bandTop) {
    const double top = kMargin + bandTop + p.top;
    const double left = kMargin + p.left, right = left + p.width;
    const double expected = p.at == At::Left ? left : p.at == At::Right ? right : (left + right) / 2;
    // The same text may stand twice on a line (a cheque due the day it was written): the one
    // nearest the box is the box's.
    std::optional<double> found;
    for (const Word& w : tv::test::findPhrases(page, p.text, top)) {
        const double x = p.at == At::Left ? w.left : p.at == At::Right ? w.right : w.centre();
        if (!found || qAbs(x - expected) < qAbs(*found - expected))
            found = x;
    }
    if (!found)
        return QString("\"%1\" is not on the line at %2 mm").arg(p.text).arg(top);
    if (qAbs(*found - expected) >= kTolerance)
        return QString("\"%1\" at %2 mm instead of %3 mm").arg(p.text).arg(*found).arg(expected);
    return QString();
}

// The company header of both reports, with the demo company's data as the database holds it.
QList<Placed> companyHeader() {
    const auto company = [](const char* field) {
        return dm->qrsistema.text(field);
    };
    return {
        {company("fantasia"), 44.2, 1.1, 143.1, At::Centre},
        {company("razao"), 44.5, 8.7, 143.1, At::Centre},
        {"Endereço", 43.9, 14.3, 19.1, At::Left},
        {company("endereco"), 63.8, 14.3, 123.3, At::Left},
        {"Bairro", 44.2, 18.5, 15.1, At::Left},
        {company("bairro"), 63.8, 18.0, 51.1, At::Left},
        {"Cidade", 43.9, 23.0, 17.5, At::Left},
        {company("cidade"), 63.0, 23.5, 60.9, At::Left},
        {"UF", 124.4, 23.5, 5.8, At::Left},
        {company("uf"), 130.7, 23.5, 6.9, At::Centre},
        {"Fone(s)", 43.9, 27.3, 17.5, At::Left},
        {company("telefone"), 63.0, 27.8, 115.6, At::Left},
        {"Listagem de CHEQUES", 1.9, 34.4, 63.0, At::Left},
        {"Relatório emitido em :", 131.0, 34.9, 34.7, At::Left},
        {QDate::currentDate().toString("dd/MM/yyyy"), 167.0, 34.7, 0, At::Left},
    };
}

// A column of the list: its heading in a box of the title band, its field in each line.
struct Column {
    const char* heading;
    double headingLeft, headingWidth;
    const char* field;
    double left, width;
    At at;
};
const Column kColumns[] = {
    {"Nome do Titular do cheque", 0.0, 76.7, "nome", 0.8, 74.9, At::Left},
    {"Valor R$", 77.3, 16.9, "valor", 77.8, 16.4, At::Right},
    {"Vencim.", 94.7, 18.0, "vencimento", 95.2, 16.9, At::Centre},
    {"Banco", 113.2, 38.6, "banco", 113.2, 37.6, At::Centre},
    {"Cheque Nro.", 152.4, 19.6, "documento", 152.9, 18.5, At::Centre},
    {"Data", 172.5, 16.9, "data", 172.8, 16.4, At::Centre},
};

// A heading centred in its box, 5.3 mm high, whose top is at `boxTop` of the title band.
QString headingMisplaced(const Page& page, const QString& heading, double left, double width, double boxTop) {
    const std::optional<Word> w = findPhrase(page, heading);
    if (!w)
        return QString("heading \"%1\" missing").arg(heading);
    const double top = kMargin + boxTop, centre = kMargin + left + width / 2;
    if (qAbs(w->centre() - centre) >= kTolerance)
        return QString("heading \"%1\" centred at %2 mm instead of %3 mm")
            .arg(heading)
            .arg(w->centre())
            .arg(centre);
    if (w->top < top || w->bottom > top + 5.3)
        return QString("heading \"%1\" outside its box (%2 to %3 mm)")
            .arg(heading)
            .arg(w->top)
            .arg(w->bottom);
    return QString();
}

// Where each line of the list and the summary must go, page by page, for so many cheques.
struct Flow {
    QList<QPair<int, double>> lines; // page and top of each cheque's line
    int summaryPage = 0;
    double summaryTop = 0;
    int pages = 1;
};
Flow listFlow(int cheques) {
    Flow flow;
    double y = kMargin + kTitle;
    int page = 0;
    const auto place = [&](double height) {
        if (y > kMargin && y + height > kPageBottom)
            ++page, y = kMargin;
        const double top = y;
        y += height;
        return top;
    };
    for (int i = 0; i < cheques; ++i) {
        const double top = place(kLine);
        flow.lines.append({page, top});
    }
    flow.summaryTop = place(kSummary);
    flow.summaryPage = page;
    flow.pages = page + 1;
    return flow;
}

// Another program's change to a database of the working directory.
void otherProgram(const QString& file, const QString& sql, const QVariantList& params = {}) {
    const QString name = "outro programa";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& p : params)
            q.addBindValue(p);
        if (!q.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// What the watchers saw while a command ran.
struct Watched {
    QString objectName;
    QString text; // the message of a message box
    bool savePdfButton = false;
};

QString textOf(QWidget* modal) {
    if (const auto* box = qobject_cast<QMessageBox*>(modal))
        return box->text();
    if (const auto* label = modal->findChild<QLabel*>("lbalerta"))
        return label->text();
    return QString();
}

} // namespace

class TestReports : public QObject {
    Q_OBJECT

    std::unique_ptr<tv::test::DemoProgram> program_;
    QString settingsDb_, mainDb_;
    QString withPicture_, withoutPicture_; // documents of two cheques of the demo
    QImage foto1_, foto2_;

    Ui::Tfrmprinc& ui() { return *frmprinc->ui(); }
    QString temp(const QString& name) { return program_->tempPath(name); }

    // The list window filtered by cheque number, as a user types it and presses the button.
    void filterByDocument(const QString& text) {
        ui().edtdocumento->setText(text);
        QTest::mouseClick(ui().btok, Qt::LeftButton);
    }

    QList<Page> listPdf(const QString& name) {
        Tqrcheque qrcheque;
        qrcheque.carregalogo(program_->workDir() + "/logo.bmp");
        qrcheque.settotal(ui().edttotal->text());
        const QString path = temp(name);
        if (!qrcheque.gravapdf(path))
            qFatal("cannot write %s", qPrintable(path));
        return tv::test::readPdf(path);
    }

    bool locate(const QString& documento) { return dm->tblcheque->locate("documento", documento); }

    // Clicks a command's button; `onModal` answers the first window that opens. Returns what it
    // saw, or an empty object name when no window opened.
    Watched runCommand(QPushButton* button, const std::function<void(QWidget*)>& onModal) {
        auto seen = std::make_shared<Watched>();
        const tv::test::ModalWatch watch = tv::test::whenModal([seen, onModal](QWidget* modal) {
            seen->objectName = modal->objectName();
            seen->text = textOf(modal);
            seen->savePdfButton = modal->findChild<QToolButton*>("btsalvapdf") != nullptr;
            onModal(modal);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        if (watch->leftOpen)
            qWarning("a window was left open and closed by force");
        return *seen;
    }

    static void pressEscape(QWidget* modal) { tv::test::pressKey(modal, Qt::Key_Escape); }
    static void pressEnter(QWidget* modal) { tv::test::pressKey(modal, Qt::Key_Return); }

    // On the preview window: the PDF button, a file name typed into the save dialog, then ESC.
    // `onAfterSave` is armed for a window that the save itself opens.
    static std::function<void(QWidget*)> saveFromPreview(const QString& path, bool* dialogSeen,
                                                         std::function<void(QWidget*)> afterSave = {},
                                                         std::shared_ptr<Watched> afterSeen = {}) {
        return [=](QWidget* preview) {
            auto* button = preview->findChild<QToolButton*>("btsalvapdf");
            if (!button)
                return pressEscape(preview);
            // Kept until the save is over: a window that it opens is answered by this watcher.
            auto next = std::make_shared<tv::test::ModalWatch>();
            const tv::test::ModalWatch fileWatch = tv::test::whenModal([=](QWidget* dialog) {
                *dialogSeen = dialog->objectName() == "salvapdf";
                if (afterSave)
                    *next = tv::test::whenModal([=](QWidget* modal) {
                        afterSeen->objectName = modal->objectName();
                        afterSeen->text = textOf(modal);
                        afterSave(modal);
                    });
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                if (!edit)
                    return pressEscape(dialog);
                edit->setText(path);
                QTest::keyClick(edit, Qt::Key_Return);
            });
            QTest::mouseClick(button, Qt::LeftButton);
            pressEscape(preview);
        };
    }

private slots:
    void initTestCase() {
        QVERIFY_THROWS_NO_EXCEPTION(program_ = std::make_unique<tv::test::DemoProgram>());
        settingsDb_ = program_->workDir() + "/dblocal.db";
        mainDb_ = program_->workDir() + "/dados/banco.db";
        QVERIFY(QFile::exists(program_->workDir() + "/logo.bmp"));

        // Two more copies of every demo cheque, numbered apart, make a list of three pages.
        for (const char* suffix : {"B", "C"})
            otherProgram(
                mainDb_,
                "INSERT INTO cheque (cnpj, nome, codigo, data, documento, valor, vencimento, banco, status) "
                "SELECT cnpj, nome, codigo, data, documento || ?, valor, vencimento, banco, status "
                "FROM cheque WHERE rid <= 40",
                {suffix});
        // A cheque with its picture, and one with a client but only a second picture, never printed.
        const auto pick = [](const QString& condition) {
            return dm->dbdados
                .selectValue("SELECT documento FROM cheque WHERE codigo IN (SELECT codigo FROM cliente) AND "
                             "valor IS NOT NULL AND " +
                             condition + " ORDER BY rid LIMIT 1")
                .toString();
        };
        withPicture_ = pick("foto1 IS NOT NULL");
        withoutPicture_ = pick("foto1 IS NULL AND rid <= 40");
        QVERIFY(!withPicture_.isEmpty() && !withoutPicture_.isEmpty());
        foto1_ = QImage::fromData(
            dm->dbdados.selectValue("SELECT foto1 FROM cheque WHERE documento = ?", {withPicture_})
                .toByteArray());
        QVERIFY(!foto1_.isNull());
        foto2_ = QImage(40, 20, QImage::Format_RGB32);
        foto2_.fill(Qt::red);
        QByteArray red;
        QBuffer buffer(&red);
        buffer.open(QIODevice::WriteOnly);
        foto2_.save(&buffer, "PNG");
        otherProgram(mainDb_, "UPDATE cheque SET foto2 = ? WHERE documento = ?", {red, withoutPicture_});

        frmprinc->show();
        frmprinc->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmprinc));
        QTRY_VERIFY(frmprinc->login().entrou);
        // The client register open, as any client lookup leaves it: the responsible client's
        // name is looked up in it.
        dm->tblcli->open();
        QCOMPARE(dm->tblcheque->recordCount(), 120);
    }

    void cleanupTestCase() { program_.reset(); }

    void init() {
        otherProgram(settingsDb_, "UPDATE path SET preview = 1");
        filterByDocument(QString());
    }

    // The list of the cheques shown: every line at its place under its heading, as many pages
    // as the lines need, the header and headings on the first page only, the total after the
    // last line.
    void listFlowsOverPages_data() {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<int>("cheques");
        QTest::addColumn<int>("pages");
        QTest::newRow("every cheque, three pages") << "" << 120 << 3;
        QTest::newRow("one page") << "B" << 40 << 1;
        QTest::newRow("empty list") << "ZZZ" << 0 << 1;
    }
    void listFlowsOverPages() {
        QFETCH(QString, documento);
        QFETCH(int, cheques);
        QFETCH(int, pages);
        filterByDocument(documento);
        tv::Table& t = *dm->tblcheque;
        QCOMPARE(t.recordCount(), cheques);
        const QList<Page> pdf = listPdf("lista.pdf");
        const Flow flow = listFlow(cheques);
        QCOMPARE(flow.pages, pages);
        QCOMPARE(pdf.size(), pages);

        for (const Placed& p : companyHeader())
            QVERIFY2(misplaced(pdf[0], p, 0).isEmpty(), qPrintable(misplaced(pdf[0], p, 0)));
        for (const Column& c : kColumns) {
            const QString wrong = headingMisplaced(pdf[0], c.heading, c.headingLeft, c.headingWidth, 40.7);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        for (int page = 1; page < pdf.size(); ++page) {
            QCOMPARE(tv::test::countPhrase(pdf[page], "Listagem de CHEQUES"), 0);
            QCOMPARE(tv::test::countPhrase(pdf[page], "Nome do Titular do cheque"), 0);
            QCOMPARE(tv::test::countPhrase(pdf[page], dm->qrsistema.text("razao")), 0);
        }

        // Each cheque's line in the table's order, its values as the list window shows them.
        QList<int> linesOnPage(pdf.size(), 0);
        for (int r = 0; r < cheques; ++r) {
            const auto [page, top] = flow.lines[r];
            ++linesOnPage[page];
            for (const Column& c : kColumns) {
                const QString text = t.textAt(r, t.field(c.field).index()).trimmed();
                if (text.isEmpty())
                    continue;
                const QString wrong = misplaced(pdf[page], {text, c.left, 0.5, c.width, c.at}, top - kMargin);
                QVERIFY2(wrong.isEmpty(),
                         qPrintable(QString("cheque %1, page %2: %3").arg(r).arg(page + 1).arg(wrong)));
            }
        }
        // Nothing else on the pages' lines: as many amounts as cheques.
        for (int page = 0; page < pdf.size(); ++page) {
            int amounts = 0;
            for (const Word& w : pdf[page])
                if (qAbs(w.right - (kMargin + 77.8 + 16.4)) < kTolerance && w.text.contains(','))
                    ++amounts;
            QCOMPARE(amounts, linesOnPage[page]);
        }

        // The summary after the last line, with the list window's total.
        const Page& last = pdf[flow.summaryPage];
        const double summary = flow.summaryTop - kMargin;
        const Placed label{"Total R$", 92.3, 0.8, 63.0, At::Right};
        QVERIFY2(misplaced(last, label, summary).isEmpty(), qPrintable(misplaced(last, label, summary)));
        const Placed total{ui().edttotal->text().trimmed(), 158.2, 0.8, 31.0, At::Right};
        QVERIFY2(misplaced(last, total, summary).isEmpty(), qPrintable(misplaced(last, total, summary)));
        int totals = 0;
        for (const Page& page : pdf)
            totals += tv::test::countPhrase(page, "Total R$");
        QCOMPARE(totals, 1);
        // Walking the list leaves it on its last cheque.
        QCOMPARE(t.recNo(), cheques);
    }

    // The label prints the window's text as it is, the spaces that right-align it included.
    void totalIsTheListWindowsText() {
        const QString shown = ui().edttotal->text();
        QVERIFY(shown.startsWith(' '));
        QCOMPARE(shown, formatavalor(double(dm->tblcheque->sumCents()) / 100.0));
        Tqrcheque qrcheque;
        qrcheque.settotal(shown);
        QCOMPARE(qrcheque.modelo().element("total").text, shown);
        // What the command prints is what the window shows at that moment, not a sum of its own.
        ui().edttotal->setText("   12.345,67");
        const QList<Page> pdf = listPdf("total.pdf");
        QVERIFY(findPhrase(pdf.last(), "12.345,67"));
        QVERIFY(!findPhrase(pdf.last(), shown.trimmed()));
    }

    // The frames and the logo, read from the page as a picture: the shapes leave no words.
    void listPageLooksRight() {
        filterByDocument("B");
        const QString pdf = temp("aparencia.pdf");
        {
            Tqrcheque qrcheque;
            qrcheque.carregalogo(program_->workDir() + "/logo.bmp");
            qrcheque.settotal(ui().edttotal->text());
            QVERIFY(qrcheque.gravapdf(pdf));
        }
        const QImage page = tv::test::pageImage(pdf, 0, temp("aparencia"));
        QCOMPARE(page.width(), 2100);
        const auto ink = [&](double x, double y) {
            return qGray(page.pixel(qRound(x * 10), qRound(y * 10))) < 128;
        };
        // Left edges of the logo frame, the company frame and the title strip; the heading boxes.
        for (const auto& [x, y] : std::initializer_list<std::pair<double, double>>{
                 {10.3, 25}, {52.6, 25}, {10.3, 47}, {199.7, 47}, {10.0, 53}, {87.3, 53}, {182.5, 53}})
            QVERIFY2(ink(x, y), qPrintable(QString("no line at %1, %2 mm").arg(x).arg(y)));
        QVERIFY(!ink(14, 53)); // inside the first heading box, beside its text
        const QImage logo(program_->workDir() + "/logo.bmp");
        QVERIFY(tv::test::pictureMatch(page, QRectF(11.9, 11.9, 38.4, 30.2), logo) > 0.9);
    }

    // The sheet of the selected cheque: its data under the headings, the picture of `foto1`
    // stretched to its frame, or the frame empty; the second picture never.
    void sheetOfTheSelectedCheque_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("with its picture") << true;
        QTest::newRow("without a picture") << false;
    }
    void sheetOfTheSelectedCheque() {
        QFETCH(bool, picture);
        tv::Table& t = *dm->tblcheque;
        QVERIFY(locate(picture ? withPicture_ : withoutPicture_));
        const int selected = t.recNo();
        const QString path = temp("ficha.pdf");
        {
            Tqrimagem qrimagem;
            qrimagem.carregalogo(program_->workDir() + "/logo.bmp");
            QVERIFY(qrimagem.gravapdf(path));
        }
        QCOMPARE(t.recNo(), selected);
        const QList<Page> pdf = tv::test::readPdf(path);
        QCOMPARE(pdf.size(), 1);
        for (const Placed& p : companyHeader())
            QVERIFY2(misplaced(pdf[0], p, 0).isEmpty(), qPrintable(misplaced(pdf[0], p, 0)));

        struct Item {
            const char* heading;
            double boxLeft, boxTop, boxWidth;
            const char* field;
            double left, top, width;
            At at;
        };
        const Item items[] = {
            {"Banco", 1.1, 40.7, 51.9, "banco", 1.6, 46.6, 50.8, At::Centre},
            {"Cheque Nro.", 57.4, 40.7, 30.7, "documento", 57.7, 46.6, 29.6, At::Centre},
            {"Data", 90.0, 40.7, 26.2, "data", 90.2, 46.6, 25.7, At::Centre},
            {"Valor R$", 118.3, 40.7, 21.4, "valor", 118.8, 46.6, 20.4, At::Right},
            {"Vencimento", 142.1, 40.7, 24.6, "vencimento", 142.9, 46.6, 23.5, At::Centre},
            {"Nome do Titular do cheque", 1.3, 54.8, 92.1, "nome", 2.1, 60.9, 90.2, At::Left},
            {"Cliente responsável pelo cheque", 94.5, 54.8, 92.1, "codigo", 95.2, 60.9, 9.8, At::Left},
            {nullptr, 0, 0, 0, "nomecli", 105.8, 60.9, 79.6, At::Left},
        };
        for (const Item& i : items) {
            if (i.heading) {
                const QString wrong = headingMisplaced(pdf[0], i.heading, i.boxLeft, i.boxWidth, i.boxTop);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            }
            const QString text = t.field(i.field).text().trimmed();
            QVERIFY2(!text.isEmpty(), i.field);
            const QString wrong = misplaced(pdf[0], {text, i.left, i.top, i.width, i.at}, 0);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        const Placed caption{"Imagem do cheque", 1.9, 68.0, 90.2, At::Left};
        QVERIFY2(misplaced(pdf[0], caption, 0).isEmpty(), qPrintable(misplaced(pdf[0], caption, 0)));

        const QImage page = tv::test::pageImage(path, 0, temp("ficha"));
        const QRectF box(12.1, 83.6, 186.3, 64.3);
        if (picture) {
            QVERIFY(tv::test::pictureMatch(page, box, foto1_) > 0.9);
        } else {
            QImage blank(10, 10, QImage::Format_RGB32);
            blank.fill(Qt::white);
            QVERIFY(tv::test::pictureMatch(page, box, blank) > 0.99);
            QCOMPARE(tv::test::pictureMatch(page, box, foto2_), 0.0);
        }
        // The frame around the picture.
        QVERIFY(qGray(page.pixel(113, 1150)) < 128);
        QVERIFY(qGray(page.pixel(1100, 1487)) < 128);
    }

    // The list command with the preview on: the preview window, its PDF button and the save
    // dialog. The company record changed by another program meanwhile shows in the report.
    void listCommandPreviewsAndSaves() {
        const QString fantasia = dm->qrsistema.text("fantasia");
        auto restore =
            qScopeGuard([&] { otherProgram(mainDb_, "UPDATE sistema SET fantasia = ?", {fantasia}); });
        otherProgram(mainDb_, "UPDATE sistema SET fantasia = 'CASA DAS FERRAMENTAS'");
        const QString path = temp("listagem salva.pdf");
        bool dialogSeen = false;
        const Watched seen = runCommand(ui().btlista, saveFromPreview(path, &dialogSeen));
        QCOMPARE(seen.objectName, QString("previewrelatorio"));
        QVERIFY(seen.savePdfButton);
        QVERIFY(dialogSeen);
        QVERIFY(QFile::exists(path));
        const QList<Page> pdf = tv::test::readPdf(path);
        QCOMPARE(pdf.size(), 3);
        QVERIFY(findPhrase(pdf[0], "CASA DAS FERRAMENTAS", kMargin + 1.1));
        QVERIFY(findPhrase(pdf[2], ui().edttotal->text().trimmed(), listFlow(120).summaryTop + 0.8));
        // The list is left on its last cheque, and the grid shows it selected.
        QCOMPARE(dm->tblcheque->recNo(), dm->tblcheque->recordCount());
        QCOMPARE(ui().DBGridficha->currentIndex().row(), ui().DBGridficha->model()->rowCount() - 1);
        QCOMPARE(ui().DBGridficha->verticalScrollBar()->value(), dm->tblcheque->recordCount() - 1);
    }

    void sheetCommandPreviewsAndSaves() {
        QVERIFY(locate(withPicture_));
        const QString path = temp("ficha salva.pdf");
        bool dialogSeen = false;
        const Watched seen = runCommand(ui().btimprimecheque, saveFromPreview(path, &dialogSeen));
        QCOMPARE(seen.objectName, QString("previewrelatorio"));
        QVERIFY(dialogSeen);
        const QList<Page> pdf = tv::test::readPdf(path);
        QCOMPARE(pdf.size(), 1);
        QVERIFY(findPhrase(pdf[0], withPicture_, kMargin + 46.6));
        QCOMPARE(dm->tblcheque->field("documento").text(), withPicture_);
    }

    // A PDF that cannot be written is told in the system's box; the preview stays usable.
    void savingWhereNothingCanBeWritten() {
        bool dialogSeen = false;
        auto message = std::make_shared<Watched>();
        const Watched seen =
            runCommand(ui().btlista, saveFromPreview("/proc/listagem.pdf", &dialogSeen, pressEnter, message));
        QCOMPARE(seen.objectName, QString("previewrelatorio"));
        QVERIFY(dialogSeen);
        QVERIFY2(message->text.startsWith("Não foi possível gravar o arquivo \"/proc/listagem.pdf\""),
                 qPrintable(message->text));
    }

    // The workstation's setting, read anew by each command: previewed, or printed at once, which
    // on this machine without a printer ends in a clear message instead of nothing at all.
    void previewOrPrint_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("previews");
        QTest::newRow("list, preview on") << "btlista" << QVariant(1) << true;
        QTest::newRow("list, preview off") << "btlista" << QVariant(0) << false;
        QTest::newRow("list, empty setting") << "btlista" << QVariant() << true;
        QTest::newRow("list, off written as text") << "btlista" << QVariant("False") << false;
        QTest::newRow("sheet, preview off") << "btimprimecheque" << QVariant(0) << false;
        QTest::newRow("sheet, empty setting") << "btimprimecheque" << QVariant() << true;
    }
    void previewOrPrint() {
        QFETCH(QString, command);
        QFETCH(QVariant, setting);
        QFETCH(bool, previews);
        QVERIFY2(QPrinterInfo::availablePrinters().isEmpty(), "this test needs a machine without printers");
        otherProgram(settingsDb_, "UPDATE path SET preview = ?", {setting});
        QVERIFY(locate(withPicture_));
        const Watched seen =
            runCommand(frmprinc->findChild<QPushButton*>(command), previews ? pressEscape : pressEnter);
        if (previews) {
            QCOMPARE(seen.objectName, QString("previewrelatorio"));
        } else {
            QCOMPARE(seen.text,
                     QString("Nenhuma impressora está instalada neste computador: o relatório não foi "
                             "impresso."));
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A logo that cannot be read stops the command with the error's own text; nothing shows.
    void logoThatCannotBeRead_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::addColumn<QString>("error");
        QTest::newRow("list, no logo") << "btlista" << QByteArray() << "não foi encontrado";
        QTest::newRow("list, not a picture")
            << "btlista" << QByteArray("BM not really") << "não contém uma imagem";
        QTest::newRow("sheet, no logo") << "btimprimecheque" << QByteArray() << "não foi encontrado";
    }
    void logoThatCannotBeRead() {
        QFETCH(QString, command);
        QFETCH(QByteArray, contents);
        QFETCH(QString, error);
        const QString logo = program_->workDir() + "/logo.bmp", kept = temp("logo.bmp");
        QVERIFY(QFile::rename(logo, kept));
        auto restore = qScopeGuard([&] {
            QFile::remove(logo);
            QFile::rename(kept, logo);
        });
        if (!contents.isEmpty()) {
            QFile file(logo);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QVERIFY(locate(withPicture_));
        const Watched seen = runCommand(frmprinc->findChild<QPushButton*>(command), pressEnter);
        QCOMPARE(seen.objectName, QString("caixaerro"));
        QVERIFY2(seen.text.contains("logo.bmp") && seen.text.contains(error), qPrintable(seen.text));
    }

    // No cheque selected: the sheet is refused, as the change command refuses.
    void sheetWithoutACheque() {
        filterByDocument("ZZZ");
        QCOMPARE(dm->tblcheque->recNo(), 0);
        const Watched seen = runCommand(ui().btimprimecheque, pressEnter);
        QCOMPARE(seen.text, QString("Não existe ítem para imprimir !"));
        QVERIFY(seen.objectName != "previewrelatorio");
    }
};

int main(int argc, char** argv) {
    // No print job may leave a test: with no CUPS server to ask, the machine has no printer.
    qputenv("CUPS_SERVER", "/nonexistent/tarvolin-test-cups.sock");
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestReports test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_reports.moc"
