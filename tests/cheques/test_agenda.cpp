// The agenda of the open cheques: the grouping by day and week, the deadlines and marks, and the
// chart's bars, on a small database of cheques around the week and deadline boundaries, on both
// engines; the window opened with F2 from the list and worked by keys; the agenda printed to PDF
// with its chart and read back.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "cheques/agendachart.h"
#include "cheques/dueagenda.h"
#include "cheques/uagenda.h"
#include "cheques/udeposito.h"
#include "cheques/uprinc.h"
#include "cheques/uqragenda.h"
#include "platform/transaction.h"
#include "tests/common/demoprogram.h"
#include "tests/common/maindatabase.h"
#include "tests/common/modal.h"
#include "tests/common/pdfpages.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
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
    for (const AgendaCheque& c : agenda.cheques(day))
        out << c.nome;
    return out;
}

const AgendaCheque* chequeNamed(const DueAgenda& agenda, const QString& nome) {
    for (const AgendaGroup& g : agenda.groups())
        for (const AgendaDay& d : g.dias)
            for (const AgendaCheque& c : agenda.cheques(d))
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

// The rows the platform read from the database while it watched, and in how many statements.
struct ReadCounter : tv::StatementObserver {
    qint64 rows = 0;
    int statements = 0;
    void statementRun(const QString&, const QVariantList&, qint64 read) override {
        rows += read;
        ++statements;
    }
};

// Every text the chart draws: its title, its axes' labels and what is written on its bars.
QStringList chartTexts(QChart* chart) {
    QStringList texts;
    QList<QGraphicsItem*> items = chart->childItems();
    while (!items.isEmpty()) {
        QGraphicsItem* item = items.takeFirst();
        items += item->childItems();
        if (!item->isVisible())
            continue;
        if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            texts << simple->text();
        else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item))
            texts << rich->toPlainText();
    }
    return texts;
}

