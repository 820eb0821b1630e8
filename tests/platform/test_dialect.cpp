#include "platform/bulkwriter.h"
#include "platform/dberror.h"
#include "platform/sqldialect.h"
#include "platform/table.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "tests/common/backends.h"
#include "tests/platform/platformtables.h"

#include <QDate>
#include <QSqlDriver>
#include <QTest>
#include <algorithm>
#include <libpq-fe.h>
#include <numeric>
#include <sqlite3.h>

using namespace tv;
using tv::test::Backend;
using tv::test::backendName;
using tv::test::kBackends;
using tv::test::PlatformTables;
using tv::test::ScratchDatabase;

// What each engine's dialect decides, checked on the engines themselves: the same program, the
// same rows, whichever engine the session is on.
namespace {

// A table as the program makes its own: every kind of column, a hidden key and an index per
// ordering column.
schema::TableDef sampleTable() {
    return {"amostra",
            {{"texto", FieldType::String, 20},
             {"fixo", FieldType::FixedString, 2},
             {"memo", FieldType::Memo},
             {"inteiro", FieldType::Integer},
             {"real", FieldType::Float},
             {"dia", FieldType::Date},
             {"logico", FieldType::Boolean},
             {"imagem", FieldType::Blob}},
            "rid",
            true,
            {{"texto", {"texto"}},
             {"inteiro", {"inteiro"}},
             {"real", {"real"}},
             {"dia", {"dia"}},
             {"logico", {"logico"}}}};
}

void create(Database& db, const schema::TableDef& def) {
    for (const QString& statement : schema::createStatements(def, db.sqlDialect()))
        db.exec(statement);
}

// How the rows should come in ascending order: nulls first, texts by their UTF-8 bytes.
bool sortsBefore(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    switch (a.typeId()) {
    case QMetaType::QString:
        return a.toString().toUtf8() < b.toString().toUtf8();
    case QMetaType::QDate:
        return a.toDate() < b.toDate();
    case QMetaType::Bool:
        return !a.toBool() && b.toBool();
    default:
        return a.toDouble() < b.toDouble();
    }
}

QList<qint64> keysInOrder(Table& t) {
    QList<qint64> keys;
    for (t.first(); !t.eof(); t.next())
        keys << t.recordKey();
    return keys;
}

// The plans of the key queries a table cursor runs while it is watched. The server explains every
// statement it runs (auto_explain, sent as notices); SQLite's statements are explained again when
// they have run, with the number of sorts they made.
class KeyQueryPlans {
public:
    KeyQueryPlans(Database& db, Backend backend) : db_(db), sqlite_(backend == Backend::Local) {
        if (sqlite_) {
            sqlite3_trace_v2(db.sqliteHandle(), SQLITE_TRACE_PROFILE, &KeyQueryPlans::ranOnSqlite, this);
            return;
        }
        // Sorting and scanning the whole table cost so much that only a plan without them is taken
        // when there is one, however small the table.
        for (const char* setting : {"LOAD 'auto_explain'", "SET auto_explain.log_min_duration = 0",
                                    "SET auto_explain.log_level = notice", "SET client_min_messages = notice",
                                    "SET enable_seqscan = off", "SET enable_sort = off"})
            db.exec(setting);
        server_ =
            static_cast<PGconn*>(*static_cast<void* const*>(db.connection().driver()->handle().constData()));
        previous_ = PQsetNoticeReceiver(server_, &KeyQueryPlans::noticeFromServer, this);
    }
    ~KeyQueryPlans() {
        if (sqlite_)
            sqlite3_trace_v2(db_.sqliteHandle(), 0, nullptr, nullptr);
        else
            PQsetNoticeReceiver(server_, previous_, nullptr);
    }
    KeyQueryPlans(const KeyQueryPlans&) = delete;
    KeyQueryPlans& operator=(const KeyQueryPlans&) = delete;

    // The plan of the last statement that read a page of the list's keys in order (not a search,
    // which reads a fixed number of rows); empty when there was none.
    QString lastPagePlan(const QString& keyQuery) {
        static const QRegularExpression pageLimit("LIMIT (\\?|\\$\\d+)");
        return lastPlan([&](const QString& text) {
            return text.contains(keyQuery) && text.contains(" ORDER BY ") && text.contains(pageLimit);
        });
    }
    // The plan of the last statement that counted the list's rows; empty when there was none.
    QString lastCountPlan(const QString& countQuery) {
        return lastPlan([&](const QString& text) { return text.contains(countQuery); });
    }

private:
    QString lastPlan(const std::function<bool(const QString&)>& which) {
        const auto last =
            std::find_if(ran_.crbegin(), ran_.crend(), [&](const Ran& ran) { return which(ran.text); });
        if (last == ran_.crend())
            return QString();
        // A copy: explaining runs a statement, which the watch records too.
        return sqlite_ ? sqlitePlan(Ran(*last)) : last->text;
    }

