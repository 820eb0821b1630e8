/*
 * Builds a scratch database holding every table of the main and settings schemas. It checks that
 * what the database reports matches the table definitions: column names and order, index columns,
 * column types, key drawing on insert, and ordered queries served by each index without a sort
 * step. Each slot with a _data twin gets one row per backend from addBackends and builds its own
 * database. openSchema turns a failure while building into text, so the slot fails with the
 * reason. Lookups of tables, fields and indexes by name are checked without any database.
 */
#include "platform/database.h"
#include "platform/dberror.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "tests/common/backends.h"
#include "tests/common/testsupport.h"
#include "tools/schemacreator.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using tv::test::addBackends;
using tv::test::Backend;

using namespace tv;
using schema::TableDef;

namespace {

// A fresh database with every table of both databases, on SQLite or on the test server.
class SchemaDatabase {
public:
    // Creates the main tables before the settings tables in one scratch database built with the
    // name tvschema. A throw from either step leaves the constructor and is caught in openSchema.
    explicit SchemaDatabase(Backend backend) : scratch_(backend, "tvschema") {
        admin::createTables(db(), schema::mainTables());
        admin::createTables(db(), schema::settingsTables());
    }
    Database& db() { return *scratch_.db; }

private:
    test::ScratchDatabase scratch_;
};

// Opens the database, or says why not: a missing server is a failure, never a skip.
std::unique_ptr<SchemaDatabase> openSchema(Backend backend, QString& error) {
    // DbError is caught first so that its own text() is used, and any other std::exception gives
    // its what() decoded as UTF-8; other throws pass through.
    try {
        return std::make_unique<SchemaDatabase>(backend);
    } catch (const DbError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // A null result tells the caller to read error.
    return nullptr;
}

// Main tables first, then settings tables, the same order in which they are created.
QList<TableDef> allTables() {
    return schema::mainTables() + schema::settingsTables();
}

} // namespace

// Slots with a _data twin run once per backend row, while looksUpTablesFieldsAndIndexes needs no
// database and runs once.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void looksUpTablesFieldsAndIndexes();
    void createsDeclaredColumnsInOrder_data() { addBackends(); }
    void createsDeclaredColumnsInOrder();
    void createsTheIndexesTheProgramSelects_data() { addBackends(); }
    void createsTheIndexesTheProgramSelects();
    void storesEachTypeAsDeclared_data() { addBackends(); }
    void storesEachTypeAsDeclared();
    void drawsKeysOnInsert_data() { addBackends(); }
    void drawsKeysOnInsert();
    void ordersByEveryIndexWithoutSorting_data() { addBackends(); }
    void ordersByEveryIndexWithoutSorting();
};

// Table lookup ignores case and returns the lower-case name, and an unknown name such as cheques
// throws DbError. Field and index lookups instead return null for a miss.
void TestSchema::looksUpTablesFieldsAndIndexes() {
    QCOMPARE(schema::table("CHEQUE").name, QString("cheque"));
    QCOMPARE(schema::table("Path").name, QString("path"));
    QVERIFY_THROWS_EXCEPTION(DbError, schema::table("cheques"));

    const TableDef& cliente = schema::table("cliente");
    QVERIFY(cliente.field("RNTC"));
    QCOMPARE(cliente.field("RNTC")->name, QString("rntc"));
    QCOMPARE(cliente.field("rntc")->type, FieldType::FixedString);
    QVERIFY(!cliente.field("nomecli"));
    QVERIFY(cliente.index("NOME"));
    QVERIFY(!cliente.index("vencimento"));
    // The responsible client's name is looked up, never stored with the cheque.
    QVERIFY(!schema::table("cheque").field("nomecli"));
    // The SQL index name joins the table and index names with an underscore.
    QCOMPARE(schema::sqlIndexName(schema::table("cheque"), *schema::table("cheque").index("vencimento")),
             QString("cheque_vencimento"));

    // Every field name must already be lower case. Each table either has a hidden key that is not
    // a declared field, or has a key column that is a declared Integer or AutoInc field, never
    // both.
    for (const TableDef& t : allTables()) {
        for (const schema::FieldDef& f : t.fields)
            QVERIFY2(f.name == f.name.toLower(), qPrintable(t.name + "." + f.name));
        // The row identifier is an integer key of its own or a declared integer field.
        QVERIFY2(t.hiddenKey != bool(t.field(t.keyColumn)), qPrintable(t.name));
        if (!t.hiddenKey)
            QVERIFY(t.field(t.keyColumn)->type == FieldType::Integer ||
                    t.field(t.keyColumn)->type == FieldType::AutoInc);
    }
}

