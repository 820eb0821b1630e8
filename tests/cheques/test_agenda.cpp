// The agenda of the open cheques: the grouping by day and week, the deadlines and marks, and the
// chart's bars, on a small database of cheques around the week and deadline boundaries, on both
// engines; the window opened with F2 from the list and worked by keys; the agenda printed to PDF
// with its chart and read back.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "cheques/dueagenda.h"
#include "cheques/uagenda.h"
#include "cheques/udeposito.h"
#include "cheques/uprinc.h"
#include "cheques/uqragenda.h"
#include "tests/common/demoprogram.h"
#include "tests/common/maindatabase.h"
#include "tests/common/modal.h"
#include "tests/common/pdfpages.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::MainDatabase;

namespace {

// A Wednesday: its week runs from Monday 09/03 to Sunday 15/03.
const QDate kHoje(2026, 3, 11);

struct Fixture {
    const char* nome;
    const char* status;
    QDate data, vencimento;
    const char* cidade;
    QVariant valor;
};

// The shop is in "Sao Paulo"; cheques of "SÃO PAULO" are of its own city.
const QList<Fixture>& fixture() {
    static const QList<Fixture> cheques{
        {"VENCIDO ONTEM", "A", {2026, 2, 10}, {2026, 3, 10}, "SÃO PAULO", 100.0},
        {"VENCIDO OUTRA PRACA", "A", {2026, 1, 5}, {2026, 3, 2}, "CAMPINAS", 50.5},
        {"PRESCRITO", "A", {2025, 6, 1}, {2025, 6, 1}, "", 10.0},
        {"HOJE", "A", {2026, 3, 1}, {2026, 3, 11}, "sao  paulo", 200.0},
        {"SABADO", "A", {2026, 3, 1}, {2026, 3, 14}, "SAO PAULO", 1.0},
        {"DOMINGO", "A", {2026, 3, 10}, {2026, 3, 15}, "RIO DE JANEIRO", 300.0},
        {"SEGUNDA", "A", {2026, 3, 10}, {2026, 3, 16}, "SAO PAULO", 400.0},
        {"SEGUNDA DOIS", "A", {2026, 3, 10}, {2026, 3, 16}, "SAO PAULO", 0.01},
        {"VALOR NULO", "A", {2026, 3, 10}, {2026, 3, 16}, "SAO PAULO", QVariant()},
        {"DEPOSITADO", "D", {2026, 3, 1}, {2026, 3, 12}, "SAO PAULO", 700.0},
        {"MINUSCULO", "a", {2026, 3, 1}, {2026, 3, 12}, "SAO PAULO", 800.0},
        {"SEM VENCIMENTO", "A", {2026, 3, 12}, QDate(), "SAO PAULO", 5.0},
        {"LONGE", "A", {2026, 6, 1}, {2026, 6, 15}, "SAO PAULO", 1000.0},
    };
    return cheques;
}

void fill(tv::Database& db) {
    db.exec("UPDATE sistema SET cidade = 'Sao Paulo'");
    int numero = 1;
    for (const Fixture& f : fixture())
        db.exec("INSERT INTO cheque (nome, status, data, vencimento, cidade, valor, banco, documento, conta) "
                "VALUES (?, ?, ?, ?, ?, ?, 'BANCO DO BRASIL', ?, '1234-5')",
                {QString(f.nome), QString(f.status), db.toStorage(f.data, tv::FieldType::Date),
                 f.vencimento.isValid() ? db.toStorage(f.vencimento, tv::FieldType::Date) : QVariant(),
                 QString::fromUtf8(f.cidade), f.valor, QString::number(numero++)});
}

// The names of a day's cheques, in the agenda's order.
QStringList names(const DueAgenda& agenda, const AgendaDay& day) {
    QStringList out;
    for (int i = day.first; i < day.first + day.count; ++i)
        out << agenda.cheques().at(size_t(i)).nome;
    return out;
}

const AgendaCheque* chequeNamed(const DueAgenda& agenda, const QString& nome) {
    for (const AgendaCheque& c : agenda.cheques())
        if (c.nome == nome)
            return &c;
    return nullptr;
}

// "dd/MM/yyyy: NAME, NAME | dd/MM/yyyy: ..." for a group's days.
QString daysOf(const DueAgenda& agenda, const AgendaGroup& g) {
    QStringList days;
    for (const AgendaDay& d : g.dias)
        days << d.dia.toString("dd/MM/yyyy") + ": " + names(agenda, d).join(", ");
    return days.join(" | ");
}

QTreeView* agendaTree(Tfrmagenda* agenda) {
    return agenda->arvore;
}

} // namespace