    struct Ran {
        QString text; // the statement, or the server's explanation with the statement in it
        int sorts = 0;
        int parameters = 0;
    };

    static int ranOnSqlite(unsigned, void* self, void* statement, void*) {
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        static_cast<KeyQueryPlans*>(self)->ran_.append({QString::fromUtf8(sqlite3_sql(stmt)),
                                                        sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 0),
                                                        sqlite3_bind_parameter_count(stmt)});
        return 0;
    }

    static void noticeFromServer(void* self, const PGresult* result) {
        static_cast<KeyQueryPlans*>(self)->ran_.append({QString::fromUtf8(PQresultErrorMessage(result))});
    }

    QString sqlitePlan(const Ran& ran) {
        QStringList steps;
        for (const QVariantList& row :
             db_.select("EXPLAIN QUERY PLAN " + ran.text, QVariantList(ran.parameters)))
            steps << row.last().toString();
        return steps.join(" | ") + QString(" | %1 sorts").arg(ran.sorts);
    }

    Database& db_;
    bool sqlite_;
    PGconn* server_ = nullptr;
    PQnoticeReceiver previous_ = nullptr;
    QList<Ran> ran_;
};

} // namespace

class TestDialect : public QObject {
    Q_OBJECT

private slots:
    // ---- the order of the lists ----

