#include "bench/savebench.h"

#include "access/usenha.h"
#include "app/udm.h"
#include "bench/benchconnections.h"
#include "bench/rawsqlite.h"
#include "bench/report.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "platform/gridmodel.h"
#include "schema/tables.h"
#include "tools/workstationsettings.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>
#include <vector>

namespace tv::bench {

namespace {

const char* const dateFormat = "dd/MM/yyyy";
constexpr double kFrameMilliseconds = 16.0;

// Delivers what the program has queued (layouts, repaints, deferred deletes), as its event loop
// does between two of the user's actions.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Watches the paints of a grid: each timed save must end with the grid drawing every row it shows,
// the saved cheque among them.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QTableView& grid) : grid_(&grid) { grid.viewport()->installEventFilter(this); }
    ~PaintWatcher() override {
        if (grid_)
            grid_->viewport()->removeEventFilter(this);
    }
    int count() const { return count_; }
    // Whether the last paint drew the whole of the grid's rows, this row included.
    bool lastPaintShowed(int row) const { return wholeView_ && row >= firstRow_ && row <= lastRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Paint) {
            ++count_;
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            wholeView_ = area.contains(grid_->viewport()->rect());
            firstRow_ = grid_->rowAt(area.top());
            lastRow_ = grid_->rowAt(area.bottom());
            if (lastRow_ < 0)
                lastRow_ = grid_->model()->rowCount() - 1;
        }
        return false;
    }

private:
    QPointer<QTableView> grid_;
    int count_ = 0;
    bool wholeView_ = false;
    int firstRow_ = -1, lastRow_ = -1;
};