// Cheques due after the days to deposit, issued where the city decides whether their last day of
// presentation is near (30 days in the shop's city, 60 elsewhere): the shop is in "Sao Paulo".
void fillDeadlinesByCity(tv::Database& db, const QString& cidadeLoja) {
    db.exec("UPDATE sistema SET cidade = ?", {cidadeLoja});
    const QList<std::tuple<const char*, QDate, QDate, const char*, double>> cheques{
        {"MESMA PRACA", {2026, 2, 1}, {2026, 3, 20}, "SÃO PAULO", 10.0},
        {"OUTRA PRACA", {2026, 2, 1}, {2026, 3, 20}, "CAMPINAS", 20.0},
        {"SEM PRACA", {2026, 2, 1}, {2026, 3, 20}, "", 1.005},
        {"ANTIGO OUTRA PRACA", {2026, 1, 10}, {2026, 3, 20}, "CAMPINAS", 2.675},
        {"RECENTE", {2026, 3, 1}, {2026, 3, 20}, "sao paulo", 30.0},
        {"PRAZO EM 7 DIAS", {2026, 2, 16}, {2026, 3, 25}, "Sao Paulo", 40.0},
        {"PRAZO EM 7 DIAS FORA", {2026, 1, 17}, {2026, 3, 25}, "RIO DE JANEIRO", 50.0},
        {"PRAZO EM 8 DIAS FORA", {2026, 1, 18}, {2026, 3, 25}, "RIO DE JANEIRO", 60.0},
    };
    int numero = 100;
    for (const auto& [nome, data, vencimento, cidade, valor] : cheques)
        db.exec("INSERT INTO cheque (nome, status, data, vencimento, cidade, valor, banco, documento, conta) "
                "VALUES (?, 'A', ?, ?, ?, ?, 'BANCO DO BRASIL', ?, '1234-5')",
                {QString(nome), db.toStorage(data, tv::FieldType::Date),
                 db.toStorage(vencimento, tv::FieldType::Date), QString::fromUtf8(cidade), valor,
                 QString::number(numero++)});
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

    // A day's count of marked cheques and its total, added up by the database, are those of its
    // cheques as they are read: the issue date and the city decide the last day of presentation of
    // a cheque due later than the days to deposit; without the shop's city every term is the
    // shorter one. Amounts that are not whole cents are rounded one by one.
    void theDaysAddUpTheirCheques_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("cidadeLoja");
        QTest::addColumn<int>("marcados20");
        QTest::addColumn<int>("marcados25");
        for (const Backend backend : tv::test::kBackends) {
            QTest::addRow("%s, shop in Sao Paulo", backendName(backend)) << backend << "Sao Paulo" << 3 << 2;
            QTest::addRow("%s, shop's city not known", backendName(backend)) << backend << "" << 4 << 3;
        }
    }
    void theDaysAddUpTheirCheques() {
        QFETCH(Backend, backend);
        QFETCH(QString, cidadeLoja);
        QFETCH(int, marcados20);
        QFETCH(int, marcados25);
        MainDatabase d(backend);
        fill(*d.db);
        fillDeadlinesByCity(*d.db, cidadeLoja);
        const DueAgenda agenda = DueAgenda::read(*d.db, kHoje);
        QMap<QDate, int> marcados;
        int count = 0;
        qint64 total = 0;
        for (const AgendaGroup& g : agenda.groups()) {
            int groupCount = 0, groupMarked = 0;
            qint64 groupCents = 0;
            for (const AgendaDay& day : g.dias) {
                const std::vector<AgendaCheque>& cheques = agenda.cheques(day);
                qint64 cents = 0;
                int marked = 0;
                for (const AgendaCheque& c : cheques) {
                    QCOMPARE(c.dia, day.dia);
                    cents += c.centavos;
                    marked += c.marca == AgendaMark::None ? 0 : 1;
                }
                const QString dia = day.dia.toString("dd/MM/yyyy");
                QVERIFY2(int(cheques.size()) == day.count, qPrintable(dia));
                QVERIFY2(cents == day.centavos, qPrintable(dia));
                QVERIFY2(marked == day.marcados, qPrintable(dia));
                marcados.insert(day.dia, day.marcados);
                groupCount += day.count;
                groupMarked += day.marcados;
                groupCents += day.centavos;
            }
            QCOMPARE(g.count, groupCount);
            QCOMPARE(g.marcados, groupMarked);
            QCOMPARE(g.centavos, groupCents);
            count += groupCount;
            total += groupCents;
        }
        QCOMPARE(agenda.count(), count);
        QCOMPARE(agenda.centavos(), total);
        QCOMPARE(count, 11 + 8);
        QCOMPARE(marcados.value(QDate(2026, 3, 20)), marcados20);
        QCOMPARE(marcados.value(QDate(2026, 3, 25)), marcados25);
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
        QCOMPARE(agendaMarkText(agenda.cheques(agenda.groups().front().dias.front()).front().marca), marca);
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

    // The agenda opens on the days' counts and totals: none of the cheques is read until its day
    // is opened, and opening a day reads its cheques alone, in one statement.
    void aDaysChequesAreReadWhenItIsOpened_data() { addBackends(); }
    void aDaysChequesAreReadWhenItIsOpened() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        d.db->exec("UPDATE sistema SET cidade = 'Sao Paulo'");
        // Sixty overdue days of five cheques, more days than the tree shows at once, and two
        // cheques of this week, whose days open with the window below them.
        constexpr int kDias = 60, kPorDia = 5;
        tv::Transaction fill(*d.db);
        int numero = 1;
        for (int dia = 0; dia < kDias; ++dia)
            for (int c = 0; c < kPorDia; ++c)
                d.db->exec("INSERT INTO cheque (nome, status, data, vencimento, cidade, valor, documento) "
                           "VALUES (?, 'A', ?, ?, 'SAO PAULO', 10, ?)",
                           {QString("DIA %1 CHEQUE %2").arg(dia).arg(c),
                            d.db->toStorage(kHoje.addDays(-300 - dia), tv::FieldType::Date),
                            d.db->toStorage(kHoje.addDays(-100 + dia), tv::FieldType::Date),
                            QString::number(numero++)});
        for (const char* nome : {"ESTA SEMANA", "ESTA SEMANA DE NOVO"})
            d.db->exec("INSERT INTO cheque (nome, status, data, vencimento, cidade, valor, documento) "
                       "VALUES (?, 'A', ?, ?, 'SAO PAULO', 20, ?)",
                       {QString(nome), d.db->toStorage(kHoje, tv::FieldType::Date),
                        d.db->toStorage(kHoje.addDays(1), tv::FieldType::Date), QString::number(numero++)});
        fill.commit();

        ReadCounter opening;
        d.db->setStatementObserver(&opening);
        Tfrmagenda window(DueAgenda::read(*d.db, kHoje));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        d.db->setStatementObserver(nullptr);
        QCOMPARE(window.agenda().count(), kDias * kPorDia + 2);
        // The shop's city and a row a day; the old agenda read every cheque.
        QVERIFY2(opening.rows <= kDias + 1 + 1, qPrintable(QString::number(opening.rows)));
        QVERIFY2(opening.statements <= 3, qPrintable(QString::number(opening.statements)));

        QTreeView* tree = agendaTree(&window);
        ReadCounter day;
        d.db->setStatementObserver(&day);
        QTest::keyClick(tree, Qt::Key_Home);
        QTest::keyClick(tree, Qt::Key_Down); // the first overdue day, closed
        tree->viewport()->repaint();
        const QModelIndex first = tree->currentIndex();
        QCOMPARE(first.siblingAtColumn(1).data().toString(), QString("5 cheques"));
        QVERIFY(!tree->isExpanded(first));
        QCOMPARE(day.rows, qint64(0));
        QTest::keyClick(tree, Qt::Key_Return); // opened
        QVERIFY(tree->isExpanded(first));
        tree->viewport()->repaint();
        QTest::keyClick(tree, Qt::Key_Down);
        d.db->setStatementObserver(nullptr);
        QCOMPARE(day.rows, qint64(kPorDia));
        QCOMPARE(day.statements, 1);
        const AgendaCheque* cheque = window.chequeDaLinha(tree->currentIndex());
        QVERIFY(cheque);
        QCOMPARE(cheque->nome, QString("DIA 0 CHEQUE 0"));
        QCOMPARE(tree->currentIndex().siblingAtColumn(1).data().toString(), QString("DIA 0 CHEQUE 0"));
        QCOMPARE(tree->currentIndex().siblingAtColumn(8).data().toString(), QString("PRESCRITO"));
    }

    // The amounts on the chart's bars are written as the program writes money, cents included:
    // "160,50", never "160,5"; each over its own bar.
    void theChartWritesTheAmountsAsMoney_data() { addBackends(); }
    void theChartWritesTheAmountsAsMoney() {
        QFETCH(Backend, backend);
        MainDatabase d(backend);
        fill(*d.db);
        d.db->exec("INSERT INTO cheque (nome, status, data, vencimento, valor, documento) "
                   "VALUES ('MIL', 'A', ?, ?, 1234.5, '99')",
                   {d.db->toStorage(kHoje, tv::FieldType::Date),
                    d.db->toStorage(kHoje.addDays(14), tv::FieldType::Date)});
        const DueAgenda agenda = DueAgenda::read(*d.db, kHoje);
        QChartView view(graficoagenda(agenda));
        view.resize(900, 320);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QStringList texts = chartTexts(view.chart());
        for (const char* amount : {"160,50", "506,00", "400,01", "1.234,50", "0,00"})
            QVERIFY2(texts.contains(amount), qPrintable(texts.join(" | ")));
        for (const char* number : {"160,5", "1.234,5", "1234,5"})
            QVERIFY2(!texts.contains(number), qPrintable(texts.join(" | ")));

        // Each amount stands over its bar, inside the plot.
        const QRectF plot = view.chart()->plotArea();
        QAbstractSeries* series = view.chart()->series().first();
        const QList<AgendaBar> bars = agenda.bars();
        for (int i = 0; i < bars.size(); ++i) {
            const QString text = formatavalor(double(bars.at(i).centavos) / 100.0).trimmed();
            const QPointF top =
                view.chart()->mapToPosition(QPointF(i, double(bars.at(i).centavos) / 100.0), series);
            bool over = false;
            for (QGraphicsItem* item : view.chart()->childItems())
                if (auto* label = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                    label && label->text() == text) {
                    const QRectF r = label->mapRectToParent(label->boundingRect());
                    over = over || (r.left() < top.x() && r.right() > top.x() && r.bottom() <= top.y() &&
                                    plot.contains(r.center()));
                }
            QVERIFY2(over, qPrintable(QString("%1: %2").arg(bars.at(i).rotulo, text)));
        }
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
            const AgendaCheque* cheque = agenda->chequeDaLinha(tree->currentIndex());
            QVERIFY(cheque);
            chosen = cheque->rid;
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