    void nullsComeFirstInEveryOrder_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantList>("values");
        const QVariant null;
        const QList<QPair<QString, QVariantList>> orders{
            // Capitals before small letters, accented letters after z, shorter first.
            {"texto", {"b", null, "B", "É", "a", null, "ab", "a b", "Z"}},
            {"inteiro", {5, null, -3, 0, null, 5, 2147483647, -2147483647}},
            {"real", {1.5, null, -0.25, 1e10, 0.0, null, -1e10}},
            {"dia",
             {QDate(2024, 3, 1), null, QDate(1800, 1, 1), QDate(2099, 12, 31), null, QDate(2024, 3, 1)}},
            {"logico", {true, null, false, true, false, null}},
        };
        for (Backend backend : kBackends)
            for (const auto& [column, values] : orders)
                QTest::addRow("%s %s", backendName(backend), qPrintable(column))
                    << backend << column << values;
    }
    // A table cursor on an index lists the nulls first and then the values in ascending order, the
    // rows of equal values in the order of their keys.
    void nullsComeFirstInEveryOrder() {
        QFETCH(Backend, backend);
        QFETCH(QString, column);
        QFETCH(QVariantList, values);
        ScratchDatabase b(backend, "tvdialect");
        const schema::TableDef def = sampleTable();
        create(*b.db, def);
        const FieldType type = def.field(column)->type;
        QList<qint64> keys;
        for (const QVariant& value : values)
            keys << b.db->selectValue(
                            QString("INSERT INTO amostra (%1) VALUES (?) RETURNING rid").arg(column),
                            {b.db->toStorage(value, type)})
                        .toLongLong();
        QList<int> expected(values.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int x, int y) { return sortsBefore(values[x], values[y]); });
        QList<qint64> expectedKeys;
        for (int i : expected)
            expectedKeys << keys[i];

        Table t(*b.db, "amostra");
        t.addField(column, type);
        t.setIndexName(column);
        t.open();
        QCOMPARE(keysInOrder(t), expectedKeys);
    }

    void theIndexServesTheListsOrder_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("filter");
        for (Backend backend : kBackends) {
            for (const schema::TableDef& def : schema::mainTables())
                for (const schema::IndexDef& index : def.indexes)
                    QTest::addRow("%s %s %s", backendName(backend), qPrintable(def.name),
                                  qPrintable(index.name))
                        << backend << def.name << index.name << QString();
            // The cheque list as it opens, and filtered by holder, in each of its orders.
            const QString dates =
                "data>='1800-01-01' and data<='2099-12-31' and vencimento>='1800-01-01' and "
                "vencimento<='2099-12-31'";
            for (const char* order : {"vencimento", "data", "nome", "documento"}) {
                QTest::addRow("%s cheque %s, filtered", backendName(backend), order)
                    << backend << "cheque" << order << dates;
                QTest::addRow("%s cheque %s, by holder", backendName(backend), order)
                    << backend << "cheque" << order << dates + " and nome like '%SILVA%'";
            }
        }
    }
    // The order a table cursor reads a list in is the order its index keeps: the engine reads the
    // index and never sorts the list, or a million cheques would be sorted at every page. The
    // cheque list's total and filters read only what its order's indexes hold, so the count and the
    // total read an index alone.
    void theIndexServesTheListsOrder() {
        QFETCH(Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, index);
        QFETCH(QString, filter);
        ScratchDatabase b(backend, "tvdialect");
        const schema::TableDef& def = schema::table(table);
        create(*b.db, def);
        Table t(*b.db, table);
        for (const schema::FieldDef& f : def.fields)
            t.addField(f.name, f.type, f.size);
        t.setView(index, filter, !filter.isEmpty());
        const bool covered = !def.index(index)->covering.isEmpty();
        if (covered)
            t.setSumField("valor");
        t.open();
        for (int i = 0; i < 3; ++i) { // rows the filters show
            t.append();
            for (const schema::FieldDef& f : def.fields)
                if (f.type == FieldType::String)
                    t.field(f.name).setValue(QString("SILVA %1").arg(i));
                else if (f.type == FieldType::Date)
                    t.field(f.name).setValue(QDate(2024, 1, 1 + i));
                else if (f.type == FieldType::Integer) // keys that are not drawn
                    t.field(f.name).setValue(i + 1);
            t.post();
        }
        KeyQueryPlans plans(*b.db, backend);
        t.refresh();
        t.first();
        t.readRows(0, 17); // the first page, as a grid shows it
        const QString plan = plans.lastPagePlan(QString("SELECT %1").arg(def.keyColumn));
        QVERIFY2(!plan.isEmpty(), "the list's query was not seen");
        QVERIFY2(plan.contains(schema::sqlIndexName(def, *def.index(index))), qPrintable(plan));
        if (backend == Backend::Local)
            QVERIFY2(!plan.contains("TEMP B-TREE") && plan.endsWith(" 0 sorts"), qPrintable(plan));
        else
            QVERIFY2(!plan.contains("Sort"), qPrintable(plan));
        if (covered) {
            QVERIFY2(plan.contains(backend == Backend::Local ? "COVERING INDEX" : "Index Only Scan"),
                     qPrintable(plan));
        }
        // A filtered count reads the index alone; a count of the whole table the server may take
        // from the table itself.
        if (covered && !filter.isEmpty()) {
            const QString count = plans.lastCountPlan("SELECT count(*), "); // the count with the total
            QVERIFY2(!count.isEmpty(), "the list's count was not seen");
            QVERIFY2(count.contains(backend == Backend::Local ? "COVERING INDEX" : "Index Only Scan"),
                     qPrintable(count));
        }
    }

    // ---- keys the database draws ----

    void lastDrawnKey_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("deletedFromTheEnd");
        QTest::addColumn<qint64>("expected");
        for (Backend backend : kBackends) {
            for (const auto& [table, key] : {std::pair{"cliente", "codigo"}, std::pair{"amostra", "rid"}}) {
                QTest::addRow("%s %s, none drawn", backendName(backend), table)
                    << backend << table << key << 0 << 0 << qint64(0);
                QTest::addRow("%s %s, three drawn", backendName(backend), table)
                    << backend << table << key << 3 << 0 << qint64(3);
                // A key is never drawn twice, even after its row is gone.
                QTest::addRow("%s %s, the last two deleted", backendName(backend), table)
                    << backend << table << key << 3 << 2 << qint64(3);
            }
        }
    }
    void lastDrawnKey() {
        QFETCH(Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, keyColumn);
        QFETCH(int, drawn);
        QFETCH(int, deletedFromTheEnd);
        QFETCH(qint64, expected);
        ScratchDatabase b(backend, "tvdialect");
        create(*b.db, schema::table("cliente"));
        create(*b.db, sampleTable());
        const QString firstField = table == "cliente" ? "nome" : "texto";
        for (int i = 0; i < drawn; ++i)
            b.db->exec(QString("INSERT INTO %1 (%2) VALUES (?)").arg(table, firstField),
                       {QString::number(i)});
        for (int i = 0; i < deletedFromTheEnd; ++i)
            b.db->exec(QString("DELETE FROM %1 WHERE %2 = (SELECT MAX(%2) FROM %1)").arg(table, keyColumn));
        QCOMPARE(b.db->sqlDialect().lastDrawnKey(*b.db, table, keyColumn), expected);
        b.db->exec(QString("INSERT INTO %1 (%2) VALUES ('next')").arg(table, firstField));
        QCOMPARE(b.db->sqlDialect().lastDrawnKey(*b.db, table, keyColumn), expected + 1);
        QCOMPARE(b.db->selectValue(QString("SELECT MAX(%1) FROM %2").arg(keyColumn, table)).toLongLong(),
                 expected + 1);
    }

    void keysContinueAfterGivenOnes_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<int>("drawnBefore");
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<qint64>("next");
        for (Backend backend : kBackends) {
            for (const auto& [table, key] : {std::pair{"cliente", "codigo"}, std::pair{"amostra", "rid"}}) {
                QTest::addRow("%s %s, only given keys", backendName(backend), table)
                    << backend << table << key << 0 << QList<int>{7, 3} << qint64(8);
                QTest::addRow("%s %s, given after drawn ones", backendName(backend), table)
                    << backend << table << key << 2 << QList<int>{10} << qint64(11);
                QTest::addRow("%s %s, none given", backendName(backend), table)
                    << backend << table << key << 3 << QList<int>{} << qint64(4);
            }
        }
    }
    // Rows written with their keys (the data generator's clients) leave the database drawing the
    // next key after the highest one, never one of theirs.
    void keysContinueAfterGivenOnes() {
        QFETCH(Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, keyColumn);
        QFETCH(int, drawnBefore);
        QFETCH(QList<int>, given);
        QFETCH(qint64, next);
        ScratchDatabase b(backend, "tvdialect");
        create(*b.db, schema::table("cliente"));
        create(*b.db, sampleTable());
        const QString firstField = table == "cliente" ? "nome" : "texto";
        for (int i = 0; i < drawnBefore; ++i)
            b.db->exec(QString("INSERT INTO %1 (%2) VALUES ('drawn')").arg(table, firstField));
        for (int key : given)
            b.db->exec(
                QString("INSERT INTO %1 (%2, %3) VALUES (?, 'given')").arg(table, keyColumn, firstField),
                {key});
        b.db->sqlDialect().continueKeysAfterGiven(*b.db, table, keyColumn);
        const QVariant drawn = b.db->selectValue(
            QString("INSERT INTO %1 (%2) VALUES ('next') RETURNING %3").arg(table, firstField, keyColumn));
        QCOMPARE(drawn.toLongLong(), next);
    }

    // ---- stored values ----

    void valuesReadBackAsWritten_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        const QList<std::tuple<const char*, const char*, QVariant>> values{
            {"text with accents and quotes", "texto", QString("JOSÉ D'ÁVILA \"ção\"")},
            {"text at full width", "texto", QString(20, u'Ç')},
            {"fixed text", "fixo", QString("SP")},
            {"long memo with line breaks", "memo", QString("linha\n").repeated(2000)},
            {"largest integer", "inteiro", QVariant(qint64(2147483647))},
            {"smallest integer", "inteiro", QVariant(qint64(-2147483647 - 1))},
            {"zero", "inteiro", QVariant(qint64(0))},
            {"fraction", "real", QVariant(0.1)},
            {"large float", "real", QVariant(1234567890.125)},
            {"tiny negative float", "real", QVariant(-1e-300)},
            {"first date", "dia", QVariant(QDate(1800, 1, 1))},
            {"leap day", "dia", QVariant(QDate(2024, 2, 29))},
            {"last date", "dia", QVariant(QDate(2099, 12, 31))},
            {"true", "logico", QVariant(true)},
            {"false", "logico", QVariant(false)},
            {"bytes with a zero", "imagem", QVariant(QByteArray("\x00\xff\x01\x7f", 4))},
            {"null text", "texto", QVariant()},
            {"null date", "dia", QVariant()},
            {"null Boolean", "logico", QVariant()},
            {"null number", "real", QVariant()},
        };
        for (Backend backend : kBackends)
            for (const auto& [name, column, value] : values)
                QTest::addRow("%s %s", backendName(backend), name) << backend << column << value;
    }
    // What a table cursor writes to a field is what it reads back, in the field's own type.
    void valuesReadBackAsWritten() {
        QFETCH(Backend, backend);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        ScratchDatabase b(backend, "tvdialect");
        const schema::TableDef def = sampleTable();
        create(*b.db, def);
        const schema::FieldDef& field = *def.field(column);
        {
            Table t(*b.db, "amostra");
            t.addField(field.name, field.type, field.size);
            t.open();
            t.append();
            t.field(column).setValue(value);
            t.post();
        }
        Table t(*b.db, "amostra");
        t.addField(field.name, field.type, field.size);
        t.open();
        QCOMPARE(t.recordCount(), 1);
        const QVariant read = t.field(column).value();
        QCOMPARE(read.isNull(), value.isNull());
        if (!value.isNull()) {
            QCOMPARE(read.metaType(), value.metaType());
            QCOMPARE(read, value);
        }
    }

    void rowsReadInPlaceGiveWhatSelectGives_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        const QList<std::tuple<const char*, const char*, QVariant>> values{
            {"text with accents and quotes", "texto", QString("JOSÉ D'ÁVILA \"ção\"")},
            {"largest integer", "inteiro", QVariant(qint64(2147483647))},
            {"smallest integer", "inteiro", QVariant(qint64(-2147483647 - 1))},
            {"fraction", "real", QVariant(0.1)},
            {"tiny negative float", "real", QVariant(-1e-300)},
            {"leap day", "dia", QVariant(QDate(2024, 2, 29))},
            {"true", "logico", QVariant(true)},
            {"false", "logico", QVariant(false)},
            {"null text", "texto", QVariant()},
            {"null integer", "inteiro", QVariant()},
            {"null number", "real", QVariant()},
            {"null date", "dia", QVariant()},
        };
        for (Backend backend : kBackends)
            for (const auto& [name, column, value] : values)
                QTest::addRow("%s %s", backendName(backend), name) << backend << column << value;
    }
    // A row read in place, as the engine holds it, gives each value as the select gives it.
    void rowsReadInPlaceGiveWhatSelectGives() {
        QFETCH(Backend, backend);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        ScratchDatabase b(backend, "tvdialect");
        Database& db = *b.db;
        const schema::TableDef def = sampleTable();
        create(db, def);
        const FieldType type = def.field(column)->type;
        db.exec(QString("INSERT INTO amostra (%1) VALUES (?)").arg(column), {db.toStorage(value, type)});
        const QString sql = QString("SELECT %1 FROM amostra WHERE rid > ?").arg(column);
        const QVariant selected = db.fromStorage(db.selectValue(sql, {0}), type);
        QCOMPARE(selected, value);
        int rows = 0;
        db.each(sql, {0}, [&](const RowReader& r) {
            ++rows;
            QCOMPARE(r.isNull(0), value.isNull());
            switch (type) {
            case FieldType::String:
                QCOMPARE(r.text(0), selected.toString());
                break;
            case FieldType::Integer:
                QCOMPARE(r.integer(0), selected.toLongLong());
                break;
            case FieldType::Float:
                QCOMPARE(r.real(0), selected.toDouble());
                break;
            case FieldType::Date:
                QCOMPARE(r.date(0), selected.toDate());
                break;
            case FieldType::Boolean:
                QCOMPARE(r.integer(0) != 0, selected.toBool());
                break;
            default:
                QFAIL("no reading for that column");
            }
        });
        QCOMPARE(rows, 1);
    }

    // What a row read in place asks of the database runs beside it, however many statements the
    // connection keeps: the reading goes on with every row.
    void aReadingInPlaceMayRunOtherStatements_data() { tv::test::addBackends(); }
    void aReadingInPlaceMayRunOtherStatements() {
        QFETCH(Backend, backend);
        ScratchDatabase b(backend, "tvdialect");
        Database& db = *b.db;
        create(db, sampleTable());
        for (int i = 1; i <= 3; ++i)
            db.exec("INSERT INTO amostra (inteiro) VALUES (?)", {i});
        // Each row asks more statements than the connection keeps, so that some make room.
        QList<qint64> read, asked;
        db.each("SELECT inteiro FROM amostra WHERE inteiro > ? ORDER BY inteiro", {0},
                [&](const RowReader& r) {
                    read << r.integer(0);
                    qint64 sum = 0;
                    for (int i = 0; i < 40; ++i)
                        sum += db.selectValue(QString("SELECT %1 * ? + %2").arg(read.size()).arg(i), {10})
                                   .toLongLong();
                    asked << sum;
                });
        QCOMPARE(read, (QList<qint64>{1, 2, 3}));
        // 40 times ten times the row's place, plus 0 to 39.
        QCOMPARE(asked, (QList<qint64>{400 + 780, 800 + 780, 1200 + 780}));
    }

    // ---- writing many rows ----

    void bulkWriterWritesEveryRow_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("rows");
        // Four columns: the server gets 500 rows a statement.
        for (Backend backend : kBackends)
            for (int rows : {0, 1, 500, 501, 1234})
                QTest::addRow("%s %d rows", backendName(backend), rows) << backend << rows;
    }
    void bulkWriterWritesEveryRow() {
        QFETCH(Backend, backend);
        QFETCH(int, rows);
        ScratchDatabase b(backend, "tvdialect");
        Database& db = *b.db;
        create(db, sampleTable());
        const QDate first(2024, 1, 1);
        db.startTransaction();
        const std::unique_ptr<BulkWriter> writer =
            db.sqlDialect().bulkWriter(db, "amostra", {"texto", "inteiro", "real", "dia"});
        for (int i = 0; i < rows; ++i)
            writer->add(
                {QString("L%1").arg(i), qint64(i), i * 0.5, db.toStorage(first.addDays(i), FieldType::Date)});
        writer->flush();
        db.commit();
        QCOMPARE(writer->rowsWritten(), qint64(rows));
        const QVariantList totals =
            db.select("SELECT COUNT(*), SUM(inteiro), SUM(real), MAX(dia), MIN(texto) FROM amostra").first();
        QCOMPARE(totals[0].toLongLong(), qint64(rows));
        QCOMPARE(totals[1].toLongLong(), qint64(rows) * (rows - 1) / 2);
        QCOMPARE(totals[2].toDouble(), 0.25 * rows * (rows - 1));
        if (rows > 0) {
            QCOMPARE(db.fromStorage(totals[3], FieldType::Date).toDate(), first.addDays(rows - 1));
            QCOMPARE(totals[4].toString(), QString("L0"));
        }
    }

    // ---- connections ----

    // A statement with values is prepared on the server once and kept for the connection, so that
    // running it again is one round trip; Qt's driver prepared, ran and freed it every time.
    void aStatementWithValuesIsPreparedOncePerConnection() {
        PlatformTables b(Backend::Server);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(b.db->selectValue("SELECT CAST(? AS integer) + 40", {i}).toInt(), 40 + i);
        QCOMPARE(b.db->exec("UPDATE ficha SET nome = ? WHERE rid < 0", {"X"}), 0);
        QCOMPARE(b.db->selectValue("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE "
                                   "'SELECT CAST($1 AS integer) + 40'")
                     .toInt(),
                 1);
        QCOMPARE(b.db->selectValue("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE "
                                   "'UPDATE ficha SET nome = $1%'")
                     .toInt(),
                 1);
        // Another connection has none of them.
        Session other("outra");
        auto second = b.connectAgain(other);
        QCOMPARE(second->selectValue("SELECT count(*) FROM pg_prepared_statements").toInt(), 0);
    }

    // A statement with values that fails is told as the command it was, with the engine's reason.
    void aFailedChangeIsToldAsACommand_data() { tv::test::addBackends(); }
    void aFailedChangeIsToldAsACommand() {
        QFETCH(Backend, backend);
        PlatformTables b(backend);
        b.db->exec("INSERT INTO ficha (rid, nome) VALUES (?, ?)", {7, "PRIMEIRA"});
        try {
            b.db->exec("INSERT INTO ficha (rid, nome) VALUES (?, ?)", {7, "SEGUNDA"});
            QFAIL("a second row with the same key was written");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith("Erro no comando ao banco de dados: "), qPrintable(e.text()));
            QVERIFY2(e.text().contains("unique", Qt::CaseInsensitive) || e.text().contains("duplicate"),
                     qPrintable(e.text()));
        }
        QCOMPARE(b.db->selectValue("SELECT nome FROM ficha WHERE rid = ?", {7}).toString(),
                 QString("PRIMEIRA"));
    }

    // SQLite's page cache holds a million-row file's indexes, and its reads are mapped into memory.
    void sqliteKeepsALargeFileAtHand() {
        ScratchDatabase b(Backend::Local, "tvdialect");
        QCOMPARE(b.db->selectValue("PRAGMA cache_size").toLongLong(), qint64(-65536));
        QCOMPARE(b.db->selectValue("PRAGMA mmap_size").toLongLong(), qint64(1073741824));
    }
};

const QMetaObject& dialectTests() {
    return TestDialect::staticMetaObject;
}

int runDialectTests(int argc, char** argv) {
    TestDialect t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_dialect.moc"