// The program started on a working directory of its own whose settings name the data set and ask
// no password: the main window logs in and lists every cheque, and the cheque form for new cheques
// is open over it, as INS opens it.
class Program {
public:
    explicit Program(const QString& dataDir) {
        if (!workDir_.isValid())
            throw std::runtime_error("cannot make a working directory");
        admin::WorkstationSettings settings;
        settings.local = true;
        settings.dataDir = dataDir;
        settings.askPasswords = false;
        admin::SettingsDatabase(workDir_.path()).write(settings, false);
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(workDir_.path()); // the data module takes the current directory
        try {
            start();
        } catch (...) {
            stop();
            throw;
        }
    }
    ~Program() { stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Tfrmcheque& form() const { return *form_; }
    QTableView& grid() const { return *frmprinc->ui()->DBGridficha; }

private:
    void start() {
        frmprinc = new Tfrmprinc(login_);
        dm = new Tdm;
        dm->DataModuleCreate();
        frmprinc->show();
        frmprinc->FormActivate(); // the first activation logs in and fills the list
        require(login_.entrou && login_.quem != 0, "the main window did not log in");
        require(dm->tblcheque->isOpen() && dm->tblcheque->indexName() == "vencimento",
                "the main window does not list the cheques in due-date order");
        settle();
        form_ = new Tfrmcheque(frmprinc);
        frmprinc->preparacheque(*form_, true);
        form_->show();
        settle();
    }

    void stop() {
        delete form_.data();
        delete frmprinc;
        delete dm;
        settle();
        if (!previousDir_.isEmpty())
            QDir::setCurrent(previousDir_);
    }

    QTemporaryDir workDir_;
    QString previousDir_;
    Login login_;
    QPointer<Tfrmcheque> form_;
};

// The grid's re-read of the rows it shows: the text of every cell, asked of its model as its paint
// asks it. Gives the characters read.
qint64 readShownRows(const QTableView& grid) {
    const QAbstractItemModel& model = *grid.model();
    qint64 characters = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            characters += model.data(model.index(row, column)).toString().size();
    return characters;
}

void fill(Ui::Tfrmcheque& ui, const SaveBench::NewCheque& c) {
    ui.edtcnpj->setText(c.cnpj);
    ui.edtie->setText(c.ie);
    ui.edtnome->setText(c.nome);
    ui.edtendereco->setText(c.endereco);
    ui.edtbairro->setText(c.bairro);
    ui.edtcidade->setText(c.cidade);
    ui.edtfone->setText(c.fone);
    ui.edtcodigo->setText(QString::number(c.codigo));
    ui.edtdata->setText(c.data.toString(dateFormat));
    ui.edtdescricao->setText(c.descricao);
    ui.edtconta->setText(c.conta);
    ui.edtagencia->setText(c.agencia);
    ui.edtdocumento->setText(c.documento);
    ui.edtvalor->setText(formatavalor(double(c.cents) / 100.0));
    ui.edtvencimento->setText(c.vencimento.toString(dateFormat));
    ui.edtcodbanco->setText(QString::number(c.codigobanco));
    ui.edtbanco->setText(c.banco);
}

struct ColumnValue {
    const char* column;
    QVariant value;
};

// The columns the form's save writes, in the table's order, with the values it stores; the
// movement number is bound once drawn.
QList<ColumnValue> storedValues(const SaveBench::NewCheque& c) {
    return {{"cnpj", c.cnpj},
            {"ie", c.ie},
            {"nome", c.nome},
            {"endereco", c.endereco},
            {"bairro", c.bairro},
            {"cidade", c.cidade},
            {"codigo", c.codigo},
            {"data", c.data},
            {"descricao", c.descricao},
            {"documento", c.documento},
            {"valor", double(c.cents) / 100.0},
            {"vencimento", c.vencimento},
            {"banco", c.banco},
            {"movimento", QVariant()},
            {"fone", c.fone},
            {"conta", c.conta},
            {"agencia", c.agencia},
            {"status", QStringLiteral("A")}};
}

QByteArray insertSql() {
    QStringList columns, marks;
    for (const ColumnValue& v : storedValues(SaveBench::newCheque(0))) {
        columns << v.column;
        marks << "?";
    }
    return ("INSERT INTO cheque (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")").toUtf8();
}

// The list's stored columns, in the grid's order.
const char* const listColumns[] = {"status",   "data",   "documento", "valor", "vencimento",
                                   "banco",    "nome",   "codigo",    "cnpj",  "ie",
                                   "endereco", "bairro", "cidade",    "fone",  "descricao"};

// The page of the list (the main window's date filter, due-date order) that ends with a given
// cheque, read from that cheque backwards through the due-date index. The cheque meets the filter,
// so its due date bounds the range (?4), which lets the index start right at it.
QByteArray pageSql() {
    QStringList columns;
    for (const char* c : listColumns)
        columns << c;
    return ("SELECT " + columns.join(", ") +
            " FROM cheque WHERE data >= ?1 AND data <= ?2 AND vencimento >= ?3 AND vencimento <= ?4 "
            "AND (vencimento < ?4 OR rid <= ?5) ORDER BY vencimento DESC, rid DESC LIMIT ?6")
        .toUtf8();
}

// The baseline's statements, prepared once as a C program would.
struct BaselineStatements {
    explicit BaselineStatements(RawConnection& raw)
        : counter(raw, "UPDATE sistema SET movimento = COALESCE(movimento, 0) + 1 RETURNING movimento"),
          begin(raw, "BEGIN IMMEDIATE"), insert(raw, insertSql().constData()), commit(raw, "COMMIT"),
          page(raw, pageSql().constData()) {}
    RawStatement counter;
    RawStatement begin;
    RawStatement insert;
    RawStatement commit;
    RawStatement page;
};

// Puts the data set back as it was: without the saved cheques, and with the movement counter it
// had (a literal as quote() gave it, so a null or a real comes back as it was).
void removeSaved(RawConnection& raw, qint64 lastKeyBefore, const std::string& counterBefore) {
    RawStatement remove(raw, "DELETE FROM cheque WHERE rid > ?");
    remove.bindInt64(1, lastKeyBefore);
    remove.run();
    raw.exec(("UPDATE sistema SET movimento = " + counterBefore).c_str());
}

// Both sides saved every cheque they were asked for, each under a movement number of its own, and
// stored the same values for the same cheque.
void checkSaved(RawConnection& raw, qint64 lastKeyBefore, qint64 counterBefore, int ours, int baseline) {
    const qint64 saved = ours + baseline;
    RawStatement count(raw, "SELECT count(*), count(DISTINCT movimento) FROM cheque WHERE rid > ?");
    count.bindInt64(1, lastKeyBefore);
    require(count.step(), "cannot count the saved cheques");
    requireEqual(qint64(sqlite3_column_int64(count.get(), 0)), saved, "saved cheques in the database");
    requireEqual(qint64(sqlite3_column_int64(count.get(), 1)), saved,
                 "movement numbers of the saved cheques");
    requireEqual(qint64(raw.selectInt64("SELECT COALESCE(movimento, 0) FROM sistema")), counterBefore + saved,
                 "movement numbers drawn");

    QStringList columns;
    for (const QString& name : schema::table("cheque").fieldNames())
        if (name != "movimento")
            columns << "quote(" + name + ")";
    const QByteArray sameSql =
        ("SELECT " + columns.join(", ") + " FROM cheque WHERE rid > ? AND documento = ? ORDER BY rid")
            .toUtf8();
    RawStatement same(raw, sameSql.constData());
    same.bindInt64(1, lastKeyBefore);
    same.bindText(2, SaveBench::newCheque(1).documento.toStdString());
    std::vector<std::string> rows[2];
    for (auto& row : rows) {
        require(same.step(), "a side did not save its first cheque");
        for (int c = 0; c < columns.size(); ++c)
            row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(same.get(), c)));
    }
    require(!same.step(), "the first cheque was saved more than twice");
    requireEqual(rows[0], rows[1], "stored values of the same cheque");
}

} // namespace