// Columns must come back in declared order, with a hidden key appended last, and the index looked
// up with an empty name must cover only the key column.
void TestSchema::createsDeclaredColumnsInOrder() {
    QFETCH(Backend, backend);
    QString error;
    const auto open = openSchema(backend, error);
    QVERIFY2(open, qPrintable(error));
    SchemaDatabase& s = *open;
    for (const TableDef& t : allTables()) {
        QStringList expected = t.fieldNames();
        if (t.hiddenKey)
            expected << t.keyColumn;
        QCOMPARE(s.db().tableColumns(t.name), expected);
        QCOMPARE(s.db().indexColumns(t.name, QString()), QStringList{t.keyColumn});
    }
}

// Each named index must order by its field and then by the key. The second loop applies the same
// rule to every declared index, with the key last.
void TestSchema::createsTheIndexesTheProgramSelects() {
    QFETCH(Backend, backend);
    QString error;
    const auto open = openSchema(backend, error);
    QVERIFY2(open, qPrintable(error));
    SchemaDatabase& s = *open;
    // The index names that the windows select, each ordering by the field of its name.
    const QList<QPair<QString, QStringList>> selected{
        {"cheque", {"vencimento", "data", "nome", "documento", "cnpj", "ie"}},
        {"cliente", {"cnpj", "ie", "nome"}},
        {"banco", {"banco"}},
        {"cidades", {"cidade", "id"}}};
    for (const auto& [table, names] : selected) {
        const QString key = schema::table(table).keyColumn;
        for (const QString& name : names)
            QCOMPARE(s.db().indexColumns(table, name), (QStringList{name, key}));
    }
    for (const TableDef& t : allTables())
        for (const schema::IndexDef& i : t.indexes)
            QCOMPARE(s.db().indexColumns(t.name, i.name), i.columns + QStringList{t.keyColumn});
}

void TestSchema::storesEachTypeAsDeclared() {
    QFETCH(Backend, backend);
    QString error;
    const auto open = openSchema(backend, error);
    QVERIFY2(open, qPrintable(error));
    SchemaDatabase& s = *open;
    const bool sqlite = backend == Backend::Local;
    for (const TableDef& t : allTables()) {
        const auto columns =
            sqlite ? s.db().select("SELECT name, type, NULL, NULL FROM pragma_table_info(?)", {t.name})
                   : s.db().select("SELECT column_name, data_type, character_maximum_length, collation_name "
                                   "FROM information_schema.columns WHERE table_name = ?",
                                   {t.name});
        for (const QVariantList& c : columns) {
            const schema::FieldDef* f = t.field(c.at(0).toString());
            if (!f)
                continue; // the hidden key
            const QString where = t.name + "." + f->name;
            const QString type = c.at(1).toString();
            // SQLite reports its storage types and the server its type names. On the server, text
            // columns must use the C collation, and non-memo text must have a positive maximum
            // length equal to the field size.
            switch (f->type) {
            case FieldType::String:
            case FieldType::FixedString:
            case FieldType::Memo:
                QCOMPARE(type, sqlite                       ? QString("TEXT")
                               : f->type == FieldType::Memo ? QString("text")
                                                            : QString("character varying"));
                if (!sqlite) {
                    QCOMPARE(c.at(3).toString(), QString("C"));
                    if (f->type != FieldType::Memo)
                        QVERIFY2(c.at(2).toInt() == f->size && f->size > 0, qPrintable(where));
                }
                break;
            case FieldType::Integer:
            case FieldType::AutoInc:
                QCOMPARE(type, sqlite ? QString("INTEGER") : QString("integer"));
                break;
            case FieldType::Float:
                QCOMPARE(type, sqlite ? QString("REAL") : QString("double precision"));
                break;
            case FieldType::Date:
                QCOMPARE(type, sqlite ? QString("TEXT") : QString("date"));
                break;
            case FieldType::Boolean:
                QCOMPARE(type, sqlite ? QString("INTEGER") : QString("boolean"));
                break;
            case FieldType::Blob:
                QCOMPARE(type, sqlite ? QString("BLOB") : QString("bytea"));
                break;
            }
        }
        // The count catches columns the loop skipped for having no field: only the hidden key may
        // lack one.
        QCOMPARE(columns.size(), t.fields.size() + (t.hiddenKey ? 1 : 0));
    }
}

