// The save figure of UserFigures: a new cheque typed into the cheque form and saved, until the
// main window's list shows it.

#include "app/udm.h"
#include "bench/program.h"
#include "bench/userfigures.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "platform/gridmodel.h"
#include "platform/table.h"
#include "ui_ucheque.h"
#include "util/ufuncoes.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QTableView>
#include <cmath>

namespace tv::bench {

namespace {

const char* const dateFormat = "dd/MM/yyyy";

// What a user types for one new cheque; the serial makes each one different.
struct NewCheque {
    QString cnpj, ie, nome, endereco, bairro, cidade, fone, descricao, conta, agencia, documento, banco;
    qint64 codigo = 0;
    QDate data, vencimento;
    qint64 cents = 0;
    int codigobanco = 0;
};

NewCheque newCheque(int serial) {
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

void fill(Ui::Tfrmcheque& ui, const NewCheque& c) {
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

// The columns the form's save writes, with the values it stores; the movement number goes last.
QStringList insertedColumns() {
    return {"cnpj",   "ie",   "nome",      "endereco",  "bairro", "cidade",
            "codigo", "data", "descricao", "documento", "valor",  "vencimento",
            "banco",  "fone", "conta",     "agencia",   "status", "movimento"};
}

QVariantList insertedValues(const NewCheque& c, double movimento) {
    return {c.cnpj,
            c.ie,
            c.nome,
            c.endereco,
            c.bairro,
            c.cidade,
            c.codigo,
            c.data,
            c.descricao,
            c.documento,
            double(c.cents) / 100.0,
            c.vencimento,
            c.banco,
            c.fone,
            c.conta,
            c.agencia,
            QStringLiteral("A"),
            movimento};
}

// The grid's re-read of the rows it shows: the text of every cell, as its paint asks it.
qint64 readShownRows(const QTableView& grid) {
    const QAbstractItemModel& model = *grid.model();
    qint64 characters = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            characters += model.data(model.index(row, column)).toString().size();
    return characters;
}

// A database as it was before the figure: without the cheques saved since, and with its counter.
struct SavedState {
    qint64 lastKey = 0;
    qint64 counter = 0;
    static SavedState of(RawClient& client) {
        return {std::llround(client.value("SELECT COALESCE(MAX(rid), 0) FROM cheque").toDouble()),
                std::llround(client.value("SELECT COALESCE(movimento, 0) FROM sistema").toDouble())};
    }
    void restore(RawClient& client) const {
        client.run("DELETE FROM cheque WHERE rid > ?", {lastKey});
        client.run("UPDATE sistema SET movimento = ?", {counter});
    }
};

} // namespace

Figure UserFigures::save() {
    Table& cheques = *dm->tblcheque;
    QTableView& grid = program_->grid();
    const auto checks = set_.programClient(pragmas_);
    const SavedState programBefore = SavedState::of(*checks);
    const SavedState limitBefore = SavedState::of(limit());
    const int listedBefore = cheques.recordCount();
    int programSerial = 0, limitSerial = 0;
    Figure f;
    try {
        Tfrmcheque form(frmprinc);
        frmprinc->preparacheque(form, true);
        form.show();
        settle();
        const int pageRows = grid.model()->rowCount();
        require(pageRows > 1, "the grid shows no rows");
        const QString columns = insertedColumns().join(", ");
        QStringList marks;
        for (int i = 0; i < insertedColumns().size(); ++i)
            marks << "?";
        const QString insert =
            QString("INSERT INTO cheque (%1) VALUES (%2) RETURNING rid").arg(columns, marks.join(", "));
        const QString begin = set_.engine == Engine::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN";
        // The page of the list that ends with the new cheque, read backwards from it in due-date order.
        const QString page =
            QString("SELECT c.status, c.data, c.documento, c.valor, c.vencimento, c.banco, c.nome, c.codigo, "
                    "cl.nome, "
                    "c.cnpj, c.ie, c.endereco, c.bairro, c.cidade, c.fone, c.descricao FROM cheque c "
                    "LEFT JOIN cliente cl ON cl.codigo = c.codigo WHERE c.data >= ? AND c.data <= ? "
                    "AND c.vencimento >= ? AND c.vencimento <= ? AND (c.vencimento, c.rid) <= (?, ?) "
                    "ORDER BY c.vencimento DESC%1, c.rid DESC LIMIT ?")
                .arg(set_.engine == Engine::Postgres ? " NULLS LAST" : "");
        f = measure(
            "save a new cheque in the cheque form and see it in the list", options_.saves,
            [&] {
                const NewCheque c = newCheque(++programSerial);
                fill(*form.ui(), c);
                settle();
                qint64 characters = 0;
                const double ms = logged([&] {
                    form.btsalvaClick();
                    characters = readShownRows(grid);
                });
                require(cheques.recordCount() == listedBefore + programSerial,
                        "the form did not save the cheque");
                require(characters > 0 && cheques.field("documento").text() == c.documento,
                        "the list does not show the saved cheque");
                settle(); // the rest of what the save left for the event loop, such as the form's boxes
                return ms;
            },
            // The same statements insert the same cheque again, which its unique index refuses: the
            // replay stores it under a number of its own, as a second new cheque would be.
            [&] {
                const QString saved = newCheque(programSerial).documento;
                const QString again = QString(saved).replace(0, 1, 'R');
                return replayed(
                    [&](const QVariant& v) { return v == QVariant(saved) ? QVariant(again) : v; });
            },
            [&] {
                const NewCheque c = newCheque(++limitSerial);
                RawClient& db = limit();
                Stopwatch watch;
                watch.start();
                const double movimento =
                    db.value("UPDATE sistema SET movimento = COALESCE(movimento, 0) + 1 RETURNING movimento")
                        .toDouble();
                db.run(begin);
                const qint64 key = std::llround(db.value(insert, insertedValues(c, movimento)).toDouble());
                db.run("COMMIT");
                const qint64 rows = db.read(page, {"1800-01-01", "2099-12-31", "1800-01-01", "2099-12-31",
                                                   c.vencimento, key, pageRows});
                const double ms = watch.stop();
                require(rows == pageRows, "the limit did not read a page of the list");
                return ms;
            });
        // Every cheque the program saved has a movement number of its own.
        const QVariantList saved = checks
                                       ->run("SELECT count(*), count(DISTINCT movimento) FROM cheque WHERE "
                                             "rid > ? AND documento LIKE 'S%'",
                                             {programBefore.lastKey})
                                       .first();
        require(std::llround(saved[1].toDouble()) == programSerial,
                "the saved cheques do not have a movement number each");
    } catch (...) {
        programBefore.restore(*checks);
        limitBefore.restore(limit());
        throw;
    }
    programBefore.restore(*checks);
    limitBefore.restore(limit());
    return f;
}

} // namespace tv::bench