SaveBench::SaveBench(const QString& dataDir, const BenchOptions& options)
    : dataDir_(dataDir), options_(options) {}

SaveBench::NewCheque SaveBench::newCheque(int serial) {
    const QDate today = QDate::currentDate();
    NewCheque c;
    c.cnpj = "123.456.789-09";
    c.ie = "1234567";
    c.nome = "CLIENTE DO TESTE DE DESEMPENHO";
    c.endereco = "RUA DAS PALMEIRAS 100";
    c.bairro = "CENTRO";
    c.cidade = "CURITIBA";
    c.fone = "4133334444";
    c.codigo = 1 + serial % 1000;
    c.data = today;
    c.descricao = "VENDA NO BALCAO";
    c.conta = "12345-6";
    c.agencia = "1234";
    c.documento = QString("S%1").arg(serial, 8, 10, QChar('0'));
    c.cents = 10000 + serial * 37;
    c.vencimento = today.addDays(30 + serial % 60);
    c.codigobanco = 1;
    c.banco = "BANCO DO BRASIL";
    return c;
}

QList<ReportRow> SaveBench::run(const QString& size) {
    RawConnection raw(BenchConnections::mainFile(dataDir_));
    const qint64 lastKeyBefore = raw.selectInt64("SELECT COALESCE(MAX(rid), 0) FROM cheque");
    const std::string counterBefore = raw.selectText("SELECT quote(movimento) FROM sistema");
    const qint64 counterValueBefore = raw.selectInt64("SELECT COALESCE(movimento, 0) FROM sistema");
    int oursSerial = 0, baselineSerial = 0;
    QList<ReportRow> rows;
    // The parts of each of ours (the first run unrecorded), and ours with the grid's drawing.
    std::vector<double> oursSaves, oursReads, oursPaints, oursPainted;
    try {
        Program program(dataDir_);
        copyConnectionSettings(dm->dbdados, raw);
        Table& cheques = *dm->tblcheque;
        QTableView& grid = program.grid();
        const GridModel& gridModel = *qobject_cast<const GridModel*>(grid.model());
        const int listedBefore = cheques.recordCount();
        const int pageRows = gridModel.rowCount(); // the rows that fit whole
        require(pageRows > 1, "the grid shows no rows");
        PaintWatcher paints(grid);
        BaselineStatements statements(raw);

        const auto ours = [&] {
            const NewCheque c = newCheque(++oursSerial);
            fill(*program.form().ui(), c);
            settle();
            const int paintsBefore = paints.count();
            Stopwatch watch;
            watch.start();
            program.form().btsalvaClick();
            const double saved = watch.stop();
            const qint64 characters = readShownRows(grid);
            const double ms = watch.stop();
            // Then the grid draws them, untimed in the ratio: the baseline draws nothing.
            grid.viewport()->repaint();
            const double painted = watch.stop();
            oursSaves.push_back(saved);
            oursReads.push_back(ms - saved);
            oursPaints.push_back(painted - ms);
            oursPainted.push_back(painted);
            require(cheques.recordCount() == listedBefore + oursSerial, "the form did not save the cheque");
            require(characters > 0 && gridModel.rowCount() == pageRows,
                    "the grid did not read a page of rows");
            require(paints.count() > paintsBefore &&
                        paints.lastPaintShowed(gridModel.modelRow(cheques.recNo() - 1)) &&
                        cheques.field("documento").text() == c.documento,
                    "the grid did not paint the saved cheque");
            settle(); // the rest of what the save left for the event loop, such as the form's boxes
            return ms;
        };

        const auto baseline = [&] {
            const NewCheque c = newCheque(++baselineSerial);
            const QList<ColumnValue> values = storedValues(c);
            const std::string vencimento = c.vencimento.toString(Qt::ISODate).toStdString();
            Stopwatch watch;
            watch.start();
            require(statements.counter.step(), "the company record is missing");
            const double movimento = double(sqlite3_column_int64(statements.counter.get(), 0));
            statements.counter.run(); // to its end, which commits the draw
            statements.begin.run();
            for (int i = 0; i < values.size(); ++i) {
                if (values[i].value.isValid())
                    bindStored(statements.insert, i + 1, values[i].value);
                else
                    statements.insert.bindDouble(i + 1, movimento);
            }
            statements.insert.run();
            statements.commit.run();
            const qint64 key = sqlite3_last_insert_rowid(raw.handle());
            RawStatement& page = statements.page;
            page.bindText(1, "1800-01-01");
            page.bindText(2, "2099-12-31");
            page.bindText(3, "1800-01-01");
            page.bindText(4, std::min<std::string>(vencimento, "2099-12-31"));
            page.bindInt64(5, key);
            page.bindInt64(6, pageRows);
            int rows = 0;
            qint64 bytes = 0;
            while (page.step()) {
                ++rows;
                for (int col = 0; col < int(std::size(listColumns)); ++col) {
                    sqlite3_column_text(page.get(), col);
                    bytes += sqlite3_column_bytes(page.get(), col);
                }
            }
            page.reset();
            const double ms = watch.stop();
            require(rows == pageRows && bytes > 0, "the baseline did not read a page of the list");
            return ms;
        };

        const Comparison seen =
            compare("save a new cheque in the cheque form and see it in the list: the save, "
                    "then the grid's re-read of the rows it shows (median of single saves)",
                    2.0, options_.saves, ours, baseline);
        const auto recorded = [](const std::vector<double>& ms) {
            return median({ms.begin() + 1, ms.end()});
        };
        rows << reportRow(size, seen);
        // The same saves with the grid's drawing of its rows: no counterpart in the baseline, so the
        // target is a frame of the screen (60 per second), within which the user sees it.
        const double painted = recorded(oursPainted);
        rows << ReportRow{size,
                          "the same, with the grid drawing the rows it shows (median of single saves)",
                          formatMilliseconds(painted),
                          formatMilliseconds(seen.baselineMedian()),
                          QString::number(painted / seen.baselineMedian(), 'f', 2),
                          "≤ 16 ms",
                          painted <= kFrameMilliseconds};
        // Where our time goes.
        const auto text = [&](const std::vector<double>& ms) {
            return QString::number(recorded(ms), 'f', 2);
        };
        QTextStream(stderr) << "    ours: the save " << text(oursSaves) << " ms, the re-read of " << pageRows
                            << " rows " << text(oursReads) << " ms, their drawing " << text(oursPaints)
                            << " ms (medians)\n";
    } catch (...) {
        removeSaved(raw, lastKeyBefore, counterBefore);
        throw;
    }
    try {
        checkSaved(raw, lastKeyBefore, counterValueBefore, oursSerial, baselineSerial);
    } catch (...) {
        removeSaved(raw, lastKeyBefore, counterBefore);
        throw;
    }
    removeSaved(raw, lastKeyBefore, counterBefore);
    return rows;
}

} // namespace tv::bench