class TestAgenda : public QObject {
    Q_OBJECT

private slots:
    // Overdue cheques first, then week by week (Monday to Sunday) and day by day, each with its
    // count and total; a deposited cheque is not listed, nor one whose status is not "A"; a cheque
    // without a due date is due on its issue date.
    void groupsTheOpenChequesByDayAndWeek_data() { addBackends(); }
    void groupsTheOpenChequesByDayAndWeek() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        fill(*d.db);
        const DueAgenda agenda = DueAgenda::read(*d.db, kHoje);

        QCOMPARE(agenda.groups().size(), 4);
        const AgendaGroup& vencidos = agenda.groups().at(0);
        QVERIFY(vencidos.vencidos);
        QCOMPARE(vencidos.titulo(), QString("Vencidos"));
        QCOMPARE(
            daysOf(agenda, vencidos),
            QString("01/06/2025: PRESCRITO | 02/03/2026: VENCIDO OUTRA PRACA | 10/03/2026: VENCIDO ONTEM"));
        QCOMPARE(vencidos.count, 3);
        QCOMPARE(vencidos.centavos, qint64(16050));
        QCOMPARE(vencidos.marcados, 3);

        const AgendaGroup& esta = agenda.groups().at(1);
        QCOMPARE(esta.titulo(), QString("Semana de 09/03/2026 a 15/03/2026"));
        QCOMPARE(daysOf(agenda, esta),
                 QString("11/03/2026: HOJE | 12/03/2026: SEM VENCIMENTO | 14/03/2026: SABADO | "
                         "15/03/2026: DOMINGO"));
        QCOMPARE(esta.count, 4);
        QCOMPARE(esta.centavos, qint64(50600));
        QCOMPARE(esta.marcados, 3); // the three due by Saturday

        const AgendaGroup& proxima = agenda.groups().at(2);
        QCOMPARE(proxima.titulo(), QString("Semana de 16/03/2026 a 22/03/2026"));
        QCOMPARE(daysOf(agenda, proxima), QString("16/03/2026: SEGUNDA, SEGUNDA DOIS, VALOR NULO"));
        QCOMPARE(proxima.dias.first().count, 3);
        QCOMPARE(proxima.dias.first().centavos, qint64(40001));
        QCOMPARE(proxima.marcados, 0);