// On a fresh table, the codes of cliente are drawn so that two inserts bring the maximum to 2.
void TestSchema::drawsKeysOnInsert() {
    QFETCH(Backend, backend);
    QString error;
    const auto open = openSchema(backend, error);
    QVERIFY2(open, qPrintable(error));
    SchemaDatabase& s = *open;
    Database& db = s.db();
    db.exec("INSERT INTO cliente (nome) VALUES (?)", {"A"});
    db.exec("INSERT INTO cliente (nome) VALUES (?)", {"B"});
    QCOMPARE(db.selectValue("SELECT MAX(codigo) FROM cliente").toInt(), 2);
    db.exec("INSERT INTO cliente (codigo, nome) VALUES (?, ?)", {10, "C"});
    if (backend == Backend::Server) // codes given by hand do not move the sequence of drawn codes
        QCOMPARE(db.selectValue("SELECT last_value FROM cliente_codigo_seq").toInt(), 2);
    // For each hidden-key table, two rows with a null first field must receive positive,
    // increasing keys.
    for (const TableDef& t : allTables()) {
        if (!t.hiddenKey)
            continue;
        const QString first = t.fields.first().name;
        db.exec(QString("INSERT INTO \"%1\" (\"%2\") VALUES (NULL)").arg(t.name, first));
        db.exec(QString("INSERT INTO \"%1\" (\"%2\") VALUES (NULL)").arg(t.name, first));
        const auto keys = db.select(QString("SELECT %1 FROM \"%2\" ORDER BY %1").arg(t.keyColumn, t.name));
        QCOMPARE(keys.size(), 2);
        QVERIFY2(keys.at(0).at(0).toLongLong() > 0 &&
                     keys.at(1).at(0).toLongLong() > keys.at(0).at(0).toLongLong(),
                 qPrintable(t.name));
    }
    // Bank codes are given, and given once.
    db.exec("INSERT INTO banco (codigo, banco) VALUES (?, ?)", {10, "A"});
    // A repeated code must make exec throw DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("INSERT INTO banco (codigo, banco) VALUES (?, ?)", {10, "B"}));
}

// The program orders a table by the selected index's fields and then the key, nulls first. Each
// index must give that order by itself, or a million cheques would be sorted on every opening.
void TestSchema::ordersByEveryIndexWithoutSorting() {
    QFETCH(Backend, backend);
    QString error;
    const auto open = openSchema(backend, error);
    QVERIFY2(open, qPrintable(error));
    SchemaDatabase& s = *open;
    Database& db = s.db();
    const bool sqlite = backend == Backend::Local;
    if (!sqlite) { // make a plan that sorts look as bad as it is on a large table
        db.exec("SET enable_seqscan = off");
        db.exec("SET enable_sort = off");
    }
    // Each query orders by the index columns and then the key. On the server every index column
    // gets NULLS FIRST, which SQLite's ascending order already gives.
    for (const TableDef& t : allTables()) {
        for (const schema::IndexDef& index : t.indexes) {
            QStringList order;
            for (const QString& c : index.columns)
                order << (sqlite ? c : c + " NULLS FIRST");
            order << t.keyColumn;
            const QString query =
                QString("SELECT %1 FROM %2 ORDER BY %3").arg(t.keyColumn, t.name, order.join(", "));
            // The last field of each plan row is its detail text. The joined plan must name the
            // index's SQL name and contain no TEMP B-TREE or Sort step.
            QStringList plan;
            for (const QVariantList& row :
                 db.select(sqlite ? "EXPLAIN QUERY PLAN " + query : "EXPLAIN (COSTS OFF) " + query))
                plan << row.last().toString();
            const QString text = plan.join(" | ");
            const QString name = schema::sqlIndexName(t, index);
            QVERIFY2(text.contains(name), qPrintable(query + " -> " + text));
            QVERIFY2(!text.contains(sqlite ? "TEMP B-TREE" : "Sort"), qPrintable(query + " -> " + text));
        }
    }
}

// Runs every slot once per data row and returns the result of qExec, which is nonzero when any
// slot failed.
int runSchemaTests(int argc, char** argv) {
    TestSchema t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_schema.moc"
