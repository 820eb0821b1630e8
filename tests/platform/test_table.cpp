#include "platform/dberror.h"
#include "platform/gridmodel.h"
#include "platform/query.h"
#include "platform/table.h"
#include "platform/transaction.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "tests/platform/enginereads.h"
#include "tests/platform/platformtables.h"
#include "util/ufuncoes.h"

#include <QDate>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <set>

using namespace tv;
using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::PlatformTables;

namespace {

struct Row {
    const char* nome;
    QVariant valor;
    QVariant data; // 'yyyy-mm-dd' or null
    QVariant ativo;
    int codigo;
};

// Rows chosen so that byte order, nulls and case differ from a naive order.
const QList<Row> kRows = {
    {"maria", 10.005, "2024-03-01", true, 1},       {"MARIA", 20.0, "2023-01-15", false, 2},
    {"Ana", QVariant(), QVariant(), QVariant(), 1}, {"ÉDSON", 0.125, "2024-03-01", true, 3},
    {"BRUNO", 1234.5, "2022-12-31", true, 2},       {"ANA PAULA", 0.135, "2025-06-30", false, 1},
};

void fill(PlatformTables& b) {
    for (const Row& r : kRows) {
        const QVariant date =
            r.data.isNull() ? QVariant() : QVariant(QDate::fromString(r.data.toString(), Qt::ISODate));
        b.db->exec("INSERT INTO ficha (nome, valor, data, ativo, codigo) VALUES (?, ?, ?, ?, ?)",
                   {r.nome, r.valor, b.db->toStorage(date, FieldType::Date),
                    b.db->toStorage(r.ativo, FieldType::Boolean), r.codigo});
    }
    for (const char* nome : {"PRIMEIRO CLIENTE", "SEGUNDO", "TERCEIRO COM UM NOME BEM COMPRIDO DEMAIS"})
        b.db->exec("INSERT INTO pessoa (nome) VALUES (?)", {nome});
}

// The rows the statements run on a database gave back, while it is watched.
struct RowsRead : StatementObserver {
    qint64 rows = 0;
    int statements = 0;
    void statementRun(const QString&, const QVariantList&, qint64 n) override {
        rows += n;
        ++statements;
    }
};

std::unique_ptr<Table> fichaTable(Database& db, Table* pessoas = nullptr) {
    auto t = std::make_unique<Table>(db, "ficha");
    t->addField("nome", FieldType::String, 20);
    t->addField("valor", FieldType::Float);
    t->addField("data", FieldType::Date);
    t->addField("ativo", FieldType::Boolean);
    t->addField("codigo", FieldType::Integer);
    if (pessoas)
        t->addLookupField("nomepessoa", 20, "codigo", *pessoas, "CODIGO", "NOME");
    return t;
}

// A list of `listed` rows as the save tests read it: names two apart in the order of their
// dates, four rows a day; the table on `index`, with the bounds the cheque list sends for its dates,
// which take in every row.
struct LongFichaList {
    PlatformTables tables;
    std::unique_ptr<Table> table;

    LongFichaList(Backend backend, int listed, const QString& index) : tables(backend) {
        Database& db = *tables.db;
        Transaction fill(db);
        for (int i = 0; i < listed; ++i)
            db.exec("INSERT INTO ficha (nome, data, codigo) VALUES (?, ?, ?)",
                    {QString("M %1").arg(i * 2, 6, 10, QChar('0')),
                     db.toStorage(QDate(2024, 1, 1).addDays(i / 4), FieldType::Date), i % 3});
        fill.commit();
        // The statistics autovacuum gathers a while after a load, without which the server plans a
        // small table it knows nothing about as a scan of every row.
        if (backend == Backend::Server)
            db.exec("ANALYZE ficha");
        table = fichaTable(db);
        table->setView(index, "data >= '1800-01-01' and data <= '2099-12-31'", true);
        table->open();
    }
};

std::unique_ptr<Table> pessoaTable(Database& db) {
    auto t = std::make_unique<Table>(db, "pessoa");
    t->addField("codigo", FieldType::AutoInc);
    t->addField("nome", FieldType::String, 40);
    return t;
}

QStringList names(Table& t) {
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.field("nome").asString();
    return out;
}

} // namespace