        QCOMPARE(agenda.groups().at(3).titulo(), QString("Semana de 15/06/2026 a 21/06/2026"));
        QCOMPARE(agenda.count(), 11);
        QCOMPARE(agenda.centavos(), qint64(16050 + 50600 + 40001 + 100000));
    }

    // The last day of presentation is 30 days after issue in the shop's city (case, accents and
    // spaces aside) and 60 days elsewhere, 30 when the city is not known; the cheque prescribes six
    // months later. The mark says the most urgent: prescribed, past its deadline, deadline within a
    // week, or due within three days (overdue included).
    void deadlinesAndMarks_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QDate>("ultima");
        QTest::addColumn<QDate>("prescricao");
        QTest::addColumn<int>("marca");
        const QList<std::tuple<const char*, QDate, QDate, AgendaMark>> cases{
            {"VENCIDO ONTEM", {2026, 3, 12}, {2026, 9, 12}, AgendaMark::DeadlineNear},
            {"VENCIDO OUTRA PRACA", {2026, 3, 6}, {2026, 9, 6}, AgendaMark::DeadlinePassed},
            {"PRESCRITO", {2025, 7, 1}, {2026, 1, 1}, AgendaMark::Prescribed},
            {"HOJE", {2026, 3, 31}, {2026, 9, 30}, AgendaMark::Deposit},
            {"SABADO", {2026, 3, 31}, {2026, 9, 30}, AgendaMark::Deposit},
            {"DOMINGO", {2026, 5, 9}, {2026, 11, 9}, AgendaMark::None},
            {"SEM VENCIMENTO", {2026, 4, 11}, {2026, 10, 11}, AgendaMark::Deposit},
            {"SEGUNDA", {2026, 4, 9}, {2026, 10, 9}, AgendaMark::None},
        };
        for (const Backend backend : tv::test::kBackends)
            for (const auto& [nome, ultima, prescricao, marca] : cases)
                QTest::addRow("%s, %s", backendName(backend), nome)
                    << backend << QString(nome) << ultima << prescricao << int(marca);
    }
    void deadlinesAndMarks() {
        QFETCH(Backend, backend);
        QFETCH(QString, nome);
        QFETCH(QDate, ultima);
        QFETCH(QDate, prescricao);
        QFETCH(int, marca);
        MainDatabase d(backend);
        fill(*d.db);
        const DueAgenda agenda = DueAgenda::read(*d.db, kHoje);
        const AgendaCheque* c = chequeNamed(agenda, nome);
        QVERIFY(c);
        QCOMPARE(c->ultimaApresentacao, ultima);
        QCOMPARE(c->prescricao, prescricao);
        QCOMPARE(int(c->marca), marca);
    }

    // The boundaries of the marks, a day either side, without a database.
    void markBoundaries_data() {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QDate>("vencimento");
        QTest::addColumn<QString>("marca");
        // Issued so that the last day of presentation (30 days, the shop's city) falls where named.
        const auto emitida = [](int diasAteOPrazo) {
            return kHoje.addDays(diasAteOPrazo - 30);
        };
        const QDate longe = kHoje.addDays(40);
        QTest::newRow("deadline in 8 days") << emitida(8) << longe << "";
        QTest::newRow("deadline in 7 days") << emitida(7) << longe << "PRAZO PERTO";
        QTest::newRow("deadline today") << emitida(0) << longe << "PRAZO PERTO";
        QTest::newRow("deadline yesterday") << emitida(-1) << longe << "FORA DO PRAZO";
        QTest::newRow("prescribes today") << kHoje.addMonths(-6).addDays(-30) << longe << "FORA DO PRAZO";
        QTest::newRow("prescribed yesterday") << kHoje.addMonths(-6).addDays(-31) << longe << "PRESCRITO";
        QTest::newRow("due in 4 days") << emitida(20) << kHoje.addDays(4) << "";
        QTest::newRow("due in 3 days") << emitida(20) << kHoje.addDays(3) << "DEPOSITAR";
        QTest::newRow("due a month ago") << emitida(20) << kHoje.addDays(-30) << "DEPOSITAR";
    }
    void markBoundaries() {
        QFETCH(QDate, data);
        QFETCH(QDate, vencimento);
        QFETCH(QString, marca);
        AgendaCheque c;
        c.nome = "X";
        c.emissao = data;
        c.vencimento = vencimento;
        c.cidade = "SAO PAULO";
        const DueAgenda agenda({c}, "São Paulo", kHoje);
        QCOMPARE(agendaMarkText(agenda.cheques().front().marca), marca);
    }

    void sameCity_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("as written") << "SÃO PAULO"
                                    << "SÃO PAULO" << true;
        QTest::newRow("accents and case") << "São Paulo"
                                          << "SAO PAULO" << true;
        QTest::newRow("spaces") << "  SAO   PAULO "
                                << "SAO PAULO" << true;
        QTest::newRow("another city") << "SAO PAULO"
                                      << "SAO PEDRO" << false;
        QTest::newRow("cedilla") << "FOZ DO IGUAÇU"
                                 << "FOZ DO IGUACU" << true;
    }
    void sameCity() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(DueAgenda::sameCity(a, b), same);
    }

    // The chart's bars: the overdue total, then this week and the eleven after it, with or without
    // cheques; a week further away has no bar.
    void barsOfTheComingWeeks_data() { addBackends(); }
    void barsOfTheComingWeeks() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        fill(*d.db);
        const DueAgenda agenda = DueAgenda::read(*d.db, kHoje);
        const QList<AgendaBar> bars = agenda.bars();
        QCOMPARE(bars.size(), 1 + DueAgenda::kSemanasNoGrafico);
        QCOMPARE(bars.at(0).rotulo, QString("Vencidos"));
        QCOMPARE(bars.at(0).centavos, qint64(16050));
        QCOMPARE(bars.at(1).rotulo, QString("09/03"));
        QCOMPARE(bars.at(1).centavos, qint64(50600));
        QCOMPARE(bars.at(2).rotulo, QString("16/03"));
        QCOMPARE(bars.at(2).centavos, qint64(40001));
        QCOMPARE(bars.last().rotulo, QString("25/05"));
        qint64 rest = 0;
        for (int i = 3; i < bars.size(); ++i)
            rest += bars.at(i).centavos;
        QCOMPARE(rest, qint64(0)); // "LONGE" falls in the week of 15/06, past the chart
    }

    // F2 in the list opens the agenda; its chart shows the model's totals on its bars; ENTER on a
    // week closes and opens it, ENTER on a cheque closes the agenda with the list on that cheque,
    // even when the list's filter did not show it.
    void theWindowSelectsTheChequeInTheList_data() { addBackends(); }
    void theWindowSelectsTheChequeInTheList() {
        QFETCH(Backend, backend);
        tv::test::DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        QCOMPARE(frmprinc->ui()->btagenda->text(), QString("F2 - Agenda"));
        // The list shows the deposited cheques only: the cheque chosen is not among them.
        frmprinc->ui()->RadioGroup1->setItemIndex(0);
        frmprinc->RadioGroup1Click(0);
        frmprinc->btokClick();
        const DueAgenda expected = DueAgenda::read(dm->dbdados, QDate::currentDate());
        QVERIFY(expected.count() > 0);

        qint64 chosen = 0;
        QList<double> bars;
        QString seen;
        auto watch = tv::test::whenModal([&](QWidget* modal) {
            auto* agenda = qobject_cast<Tfrmagenda*>(modal);
            if (!agenda)
                return;
            for (QAbstractSeries* s : agenda->grafico->chart()->series())
                if (auto* barras = qobject_cast<QBarSeries*>(s))
                    for (int i = 0; i < barras->barSets().first()->count(); ++i)
                        bars << barras->barSets().first()->at(i);
            QTreeView* tree = agendaTree(agenda);
            QTest::keyClick(tree, Qt::Key_Home);
            const QModelIndex first = tree->currentIndex();
            QVERIFY(tree->isExpanded(first));
            QTest::keyClick(tree, Qt::Key_Return); // a group: closes it
            QVERIFY(!tree->isExpanded(first));
            QTest::keyClick(tree, Qt::Key_Return); // opens it again
            QVERIFY(tree->isExpanded(first));
            // Down to the first cheque: into the group, its first day, opened, its first cheque.
            QTest::keyClick(tree, Qt::Key_Down);
            if (!tree->isExpanded(tree->currentIndex()))
                QTest::keyClick(tree, Qt::Key_Return);
            QTest::keyClick(tree, Qt::Key_Down);
            const auto cheque = agenda->chequeDaLinha(tree->currentIndex());
            QVERIFY(cheque);
            chosen = agenda->agenda().cheques().at(size_t(*cheque)).rid;
            seen = tree->currentIndex().siblingAtColumn(1).data().toString();
            QTest::keyClick(tree, Qt::Key_Return);
        });
        QTest::keyClick(frmprinc->ui()->DBGridficha, Qt::Key_F2);
        QVERIFY(watch->seen);
        QVERIFY(!watch->leftOpen);
        QList<double> totals;
        for (const AgendaBar& b : expected.bars())
            totals << double(b.centavos) / 100.0;
        QCOMPARE(bars, totals);
        QVERIFY(chosen > 0);
        QCOMPARE(dm->tblcheque->recordKey(), chosen);
        QCOMPARE(dm->tblcheque->field("nome").text().trimmed(), seen);
        QCOMPARE(frmprinc->focusWidget(), frmprinc->ui()->DBGridficha);

        // ESC goes back and leaves the list where it was.
        auto back = tv::test::answerNextModal(Qt::Key_Escape);
        QTest::keyClick(frmprinc->ui()->DBGridficha, Qt::Key_F2);
        QVERIFY(back->seen);
        QCOMPARE(dm->tblcheque->recordKey(), chosen);
    }

    // F4 in the agenda makes a deposit slip of the cheques in the shop's hands (open, not returned)
    // due up to the day of the row, the last day of a group's: the slip window lists exactly them.
    void aDepositSlipOfTheChequesDueUpToADay_data() { addBackends(); }
    void aDepositSlipOfTheChequesDueUpToADay() {
        QFETCH(Backend, backend);
        tv::test::DemoProgram program(false, backend);
        frmprinc->show();
        frmprinc->FormActivate();
        QDate dia;
        int listed = -1;
        tv::test::ModalWatch slip;
        auto watch = tv::test::whenModal([&](QWidget* modal) {
            auto* agenda = qobject_cast<Tfrmagenda*>(modal);
            if (!agenda)
                return;
            QTreeView* tree = agendaTree(agenda);
            QTest::keyClick(tree, Qt::Key_Home); // the first group: up to its last day
            dia = agenda->diaDaLinha(tree->currentIndex());
            slip = tv::test::whenModal([&](QWidget* deposit) {
                if (auto* d = qobject_cast<Tfrmdeposito*>(deposit))
                    listed = d->gridcheques->rowCount();
                tv::test::pressKey(deposit, Qt::Key_Escape);
            });
            QTest::keyClick(tree, Qt::Key_F4);
            QTest::keyClick(tree, Qt::Key_Escape);
        });
        QTest::keyClick(frmprinc->ui()->DBGridficha, Qt::Key_F2);
        QVERIFY(watch->seen);
        QVERIFY(slip && slip->seen);
        QVERIFY(dia.isValid());
        const int expected =
            dm->dbdados
                .selectValue(
                    "SELECT count(*) FROM cheque WHERE status = 'A' AND (bom IS NULL OR bom <> ?) AND "
                    "vencimento <= ?",
                    {dm->dbdados.toStorage(false, tv::FieldType::Boolean),
                     dm->dbdados.toStorage(dia, tv::FieldType::Date)})
                .toInt();
        QVERIFY(expected > 0);
        QCOMPARE(listed, expected);
    }

    // The agenda on A4 through the report engine: the company header with the agenda's title, the
    // chart, each group and day with its count and total, the cheques with their deadlines and
    // marks, and the total of the open cheques.
    void theAgendaPrintsWithItsChart_data() { addBackends(); }
    void theAgendaPrintsWithItsChart() {
        QFETCH(Backend, backend);
        tv::test::DemoProgram program(false, backend);
        dm->qrsistema.open();
        dm->dbdados.exec("DELETE FROM cheque");
        fill(dm->dbdados);
        const DueAgenda agenda = DueAgenda::read(dm->dbdados, kHoje);
        Tqragenda report(dm->qrsistema, agenda);
        report.carregalogo(dm->workingDir() + "/logo.bmp");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("agenda.pdf");
        QVERIFY(report.gravapdf(pdf));
        const QList<tv::test::Page> pages = tv::test::readPdf(pdf);
        QCOMPARE(pages.size(), 1);
        const tv::test::Page& page = pages.first();
        const QString fantasia = dm->qrsistema.text("fantasia").trimmed();
        for (const QString& phrase :
             {fantasia, QString("Agenda de VENCIMENTOS"), QString("Vencidos - 3 cheques"), QString("160,50"),
              QString("Semana de 09/03/2026 a 15/03/2026 - 4 cheques"), QString("506,00"),
              QString("qua 11/03/2026 - 1 cheque"), QString("seg 16/03/2026 - 3 cheques"), QString("400,01"),
              QString("VENCIDO OUTRA PRACA"), QString("06/03/2026"), QString("06/09/2026"),
              QString("FORA DO PRAZO"), QString("PRESCRITO"), QString("PRAZO PERTO"), QString("11 cheques"),
              QString("Total em aberto R$"), QString("2.066,51")})
            QVERIFY2(tv::test::findPhrase(page, phrase), qPrintable(phrase));
        QCOMPARE(tv::test::countPhrase(page, "DEPOSITADO"), 0);
        QCOMPARE(tv::test::countPhrase(page, "DEPOSITAR"), 3);
        // The chart is printed: the page under its box is not blank.
        const QImage image = tv::test::pageImage(pdf, 0, dir.filePath("pagina"));
        int dark = 0;
        for (int y = 530; y < 1300; y += 5)
            for (int x = 150; x < 1950; x += 5)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestAgenda test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_agenda.moc"