class TestTable : public QObject {
    Q_OBJECT

private slots:
    void orderByIndex_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("expected");
        for (Backend kind : tv::test::kBackends) {
            QTest::addRow("%s primary", backendName(kind))
                << kind << "" << QStringList{"maria", "MARIA", "Ana", "ÉDSON", "BRUNO", "ANA PAULA"};
            // Byte order: capitals before small letters, accented letters after Z.
            QTest::addRow("%s nome", backendName(kind))
                << kind << "nome" << QStringList{"ANA PAULA", "Ana", "BRUNO", "MARIA", "maria", "ÉDSON"};
            // A null date comes first on both backends.
            QTest::addRow("%s data", backendName(kind))
                << kind << "data" << QStringList{"Ana", "BRUNO", "MARIA", "maria", "ÉDSON", "ANA PAULA"};
        }
    }
    void orderByIndex() {
        QFETCH(Backend, backend);
        QFETCH(QString, index);
        QFETCH(QStringList, expected);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setIndexName(index);
        t->open();
        QCOMPARE(t->recordCount(), int(kRows.size()));
        QCOMPARE(names(*t), expected);
        QVERIFY(t->eof());
        QCOMPARE(t->recNo(), int(kRows.size())); // next() past the end stays on the last record
    }

    void navigationAndEmptyTable_data() { addBackends(); }
    void navigationAndEmptyTable() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        auto t = fichaTable(*b.db);
        t->open();
        QVERIFY(t->eof() && t->bof());
        QCOMPARE(t->recNo(), 0);
        QVERIFY(t->field("nome").isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, t->edit());
        QVERIFY_THROWS_EXCEPTION(DbError, t->remove());
        t->close();
        fill(b);
        t->setIndexName("nome");
        t->open();
        t->last();
        QCOMPARE(t->field("nome").asString(), QString("ÉDSON"));
        t->prior();
        t->prior();
        QCOMPARE(t->recNo(), 4);
        t->setRecNo(2);
        QCOMPARE(t->field("nome").asString(), QString("Ana"));
        t->first();
        t->prior();
        QVERIFY(t->bof());
        QCOMPARE(t->recNo(), 1);
    }

    void typedValuesAndTexts_data() { addBackends(); }
    void typedValuesAndTexts() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->field("valor").setTextHandler([](const QVariant& v) { return formatavalor(v.toDouble()); });
        t->open();
        QVERIFY(t->locate("nome", "BRUNO"));
        QCOMPARE(t->field("data").asDate(), QDate(2022, 12, 31));
        QCOMPARE(t->field("data").text(), QString("31/12/2022"));
        QCOMPARE(t->field("ativo").text(), QString("True"));
        QCOMPARE(t->field("codigo").text(), QString("2"));
        QCOMPARE(t->field("valor").text(), QString("      1.234,50"));
        QVERIFY(t->locate("nome", "Ana"));
        QVERIFY(t->field("valor").isNull());
        QCOMPARE(t->field("valor").text(), QString("          0,00"));
        QCOMPARE(t->field("ativo").text(), QString());
        QCOMPARE(t->field("data").text(), QString());
        QVERIFY(t->locate("nome", "MARIA"));
        QCOMPARE(t->field("ativo").text(), QString("False"));
        QCOMPARE(Field::defaultText(1500.5, FieldType::Float), QString("1500,5"));
    }

    // A date field's text, written digit by digit, is the one its format gives.
    void dateText_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::addRow("end of year") << QDate(2022, 12, 31) << "31/12/2022";
        QTest::addRow("leap day") << QDate(2024, 2, 29) << "29/02/2024";
        QTest::addRow("list's first date") << QDate(1800, 1, 1) << "01/01/1800";
        QTest::addRow("list's last date") << QDate(2099, 12, 31) << "31/12/2099";
        QTest::addRow("three-digit year") << QDate(999, 3, 7) << "07/03/0999";
        QTest::addRow("first year") << QDate(1, 1, 1) << "01/01/0001";
        QTest::addRow("five-digit year") << QDate(10000, 5, 6) << QDate(10000, 5, 6).toString("dd/MM/yyyy");
        QTest::addRow("invalid") << QDate() << QString();
    }
    void dateText() {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(Field::defaultText(date, FieldType::Date), text);
    }

    void filterAndSum_data() { addBackends(); }
    void filterAndSum() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setSumField("valor");
        t->setIndexName("nome");
        t->setFilter("data>='2024-01-01' and (nome like '%A%' or nome like '%a%')");
        t->setFiltered(true);
        t->open();
        QCOMPARE(names(*t), (QStringList{"ANA PAULA", "maria"}));
        // 0.135 shows 0,14 and 10.005 shows 10,00: the total adds what is displayed.
        QCOMPARE(t->sumCents(), centavosabnt(0.135) + centavosabnt(10.005));
        QCOMPARE(t->sumCents(), qint64(1014));

        t->last();
        t->setFilter("ativo=true");
        QCOMPARE(t->recNo(), 1); // a new filter starts on the first record
        QCOMPARE(names(*t), (QStringList{"BRUNO", "maria", "ÉDSON"}));
        t->setFiltered(false);
        QCOMPARE(t->recordCount(), int(kRows.size()));
        QCOMPARE(t->sumCents(), qint64(1000 + 2000 + 0 + 12 + 123450 + 14));
    }

    // The total adds every amount as it is shown, whichever way the engine rounds it: typed to the
    // cent, half a cent either way, beyond what a double holds to the cent, and none at all.
    void theTotalAddsEveryAmountAsItIsShown_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QVariantList>("amounts");
        const QVariant none;
        const QList<QPair<const char*, QVariantList>> cases{
            {"to the cent", {10.01, 0.07, -3.3, 1234567.89}},
            {"half a cent", {0.135, 10.005, -0.125, 2.675, 1.015}},
            {"beyond a double's cents", {123456789012.345, -98765432109.875, 0.01}},
            {"no amount", {none, none}},
            {"some without amount", {none, 5.555, none, 0.1 + 0.2}},
        };
        for (Backend backend : tv::test::kBackends)
            for (const auto& [name, amounts] : cases)
                QTest::addRow("%s %s", backendName(backend), name) << backend << amounts;
    }
    void theTotalAddsEveryAmountAsItIsShown() {
        QFETCH(Backend, backend);
        QFETCH(QVariantList, amounts);
        PlatformTables b(backend);
        qint64 expected = 0;
        for (const QVariant& amount : amounts) {
            b.db->exec("INSERT INTO ficha (nome, valor) VALUES ('X', ?)", {amount});
            if (!amount.isNull())
                expected += centavosabnt(amount.toDouble());
        }
        auto t = fichaTable(*b.db);
        t->setSumField("valor");
        t->open();
        QCOMPARE(t->recordCount(), int(amounts.size()));
        QCOMPARE(t->sumCents(), expected);
    }

    void failedChangesLeaveCursorAsItWas_data() { addBackends(); }
    void failedChangesLeaveCursorAsItWas() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setIndexName("nome");
        t->setFilter("codigo=1");
        t->setFiltered(true);
        t->open();
        t->next();
        const QString before = t->field("nome").asString();
        for (const QString& bad :
             {QString("codigo=123.456.789-00"), QString("nome like 'abc"), QString("desconhecido=1"),
              QString("(codigo=1"), QString("data='31/02/2024'")}) {
            QVERIFY_THROWS_EXCEPTION(DbError, t->setFilter(bad));
            QVERIFY(t->isOpen());
            QCOMPARE(t->filter(), QString("codigo=1"));
            QCOMPARE(t->recordCount(), 3);
            QCOMPARE(t->field("nome").asString(), before);
        }
        QVERIFY_THROWS_EXCEPTION(DbError, t->setIndexName("inexistente"));
        QCOMPARE(t->indexName(), QString("nome"));
        QCOMPARE(t->field("nome").asString(), before);
        try {
            t->setFilter("nome = 'x' and");
            QFAIL("a malformed filter was accepted");
        } catch (const DbError& e) {
            QVERIFY2(!e.text().isEmpty(), "the error must say what is wrong");
        }
    }

    void searching_data() { addBackends(); }
    void searching() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setIndexName("nome");
        t->open();
        QVERIFY(t->findKey({"MARIA"}));
        QCOMPARE(t->field("codigo").asInteger(), 2);
        QVERIFY(!t->findKey({"Maria"}));                         // exact, respecting case
        QCOMPARE(t->field("nome").asString(), QString("MARIA")); // a failed search does not move
        QVERIFY(t->locate("nome", "ANA", true));
        QCOMPARE(t->field("nome").asString(), QString("ANA PAULA"));
        QVERIFY(t->locate("nome", "An", true));
        QCOMPARE(t->field("nome").asString(), QString("Ana"));
        QVERIFY(!t->locate("nome", "ana", true));
        QVERIFY(t->locate("nome", "ÉD", true));
        QVERIFY(t->locate("codigo", 3));
        QCOMPARE(t->field("nome").asString(), QString("ÉDSON"));
        t->setIndexName("");
        QVERIFY(t->findKey({4}));
        QCOMPARE(t->field("nome").asString(), QString("ÉDSON"));
        // Searches see only the rows the filter shows.
        t->setFilter("codigo=1");
        t->setFiltered(true);
        QVERIFY(!t->locate("nome", "BRUNO"));
        QVERIFY(t->locate("nome", "Ana"));
    }

    void appendEditDeleteKeepOrderAndFilter_data() { addBackends(); }
    void appendEditDeleteKeepOrderAndFilter() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setIndexName("nome");
        t->setFilter("codigo=1");
        t->setFiltered(true);
        t->open();
        auto grid =
            std::make_unique<GridModel>(*t, QList<GridModel::Column>{{"nome", "Nome"}, {"valor", "Valor"}});
        QSignalSpy inserted(grid.get(), &QAbstractItemModel::rowsInserted);

        t->append();
        t->field("nome").setValue("BEATRIZ COM UM NOME LONGO DEMAIS");
        t->field("codigo").setValue(1);
        t->field("data").setValue("05/02/2024");
        t->post();
        QCOMPARE(names(*t), (QStringList{"ANA PAULA", "Ana", "BEATRIZ COM UM NOME ", "maria"}));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->data(grid->index(2, 0)).toString(), QString("BEATRIZ COM UM NOME "));
        QVERIFY(t->locate("nome", "BEATRIZ", true));
        QCOMPARE(t->field("data").asDate(), QDate(2024, 2, 5));

        // A row that does not meet the filter is stored but not shown.
        t->append();
        t->field("nome").setValue("ZECA");
        t->field("codigo").setValue(9);
        t->post();
        QCOMPARE(t->recordCount(), 4);
        QCOMPARE(b.db->selectValue("SELECT count(*) FROM ficha WHERE nome = 'ZECA'").toInt(), 1);

        // An edit that changes the order moves the row; one that leaves the filter drops it.
        QVERIFY(t->locate("nome", "Ana"));
        t->edit();
        t->field("nome").setValue("ZULEICA");
        t->post();
        QCOMPARE(names(*t), (QStringList{"ANA PAULA", "BEATRIZ COM UM NOME ", "ZULEICA", "maria"}));
        QVERIFY(t->locate("nome", "ZULEICA"));
        t->edit();
        t->field("codigo").setValue(5);
        t->post();
        QCOMPARE(names(*t), (QStringList{"ANA PAULA", "BEATRIZ COM UM NOME ", "maria"}));

        QVERIFY(t->locate("nome", "BEATRIZ", true));
        t->remove();
        QCOMPARE(names(*t), (QStringList{"ANA PAULA", "maria"}));
        QCOMPARE(b.db->selectValue("SELECT count(*) FROM ficha WHERE nome LIKE 'BEATRIZ%'").toInt(), 0);

        QVERIFY_THROWS_EXCEPTION(DbError, t->field("codigo").setValue(7)); // not editing
        t->edit();
        QVERIFY_THROWS_EXCEPTION(DbError, t->field("codigo").setValue("abc"));
        t->cancel();
    }

    // A new row's insert gives back its ordering columns and whether the filter takes it, so that
    // placing it in a short list costs the insert and the count of the rows before it; a row the
    // filter leaves out costs the insert alone. A filter that reads a word index is asked of the
    // new row by a read of its own (test_filtrocli).
    void anInsertTellsWhereItsRowGoes_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("statements");
        for (Backend backend : tv::test::kBackends) {
            const char* name = backendName(backend);
            QTest::addRow("%s unfiltered", name) << backend << "" << 9 << true << 2;
            QTest::addRow("%s taken", name) << backend << "codigo=1 and nome>='B'" << 1 << true << 2;
            QTest::addRow("%s left out", name) << backend << "codigo=1" << 9 << false << 1;
            // The server adds within a subquery of the row's own values, which RETURNING asks too.
            QTest::addRow("%s sum", name) << backend << "codigo+1=2" << 1 << true << 2;
        }
    }
    void anInsertTellsWhereItsRowGoes() {
        QFETCH(Backend, backend);
        QFETCH(QString, filter);
        QFETCH(int, codigo);
        QFETCH(bool, listed);
        QFETCH(int, statements);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setIndexName("nome");
        t->setFilter(filter);
        t->setFiltered(!filter.isEmpty());
        t->open();
        const QStringList before = names(*t);

        RowsRead read;
        b.db->setStatementObserver(&read);
        t->append();
        t->field("nome").setValue("BEATRIZ");
        t->field("codigo").setValue(codigo);
        t->post();
        b.db->setStatementObserver(nullptr);
        QCOMPARE(read.statements, statements);

        QCOMPARE(t->recordCount(), before.size() + (listed ? 1 : 0));
        const int placed = t->recNo();
        const qint64 key = t->recordKey();
        if (listed)
            QCOMPARE(t->field("nome").asString(), QString("BEATRIZ"));
        // The list as it stands is the one a fresh read gives, the new row at its place.
        const QStringList shown = names(*t);
        QCOMPARE(shown.contains("BEATRIZ"), listed);
        if (!listed)
            QCOMPARE(shown, before);
        t->refresh();
        QCOMPARE(names(*t), shown);
        t->setRecNo(placed);
        if (listed)
            QCOMPARE(t->recordKey(), key);
    }

    // A new row finds its place in a long list in a few reads wherever it falls, where a binary
    // search reads one row per halving; the place is the one a fresh read of the list gives.
    void aWriteFindsItsPlaceInAFewReads_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("nome");
        for (Backend backend : tv::test::kBackends)
            for (const char* nome : {"", "A", "M 02500", "M 02500X", "ZZZ"})
                QTest::addRow("%s '%s'", tv::test::backendName(backend), nome) << backend << nome;
    }
    void aWriteFindsItsPlaceInAFewReads() {
        QFETCH(Backend, backend);
        QFETCH(QString, nome);
        PlatformTables b(backend);
        constexpr int kListed = 5000;
        Transaction fill(*b.db);
        for (int i = 0; i < kListed; ++i)
            b.db->exec("INSERT INTO ficha (nome, codigo) VALUES (?, ?)",
                       {QString("M %1").arg(i, 5, 10, QChar('0')), i % 7});
        fill.commit();
        auto t = fichaTable(*b.db);
        t->setIndexName("nome");
        t->open();
        QCOMPARE(t->recordCount(), kListed);

        struct Counter : StatementObserver {
            int statements = 0;
            void statementRun(const QString&, const QVariantList&, qint64) override { ++statements; }
        } counter;
        b.db->setStatementObserver(&counter);
        t->append();
        t->field("nome").setValue(nome.isEmpty() ? QVariant() : QVariant(nome));
        t->field("codigo").setValue(1);
        t->post();
        b.db->setStatementObserver(nullptr);
        // The insert, the new row's ordering columns, the rows read back from it (and the nulls
        // before them) and the count of the rows on its nearer side, at the first write.
        QVERIFY2(counter.statements <= 5, qPrintable(QString::number(counter.statements)));

        const int placed = t->recNo();
        const qint64 key = t->recordKey();
        QCOMPARE(t->recordCount(), kListed + 1);
        t->refresh();
        QCOMPARE(t->recordKey(), key);
        QCOMPARE(t->recNo(), placed);
    }

    // The list is read a page at a time from where the page before it ended: opening it and showing
    // its first page read as many rows for a long list as for a short one, and walking it forwards,
    // backwards or jumping about gives the rows in the order one read of every key gives them,
    // ties and nulls included.
    void aPageCostsTheSameHoweverLongTheList_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("index");
        for (Backend backend : tv::test::kBackends)
            for (const char* index : {"", "nome", "data"})
                QTest::addRow("%s '%s'", backendName(backend), index) << backend << index;
    }
    void aPageCostsTheSameHoweverLongTheList() {
        QFETCH(Backend, backend);
        QFETCH(QString, index);
        QList<qint64> firstPageRows;
        for (int listed : {600, 2400}) {
            PlatformTables b(backend);
            Transaction fill(*b.db);
            const QStringList names{"CASTRO", "SILVA", "ANA", "silva", "ÉDSON", "ZÉ"};
            for (int i = 0; i < listed; ++i) {
                const QVariant nome = i % 7 == 0 ? QVariant() : QVariant(names[i % names.size()]);
                const QVariant data =
                    i % 5 == 0 ? QVariant()
                               : b.db->toStorage(QDate(2024, 1, 1).addDays(i % 11), FieldType::Date);
                b.db->exec("INSERT INTO ficha (nome, data, codigo, valor) VALUES (?, ?, ?, ?)",
                           {nome, data, i % 4, 0.01 * i});
            }
            fill.commit();
            // The order one read of every key gives.
            const QString nullsFirst = backend == Backend::Local ? QString() : QString(" NULLS FIRST");
            const QString order = index.isEmpty() ? "rid" : index + nullsFirst + ", rid";
            QList<qint64> expected;
            for (const QVariantList& row :
                 b.db->select("SELECT rid FROM ficha WHERE codigo <> 3 ORDER BY " + order))
                expected << row.first().toLongLong();
            const qint64 expectedCents =
                b.db->selectValue(
                        "SELECT sum(CAST(round(valor * 100) AS BIGINT)) FROM ficha WHERE codigo <> 3")
                    .toLongLong();

            auto t = fichaTable(*b.db);
            t->setSumField("valor");
            t->setView(index, "codigo <> 3", true);
            RowsRead read;
            b.db->setStatementObserver(&read);
            t->open();
            t->readRows(0, 17);
            b.db->setStatementObserver(nullptr);
            firstPageRows << read.rows;
            QCOMPARE(t->recordCount(), expected.size());
            QCOMPARE(t->sumCents(), expectedCents);

            QList<qint64> forwards, backwards;
            for (t->first(); !t->eof(); t->next())
                forwards << t->recordKey();
            QCOMPARE(forwards, expected);
            t->refresh();
            for (t->last(); !t->bof(); t->prior())
                backwards.prepend(t->recordKey());
            QCOMPARE(backwards, expected);
            t->refresh();
            const int n = int(expected.size());
            // Jumps far from what was read start from the rows found every few dozen positions.
            for (int at : {n / 2, 5, n - 3, 300, 1, n / 2 + 130, 513, 1025, 1024}) {
                if (at > n)
                    continue;
                t->setRecNo(at);
                QCOMPARE(t->recordKey(), expected[at - 1]);
            }

            // A record's place is the number of rows before it, read without the pages before it.
            t->refresh();
            t->first();
            const int middle = int(expected.size() * 2 / 3);
            read = RowsRead();
            b.db->setStatementObserver(&read);
            QVERIFY(t->gotoRecordKey(expected[middle]));
            b.db->setStatementObserver(nullptr);
            QCOMPARE(t->recNo(), middle + 1);
            QVERIFY2(read.rows <= 2, qPrintable(QString::number(read.rows)));
        }
        QCOMPARE(firstPageRows[1], firstPageRows[0]);
        QVERIFY2(firstPageRows[0] < 600 / 2, qPrintable(QString::number(firstPageRows[0])));
    }

    // A saved row finds its place by reading back from it to the nearest row whose place the list
    // knows (after the first save, which counts), and a page read back from a
    // row starts at that row, not at the end of a filter's bounds that take in every row: either
    // costs the engine as much for a long list as for a short one.
    void aSaveAndAJumpBackReadAsMuchHoweverLongTheList_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("index");
        for (Backend backend : tv::test::kBackends)
            for (const char* index : {"nome", "data"})
                QTest::addRow("%s '%s'", backendName(backend), index) << backend << index;
    }
    void aSaveAndAJumpBackReadAsMuchHoweverLongTheList() {
        QFETCH(Backend, backend);
        QFETCH(QString, index);
        QList<qint64> saveReads, jumpReads;
        for (int listed : {3000, 12000}) {
            LongFichaList list(backend, listed, index);
            PlatformTables& b = list.tables;
            Table* t = list.table.get();

            // Each saved row falls two thirds down the list, between rows already there.
            const auto save = [&](int serial) {
                const int before = listed * 2 / 3 + serial;
                t->append();
                t->field("nome").setValue(QString("M %1A").arg(before * 2, 6, 10, QChar('0')));
                t->field("data").setValue(QDate(2024, 1, 1).addDays(before / 4));
                t->field("codigo").setValue(1);
                t->post();
            };
            Transaction watched(*b.db); // the server counts what a transaction read
            tv::test::EngineReads reads(*b.db, backend);
            save(0);
            reads.restart();
            save(1);
            saveReads << reads.read();
            const int placed = t->recNo();
            const qint64 key = t->recordKey();
            // The rows it read back stand before it in the list's order.
            QList<qint64> inOrder;
            for (const QVariantList& row : b.db->select("SELECT rid FROM ficha ORDER BY " + index + ", rid"))
                inOrder << row.first().toLongLong();
            QCOMPARE(inOrder.value(placed - 1), key);
            for (int back = 1; back < 700; ++back) {
                t->prior();
                QCOMPARE(t->recordKey(), inOrder[placed - 1 - back]);
            }
            // Jumps past it, among every key read at once, land where they should.
            for (int at : {placed + 600, listed - 100, listed / 3}) {
                t->setRecNo(at);
                QCOMPARE(t->recordKey(), inOrder[at - 1]);
            }
            t->setRecNo(placed);
            QCOMPARE(t->field("nome").asString(),
                     QString("M %1A").arg((listed * 2 / 3 + 1) * 2, 6, 10, QChar('0')));
            t->refresh();
            QCOMPARE(t->recordKey(), key);
            QCOMPARE(t->recNo(), placed);

            // A page in the middle, then rows a few pages before it, read from the page or from the
            // row found nearest them (the few rows just before a jump are held with it).
            t->setRecNo(listed / 2);
            const qint64 middle = t->recordKey();
            constexpr int back = 96;
            reads.restart();
            t->setRecNo(listed / 2 - back);
            QVERIFY(t->recordKey() > 0);
            jumpReads << reads.read();
            for (int i = 0; i < back; ++i)
                t->next();
            QCOMPARE(t->recordKey(), middle);
            watched.commit();
            QCOMPARE(t->recordCount(), listed + 2);
        }
        QVERIFY2(jumpReads[1] <= 2 * jumpReads[0],
                 qPrintable(QString("%1 for 3000 rows, %2 for 12000").arg(jumpReads[0]).arg(jumpReads[1])));
        QVERIFY2(saveReads[1] < 2 * saveReads[0],
                 qPrintable(QString("%1 for 3000 rows, %2 for 12000").arg(saveReads[0]).arg(saveReads[1])));
    }

    // The first jump far from the rows held skips to its row in the index, and the second reads
    // every key of the list at once; after that a jump reads only its row wherever it lands, and
    // the rows just before it need no read. A page read on
    // from a row starts at that row in the index, not at the first row of its value: it costs as
    // much in a list whose dates are shared by a thousand rows as in one of distinct names.
    void aJumpReadsAsMuchWhereverItLands_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("index");
        for (Backend backend : tv::test::kBackends)
            for (const char* index : {"nome", "data"})
                QTest::addRow("%s '%s'", backendName(backend), index) << backend << index;
    }
    void aJumpReadsAsMuchWhereverItLands() {
        QFETCH(Backend, backend);
        QFETCH(QString, index);
        constexpr int listed = 4000;
        PlatformTables b(backend);
        Transaction fill(*b.db);
        for (int i = 0; i < listed; ++i)
            b.db->exec(
                "INSERT INTO ficha (nome, data, codigo) VALUES (?, ?, ?)",
                {QString("M %1").arg((i * 7919) % listed, 6, 10, QChar('0')),
                 b.db->toStorage(QDate(2024, 1, 1).addDays((i * 7919) % listed / 1000), FieldType::Date),
                 i % 3});
        fill.commit();
        if (backend == Backend::Server)
            b.db->exec("VACUUM ANALYZE ficha");
        QList<qint64> inOrder;
        for (const QVariantList& row : b.db->select("SELECT rid FROM ficha ORDER BY " + index + ", rid"))
            inOrder << row.first().toLongLong();
        auto t = fichaTable(*b.db);
        t->setView(index, "data >= '1800-01-01' and data <= '2099-12-31'", true);
        t->open();

        Transaction watched(*b.db); // the server counts what a transaction read
        tv::test::EngineReads reads(*b.db, backend);
        // Read on from a row found by counting: 10 rows into a date's thousand, then 990 rows in.
        QList<qint64> pageReads;
        for (int at : {1010, 1990}) {
            QVERIFY(t->gotoRecordKey(inOrder[at]));
            reads.restart();
            t->next();
            QCOMPARE(t->recordKey(), inOrder[at + 1]);
            pageReads << reads.read();
        }

        // The first jump far from the rows held skips to its row; the second reads every key.
        reads.restart();
        t->setRecNo(3500);
        QCOMPARE(t->recordKey(), inOrder[3499]);
        const qint64 skipped = reads.read();
        reads.restart();
        t->setRecNo(2500);
        QCOMPARE(t->recordKey(), inOrder[2499]);
        // Skipping from the rows held reads no more than reading every key (a scan of a table this
        // small may be the server's plan for either).
        const qint64 everyKeyRead = reads.read();
        QVERIFY2(skipped <= everyKeyRead,
                 qPrintable(QString("%1 skipping, %2 reading every key").arg(skipped).arg(everyKeyRead)));
        QList<qint64> jumpReads;
        for (int at : {300, 3060}) {
            reads.restart();
            t->setRecNo(at + 1);
            QCOMPARE(t->recordKey(), inOrder[at]);
            QCOMPARE(t->field("nome").asString(),
                     b.db->selectValue("SELECT nome FROM ficha WHERE rid = ?", {inOrder[at]}).toString());
            jumpReads << reads.read();
        }
        RowsRead read;
        b.db->setStatementObserver(&read);
        for (int back = 1; back <= 16; ++back) {
            t->prior();
            QCOMPARE(t->recordKey(), inOrder[3060 - back]);
        }
        b.db->setStatementObserver(nullptr);
        QCOMPARE(read.statements, 0);
        watched.commit();
        QVERIFY2(pageReads[1] < 2 * pageReads[0],
                 qPrintable(QString("%1 reading on 10 rows into a value, %2 990 rows in")
                                .arg(pageReads[0])
                                .arg(pageReads[1])));
        QVERIFY2(jumpReads[1] < 2 * jumpReads[0],
                 qPrintable(QString("%1 for one jump, %2 for another").arg(jumpReads[0]).arg(jumpReads[1])));
        // A jump among the keys read costs a small part of what skipping to a row costs.
        QVERIFY2(jumpReads[1] * 20 < skipped,
                 qPrintable(QString("%1 skipping, %2 among the keys read").arg(skipped).arg(jumpReads[1])));
    }

    // Once every key was read, the list's own writes move them with the rows (a save, a delete, a
    // save rolled back), and rows another workstation added or removed since the list was counted
    // leave it usable: a jump lands on the row a fresh read puts there, and past the rows left where
    // removed rows left the list short, on an empty row or one of the last rows, until a refresh.
    void jumpsAfterTheKeysWereReadFollowEveryChange_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("change");
        for (Backend backend : tv::test::kBackends)
            for (const char* change :
                 {"save", "delete", "save rolled back", "added elsewhere", "removed elsewhere"})
                QTest::addRow("%s %s", backendName(backend), change) << backend << QString(change);
    }
    void jumpsAfterTheKeysWereReadFollowEveryChange() {
        QFETCH(Backend, backend);
        QFETCH(QString, change);
        constexpr int listed = 3000;
        LongFichaList list(backend, listed, "nome");
        Database& db = *list.tables.db;
        Table* t = list.table.get();
        const auto inOrder = [&] {
            QList<qint64> keys;
            for (const QVariantList& row : db.select("SELECT rid FROM ficha ORDER BY nome, rid"))
                keys << row.first().toLongLong();
            return keys;
        };
        Session other("outra");
        auto second = list.tables.connectAgain(other);
        const QString middleName = QString("M %1").arg(1500 * 2, 6, 10, QChar('0'));
        if (change == "added elsewhere" || change == "removed elsewhere") {
            // Before the first far jump: the list was counted before these.
            second->exec(
                change == "added elsewhere"
                    ? "INSERT INTO ficha (nome, data, codigo) VALUES ('M 001000A', '2024-02-01', 1), "
                      "('M 004000A', '2024-02-01', 1)"
                    : "DELETE FROM ficha WHERE nome IN ('M 001000', 'M 004000')");
        }
        t->setRecNo(listed / 2); // skipped to
        QVERIFY(t->recordKey() != 0);
        t->setRecNo(listed / 4); // every key is read
        QVERIFY(t->recordKey() != 0);
        if (change == "save" || change == "save rolled back") {
            Transaction write(db);
            t->append();
            t->field("nome").setValue(QString("M 002000A"));
            t->field("data").setValue(QDate(2024, 2, 1));
            t->field("codigo").setValue(1);
            t->post();
            if (change == "save")
                write.commit();
        } else if (change == "delete") {
            QVERIFY(t->locate("nome", middleName));
            t->remove();
        }
        const QList<qint64> expected = inOrder();
        const bool shortened = change == "removed elsewhere";
        QCOMPARE(t->recordCount(),
                 shortened ? listed : int(expected.size()) - (change == "added elsewhere" ? 2 : 0));
        QSet<qint64> seen;
        for (int at : {1, 400, 1001, 1002, 1003, 1499, 1500, 1501, 2002, 2600, t->recordCount() - 1,
                       t->recordCount()}) {
            t->setRecNo(at);
            const qint64 key = t->recordKey();
            if (shortened && at > int(expected.size())) {
                // Past the rows left: an empty row, or one of the last rows read again from the end.
                const QString nome = t->field("nome").asString();
                QVERIFY2(key <= 0 ? nome.isEmpty() : expected.contains(key), qPrintable(QString::number(at)));
                continue;
            }
            QCOMPARE(key, expected[at - 1]);
            QCOMPARE(t->field("nome").asString(),
                     db.selectValue("SELECT nome FROM ficha WHERE rid = ?", {key}).toString());
            QVERIFY(!seen.contains(key));
            seen.insert(key);
        }
        t->refresh();
        QCOMPARE(t->recordCount(), int(expected.size()));
    }

    // The first save after the list was read knows no row near it: its place is counted from the
    // nearer end of the list, so near either end it costs as much for a long list as for a short
    // one (a new cheque falls near the end of the list by its dates).
    void aFirstSaveNearAnEndCountsFromThatEnd_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("index");
        QTest::addColumn<bool>("nearTheEnd");
        for (Backend backend : tv::test::kBackends)
            for (const char* index : {"nome", "data"})
                for (bool end : {true, false})
                    QTest::addRow("%s '%s' %s", backendName(backend), index,
                                  end ? "near the end" : "near the start")
                        << backend << QString(index) << end;
    }
    void aFirstSaveNearAnEndCountsFromThatEnd() {
        QFETCH(Backend, backend);
        QFETCH(QString, index);
        QFETCH(bool, nearTheEnd);
        QList<qint64> saveReads;
        for (int listed : {3000, 12000}) {
            LongFichaList list(backend, listed, index);
            PlatformTables& b = list.tables;
            Table* t = list.table.get();

            // The new row follows the row `before - 1` in both orders (its date's last row, as the
            // newest of its day); `before` is a multiple of four, a day's rows.
            const int before = nearTheEnd ? listed - 900 : 900;
            Transaction watched(*b.db); // the server counts what a transaction read
            tv::test::EngineReads reads(*b.db, backend);
            t->append();
            t->field("nome").setValue(QString("M %1A").arg((before - 1) * 2, 6, 10, QChar('0')));
            t->field("data").setValue(QDate(2024, 1, 1).addDays((before - 1) / 4));
            t->field("codigo").setValue(1);
            t->post();
            saveReads << reads.read();
            watched.commit();

            QList<qint64> inOrder;
            for (const QVariantList& row : b.db->select("SELECT rid FROM ficha ORDER BY " + index + ", rid"))
                inOrder << row.first().toLongLong();
            QCOMPARE(t->recordCount(), listed + 1);
            QCOMPARE(t->recNo(), before + 1);
            QCOMPARE(t->recordKey(), inOrder[before]);
            for (int back = 1; back <= 600; ++back) {
                t->prior();
                QCOMPARE(t->recordKey(), inOrder[before - back]);
            }
            t->setRecNo(before + 1);
            for (int on = before + 1; on <= std::min(listed, before + 600); ++on) {
                t->next();
                QCOMPARE(t->recordKey(), inOrder[on]);
            }
        }
        QVERIFY2(saveReads[1] < 2 * saveReads[0],
                 qPrintable(QString("%1 for 3000 rows, %2 for 12000").arg(saveReads[0]).arg(saveReads[1])));
    }

    // A save beside the rows the list holds (after the first one, the saves near it) finds its
    // place among the few rows just before it, without reading back the few hundred that the first
    // save read.
    void aSaveBesideTheRowsHeldReadsAFewRowsBack_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("index");
        for (Backend backend : tv::test::kBackends)
            for (const char* index : {"nome", "data"})
                QTest::addRow("%s '%s'", backendName(backend), index) << backend << index;
    }
    void aSaveBesideTheRowsHeldReadsAFewRowsBack() {
        QFETCH(Backend, backend);
        QFETCH(QString, index);
        constexpr int listed = 3000;
        PlatformTables b(backend);
        Transaction fill(*b.db);
        for (int i = 0; i < listed; ++i)
            b.db->exec("INSERT INTO ficha (nome, data, codigo) VALUES (?, ?, ?)",
                       {QString("M %1").arg(i * 2, 6, 10, QChar('0')),
                        b.db->toStorage(QDate(2024, 1, 1).addDays(i / 4), FieldType::Date), i % 3});
        fill.commit();
        auto t = fichaTable(*b.db);
        t->setView(index, "data >= '1800-01-01' and data <= '2099-12-31'", true);
        t->open();
        // Each new row follows the row `before - 1` in both orders, as the newest of its day.
        const auto save = [&](int before) {
            t->append();
            t->field("nome").setValue(QString("M %1A").arg((before - 1) * 2, 6, 10, QChar('0')));
            t->field("data").setValue(QDate(2024, 1, 1).addDays((before - 1) / 4));
            t->field("codigo").setValue(1);
            t->post();
        };
        save(2000);
        QCOMPARE(t->recNo(), 2001);
        for (int before : {2004, 2000, 1990}) {
            RowsRead read;
            b.db->setStatementObserver(&read);
            save(before);
            b.db->setStatementObserver(nullptr);
            QVERIFY2(read.rows < 64, qPrintable(QString("%1 rows read for a save").arg(read.rows)));
            QList<qint64> inOrder;
            for (const QVariantList& row : b.db->select("SELECT rid FROM ficha ORDER BY " + index + ", rid"))
                inOrder << row.first().toLongLong();
            QCOMPARE(t->recordKey(), inOrder[t->recNo() - 1]);
            for (int back = 1; back <= 40; ++back) {
                t->prior();
                QCOMPARE(t->recordKey(), inOrder[t->recNo() - 1]);
            }
        }
    }

    void anotherWorkstationRemovedTheRow_data() { addBackends(); }
    void anotherWorkstationRemovedTheRow() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->open();
        QVERIFY(t->locate("nome", "BRUNO"));
        t->edit();
        t->field("valor").setValue(1.0);
        Session other("outra");
        auto second = b.connectAgain(other);
        second->exec("DELETE FROM ficha WHERE nome = 'BRUNO'");
        QVERIFY_THROWS_EXCEPTION(DbError, t->post());
        t->cancel();
        QVERIFY_THROWS_EXCEPTION(DbError, t->remove());
        QCOMPARE(t->recordCount(), int(kRows.size())); // still usable until refreshed
        t->refresh();
        QCOMPARE(t->recordCount(), int(kRows.size()) - 1);
    }

    void transactionsCommitAndRollBack_data() { addBackends(); }
    void transactionsCommitAndRollBack() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->open();
        b.db->startTransaction();
        t->append();
        t->field("nome").setValue("DESFEITO");
        t->post();
        b.db->rollback();
        QVERIFY(!b.db->inTransaction());
        t->refresh();
        QVERIFY(!t->locate("nome", "DESFEITO"));

        b.db->startTransaction();
        t->append();
        t->field("nome").setValue("GRAVADO");
        t->post();
        b.db->commit();
        Session other("outra");
        auto second = b.connectAgain(other);
        QCOMPARE(second->selectValue("SELECT count(*) FROM ficha WHERE nome = 'GRAVADO'").toInt(), 1);

        // A statement that fails inside a transaction leaves it to be rolled back, not half-done.
        b.db->startTransaction();
        t->append();
        t->field("nome").setValue("METADE");
        t->post();
        QVERIFY_THROWS_EXCEPTION(DbError, b.db->exec("INSERT INTO nao_existe VALUES (1)"));
        b.db->rollback();
        QCOMPARE(second->selectValue("SELECT count(*) FROM ficha WHERE nome = 'METADE'").toInt(), 0);
    }

    // Writes placed in the cursor inside a transaction that rolls back are taken back: the list
    // holds exactly what it held before, on the record it was on, and never a row the database
    // does not hold (a phantom row would take the next saved row's key and hide it).
    void rolledBackWritesLeaveTheCursorAsItWas_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("change");
        for (Backend kind : tv::test::kBackends)
            for (const char* change : {"append", "edit moving the row", "remove", "all three"})
                QTest::addRow("%s %s", backendName(kind), change) << kind << change;
    }
    void rolledBackWritesLeaveTheCursorAsItWas() {
        QFETCH(Backend, backend);
        QFETCH(QString, change);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->setIndexName("nome");
        t->open();
        const QStringList before = names(*t);
        QVERIFY(t->locate("nome", "BRUNO"));
        qint64 current = 0; // the record current when the first change was written

        b.db->startTransaction();
        if (change == "append" || change == "all three") {
            current = t->recordKey();
            t->append();
            t->field("nome").setValue("NOVO");
            t->post();
        }
        if (change == "edit moving the row" || change == "all three") {
            QVERIFY(t->locate("nome", "Ana"));
            current = current ? current : t->recordKey();
            t->edit();
            t->field("nome").setValue("ZULEIDE");
            t->post();
        }
        if (change == "remove" || change == "all three") {
            QVERIFY(t->locate("nome", "MARIA"));
            current = current ? current : t->recordKey();
            t->remove();
        }
        b.db->rollback();

        QCOMPARE(t->recordKey(), current);
        QCOMPARE(names(*t), before);
        t->refresh();
        QCOMPARE(names(*t), before); // what the cursor showed is what the database holds
        // The next write works and shows once.
        t->append();
        t->field("nome").setValue("DEPOIS");
        t->post();
        QCOMPARE(names(*t).count("DEPOIS"), 1);
        QCOMPARE(t->recordCount(), before.size() + 1);
    }

    // A commit that fails raises its own error (not the rollback's), ends the transaction and
    // takes back what the cursor placed; the next transaction works. The deferred constraint makes
    // the commit itself fail on both engines.
    void failedCommitKeepsItsErrorAndTakesBack_data() { addBackends(); }
    void failedCommitKeepsItsErrorAndTakesBack() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        if (backend == Backend::Local) {
            b.db->exec("PRAGMA foreign_keys = ON");
            b.db->exec("CREATE TABLE nota (rid INTEGER PRIMARY KEY AUTOINCREMENT, pessoa INTEGER "
                       "REFERENCES pessoa(codigo) DEFERRABLE INITIALLY DEFERRED)");
        } else {
            b.db->exec("CREATE TABLE nota (rid bigserial PRIMARY KEY, pessoa integer "
                       "REFERENCES pessoa(codigo) DEFERRABLE INITIALLY DEFERRED)");
        }
        Table notas(*b.db, "nota");
        notas.addField("pessoa", FieldType::Integer);
        notas.open();
        b.db->startTransaction();
        notas.append();
        notas.field("pessoa").setValue(999); // no such person: refused only at the commit
        notas.post();
        QCOMPARE(notas.recordCount(), 1);
        try {
            b.db->commit();
            QFAIL("the commit broke a constraint and went through");
        } catch (const DbError& e) {
            QVERIFY2(!e.text().contains("no transaction", Qt::CaseInsensitive), qPrintable(e.text()));
            QVERIFY2(e.text().contains("foreign key", Qt::CaseInsensitive) ||
                         e.text().contains("FOREIGN KEY", Qt::CaseInsensitive),
                     qPrintable(e.text()));
        }
        QVERIFY(!b.db->inTransaction());
        QCOMPARE(notas.recordCount(), 0);
        QCOMPARE(b.db->selectValue("SELECT count(*) FROM nota").toInt(), 0);
        b.db->startTransaction();
        notas.append();
        notas.field("pessoa").setValue(1);
        notas.post();
        b.db->commit();
        QCOMPARE(notas.recordCount(), 1);
        QCOMPARE(b.db->selectValue("SELECT count(*) FROM nota").toInt(), 1);
    }

    // A statement can fail after its last row: an UPDATE ... RETURNING in autocommit commits when
    // it ends. The counter must not hand out a number whose commit failed.
    void counterNotDrawnWhenItsCommitFails() {
        PlatformTables b(Backend::Local);
        b.db->exec("PRAGMA foreign_keys = ON");
        b.db->exec("CREATE TABLE nota (rid INTEGER PRIMARY KEY AUTOINCREMENT, pessoa INTEGER "
                   "REFERENCES pessoa(codigo) DEFERRABLE INITIALLY DEFERRED)");
        b.db->exec("CREATE TRIGGER recusa AFTER UPDATE ON empresa BEGIN "
                   "INSERT INTO nota (pessoa) VALUES (999); END");
        QVERIFY_THROWS_EXCEPTION(DbError, drawCounter(*b.db, "empresa", "movimento"));
        QCOMPARE(b.db->selectValue("SELECT movimento FROM empresa").toInt(), 0);
        b.db->exec("DROP TRIGGER recusa");
        QCOMPARE(drawCounter(*b.db, "empresa", "movimento"), qint64(1));
    }

    // A change is optimistic: it goes through only while the record holds what was read, and
    // says which way it failed otherwise, writing nothing.
    void changesAreRefusedWhenTheRecordMovedOn_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("fault"); // -1: goes through
        for (Backend kind : tv::test::kBackends) {
            QTest::addRow("%s nothing", backendName(kind)) << kind << "" << -1;
            QTest::addRow("%s another field changed", backendName(kind))
                << kind << "UPDATE ficha SET valor = 999 WHERE nome = 'BRUNO'" << int(DbFault::Changed);
            QTest::addRow("%s the same field changed", backendName(kind))
                << kind << "UPDATE ficha SET codigo = 7 WHERE nome = 'BRUNO'" << int(DbFault::Changed);
            QTest::addRow("%s a null set", backendName(kind))
                << kind << "UPDATE ficha SET data = NULL WHERE nome = 'BRUNO'" << int(DbFault::Changed);
            QTest::addRow("%s deleted", backendName(kind))
                << kind << "DELETE FROM ficha WHERE nome = 'BRUNO'" << int(DbFault::Vanished);
            QTest::addRow("%s another record changed", backendName(kind))
                << kind << "UPDATE ficha SET valor = 1 WHERE nome = 'Ana'" << -1;
        }
    }
    void changesAreRefusedWhenTheRecordMovedOn() {
        QFETCH(Backend, backend);
        QFETCH(QString, meanwhile);
        QFETCH(int, fault);
        PlatformTables b(backend);
        fill(b);
        auto t = fichaTable(*b.db);
        t->open();
        QVERIFY(t->locate("nome", "BRUNO"));
        const Table::RecordImage read = t->currentImage(); // a form opened the record
        Session other("outra");
        auto second = b.connectAgain(other);
        if (!meanwhile.isEmpty())
            second->exec(meanwhile);
        const auto row = [&] {
            return second->select("SELECT nome, valor, codigo FROM ficha WHERE rid = ?", {read.key});
        };
        const auto stored = row();
        t->edit(read);
        t->field("codigo").setValue(5);
        if (fault < 0) {
            t->post();
            QCOMPARE(row().first().at(2).toInt(), 5);
            return;
        }
        try {
            t->post();
            QFAIL("a change over another workstation's went through");
        } catch (const DbError& e) {
            QCOMPARE(int(e.fault()), fault);
        }
        QCOMPARE(row(), stored); // nothing written
        t->cancel();
        // Read again, the change goes through (or there is nothing left to change).
        t->refresh();
        if (fault == int(DbFault::Changed)) {
            QVERIFY(t->locate("nome", "BRUNO"));
            t->edit();
            t->field("codigo").setValue(5);
            t->post();
            QCOMPARE(row().first().at(2).toInt(), 5);
        } else {
            QVERIFY(!t->locate("nome", "BRUNO"));
        }
    }

    // Values written by other software in another form than ours (a Boolean as text, a date with
    // a time) are compared as stored, so they never look like another workstation's change.
    void changesOverOtherSoftwaresValues() {
        PlatformTables b(Backend::Local);
        b.db->exec("INSERT INTO ficha (nome, ativo, data) VALUES ('OUTRO', 'True', '2024-05-01 00:00:00')");
        auto t = fichaTable(*b.db);
        t->open();
        QVERIFY(t->locate("nome", "OUTRO"));
        QCOMPARE(t->field("ativo").asBoolean(), true);
        t->edit();
        t->field("codigo").setValue(3);
        t->post();
        QCOMPARE(b.db->selectValue("SELECT codigo FROM ficha WHERE nome = 'OUTRO'").toInt(), 3);
        QCOMPARE(b.db->selectValue("SELECT ativo FROM ficha WHERE nome = 'OUTRO'").toString(),
                 QString("True"));
    }

    void lookupFieldsAndAutoIncrement_data() { addBackends(); }
    void lookupFieldsAndAutoIncrement() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        auto pessoas = pessoaTable(*b.db);
        auto t = fichaTable(*b.db, pessoas.get());
        t->open();
        QVERIFY(t->locate("nome", "ÉDSON"));
        // Looked up in the other table's rows themselves: while that cursor is closed, filtered or
        // elsewhere too, and without opening it.
        QCOMPARE(t->field("nomepessoa").text(), QString("TERCEIRO COM UM NOME")); // cut to 20
        QVERIFY(!pessoas->isOpen());
        pessoas->open();
        QVERIFY(t->locate("nome", "BRUNO"));
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO"));
        pessoas->setFilter("codigo<0");
        pessoas->setFiltered(true);
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO"));
        QCOMPARE(t->textAt(t->recNo() - 1, t->field("nomepessoa").index()), QString("SEGUNDO"));
        QVERIFY(t->locate("nome", "Ana"));
        QCOMPARE(t->field("nomepessoa").text(), QString("PRIMEIRO CLIENTE"));
        // A code that names no one, and no code.
        b.db->exec("UPDATE ficha SET codigo = 99 WHERE nome = 'maria'");
        b.db->exec("UPDATE ficha SET codigo = NULL WHERE nome = 'MARIA'");
        t->refresh();
        QVERIFY(t->locate("nome", "maria"));
        QCOMPARE(t->field("nomepessoa").text(), QString());
        QVERIFY(t->locate("nome", "MARIA"));
        QCOMPARE(t->field("nomepessoa").text(), QString());

        // Remembered until the other table's rows change: a name changed by another workstation
        // shows when that table reads its rows again, one changed through it at once, and one
        // changed in a transaction that rolls back never.
        QVERIFY(t->locate("nome", "BRUNO"));
        Session other("outra");
        b.connectAgain(other)->exec("UPDATE pessoa SET nome = 'SEGUNDO NOVO' WHERE codigo = 2");
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO"));
        pessoas->setFiltered(false);
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO NOVO"));
        QVERIFY(pessoas->locate("codigo", 2));
        b.db->startTransaction();
        pessoas->edit();
        pessoas->field("nome").setValue("SEGUNDO DESFEITO");
        pessoas->post();
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO DESFEITO"));
        b.db->rollback();
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO NOVO"));
        pessoas->edit();
        pessoas->field("nome").setValue("SEGUNDO DE NOVO");
        pessoas->post();
        QCOMPARE(t->field("nomepessoa").text(), QString("SEGUNDO DE NOVO"));

        QCOMPARE(pessoas->lastAutoIncValue(), qint64(3));
        pessoas->setFiltered(false);
        pessoas->append();
        pessoas->field("nome").setValue("QUARTO");
        pessoas->post();
        QCOMPARE(pessoas->field("codigo").asInteger(), qint64(4));
        QCOMPARE(pessoas->lastAutoIncValue(), qint64(4));
    }

    // A record jumped to reads its row and what it shows of another table in one statement; what
    // it shows is what the other table's rows say.
    void aRowReadsWhatItLooksUpWithIt_data() { addBackends(); }
    void aRowReadsWhatItLooksUpWithIt() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        b.db->exec("UPDATE ficha SET codigo = 99 WHERE nome = 'maria'");
        auto pessoas = pessoaTable(*b.db);
        auto t = fichaTable(*b.db, pessoas.get());
        t->setIndexName("nome");
        t->open();
        QVERIFY(t->recordKey() > 0); // the list's keys, read before the watch
        struct Counter : StatementObserver {
            int statements = 0;
            void statementRun(const QString&, const QVariantList&, qint64) override { ++statements; }
        } counter;
        const int lookedUp = t->field("nomepessoa").index();
        QStringList shown;
        b.db->setStatementObserver(&counter);
        // Jumps, never a walk: each reads only the row it lands on. In byte order: ANA PAULA, Ana,
        // BRUNO, MARIA, maria, ÉDSON.
        for (int recNo : {6, 1, 4, 2, 5, 3}) {
            t->setRecNo(recNo);
            for (int f = 0; f < t->fieldCount(); ++f)
                if (f == lookedUp)
                    shown << t->textAt(recNo - 1, f);
                else
                    t->textAt(recNo - 1, f);
        }
        b.db->setStatementObserver(nullptr);
        QCOMPARE(counter.statements, 6);
        QCOMPARE(shown, (QStringList{"TERCEIRO COM UM NOME", "PRIMEIRO CLIENTE", "SEGUNDO",
                                     "PRIMEIRO CLIENTE", "", "SEGUNDO"}));
        // A name changed through the other table shows at once.
        pessoas->open();
        QVERIFY(pessoas->locate("codigo", 3));
        pessoas->edit();
        pessoas->field("nome").setValue("TERCEIRO NOVO");
        pessoas->post();
        t->setRecNo(6);
        QCOMPARE(t->field("nomepessoa").text(), QString("TERCEIRO NOVO"));
    }

    void queryAndCounter_data() { addBackends(); }
    void queryAndCounter() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        fill(b);
        Query q(*b.db);
        q.declareField("data", FieldType::Date);
        q.setSql("select nome, data from ficha where codigo = ? and nome like ? order by nome", {1, "A%"});
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.text("nome"), QString("ANA PAULA"));
        QCOMPARE(q.text("data"), QString("30/06/2025"));
        q.next();
        QCOMPARE(q.value("nome").toString(), QString("Ana"));
        QVERIFY(q.value("data").isNull());
        q.next();
        QVERIFY(q.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, q.value("inexistente"));
        // A quote in a bound value is only text.
        q.setSql("select count(*) as n from ficha where nome = ?", {"x' or '1'='1"});
        q.open();
        QCOMPARE(q.value("n").toInt(), 0);
        q.setSql("update ficha set codigo = ? where codigo = ?", {7, 2});
        QCOMPARE(q.execSql(), 2);
        QCOMPARE(drawCounter(*b.db, "empresa", "movimento"), qint64(1));
        QCOMPARE(drawCounter(*b.db, "empresa", "movimento"), qint64(2));
        b.db->exec("DELETE FROM empresa");
        QVERIFY_THROWS_EXCEPTION(DbError, drawCounter(*b.db, "empresa", "movimento"));
    }

    void countersNeverRepeatAcrossProcesses_data() { addBackends(); }
    void countersNeverRepeatAcrossProcesses() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        constexpr int kWorkers = 4, kEach = 500;
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int i = 0; i < kWorkers; ++i) {
            workers.push_back(std::make_unique<QProcess>());
            workers.back()->start(tv::test::builtProgram("counter_worker"),
                                  {backendName(backend), b.location(), QString::number(kEach)});
            QVERIFY(workers.back()->waitForStarted());
        }
        std::multiset<qint64> drawn;
        for (auto& w : workers) {
            QVERIFY(w->waitForFinished(300000));
            QVERIFY2(w->exitCode() == 0, w->readAllStandardError().constData());
            for (const QByteArray& line : w->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    drawn.insert(line.toLongLong());
        }
        QCOMPARE(int(drawn.size()), kWorkers * kEach);
        qint64 expected = 1;
        for (qint64 n : drawn) // no duplicate and no gap
            QCOMPARE(n, expected++);
    }

    void lostConnectionIsReported() {
        PlatformTables b(Backend::Server);
        fill(b);
        auto t = fichaTable(*b.db);
        t->open();
        tv::test::pgAdminExec(
            QString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                .arg(b.location()));
        try {
            t->setFilter("codigo=1");
            t->setFiltered(true);
            QFAIL("a lost connection went unnoticed");
        } catch (const DbError& e) {
            QVERIFY(!e.text().isEmpty());
            QCOMPARE(e.fault(), DbFault::ConnectionLost);
        }
        QVERIFY(t->isOpen());
        QVERIFY(!t->filtered());
        QCOMPARE(t->recordCount(), int(kRows.size()));
        // The server is still there: the next command connects again and works.
        t->setFiltered(true);
        QCOMPARE(t->recordCount(), 3);

        // Lost inside a transaction: the transaction is gone with the connection, what the cursor
        // placed in it is taken back, and the rollback does not fail.
        b.db->startTransaction();
        t->append();
        t->field("nome").setValue("PERDIDO");
        t->field("codigo").setValue(1);
        t->post();
        QCOMPARE(t->recordCount(), 4);
        tv::test::pgAdminExec(
            QString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'")
                .arg(b.location()));
        QVERIFY_THROWS_EXCEPTION(DbError, b.db->commit());
        QVERIFY(!b.db->inTransaction());
        b.db->rollback();
        QCOMPARE(t->recordCount(), 3);
        t->refresh();
        QCOMPARE(t->recordCount(), 3);
        QVERIFY(!t->locate("nome", "PERDIDO"));
    }

    void mainTablesOpenOnEveryIndexName_data() { addBackends(); }
    void mainTablesOpenOnEveryIndexName() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        for (const schema::TableDef& def : schema::mainTables())
            for (const QString& sql : schema::createStatements(def, b.db->sqlDialect()))
                b.db->exec(sql);
        for (const schema::TableDef& def : schema::mainTables()) {
            Table t(*b.db, def.name);
            for (const schema::FieldDef& f : def.fields)
                t.addField(f.name, f.type, f.size);
            t.open();
            for (const schema::IndexDef& index : def.indexes)
                t.setIndexName(index.name);
            QCOMPARE(t.recordCount(), 0);
        }
        // Every stored type goes in and comes back unchanged.
        Table cheque(*b.db, "cheque");
        for (const schema::FieldDef& f : schema::table("cheque").fields)
            cheque.addField(f.name, f.type, f.size);
        cheque.setIndexName("vencimento");
        cheque.open();
        const QByteArray picture("\x89PNG\0bytes", 10);
        cheque.append();
        cheque.field("nome").setValue("JOSÉ D'ÁVILA");
        cheque.field("valor").setValue(1234.56);
        cheque.field("vencimento").setValue(QDate(2026, 12, 31));
        cheque.field("bom").setValue(false);
        cheque.field("foto1").setValue(picture);
        cheque.field("status").setValue("A");
        cheque.post();
        cheque.close();
        cheque.open();
        QCOMPARE(cheque.recordCount(), 1);
        QCOMPARE(cheque.field("nome").asString(), QString("JOSÉ D'ÁVILA"));
        QCOMPARE(cheque.field("valor").asFloat(), 1234.56);
        QCOMPARE(cheque.field("vencimento").asDate(), QDate(2026, 12, 31));
        QCOMPARE(cheque.field("bom").text(), QString("False"));
        QCOMPARE(cheque.field("foto1").asBytes(), picture);
        QVERIFY(cheque.field("data").isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, cheque.setIndexName("inexistente"));
    }

    void suspendedControlsSendOneReset() {
        PlatformTables b(Backend::Local);
        fill(b);
        auto t = fichaTable(*b.db);
        t->open();
        QSignalSpy resets(t.get(), &Table::reset);
        QSignalSpy moves(t.get(), &Table::currentChanged);
        t->disableControls();
        for (t->first(); !t->eof(); t->next()) {
        }
        t->setFilter("codigo=1");
        t->setFiltered(true);
        t->first();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), 0);
        t->enableControls();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(moves.count(), 1);
    }

    void missingDatabaseIsNeverCreated() {
        QTemporaryDir dir;
        Session s("s");
        s.open();
        Database db(s, "banco");
        db.directory = dir.path();
        QVERIFY_THROWS_EXCEPTION(DbError, db.open());
        QVERIFY(!QFile::exists(db.filePath()));
        db.directory = dir.path() + "/nao-existe";
        QVERIFY_THROWS_EXCEPTION(DbError, db.open());
    }
};

const QMetaObject& tableTests() {
    return TestTable::staticMetaObject;
}

int runTableTests(int argc, char** argv) {
    TestTable t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_table.moc"
