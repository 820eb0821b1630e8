// The main database made before the schema kept a version (the narrow cheque texts of its first
// widths, no version table) brought up to date by the program's start and by
// `tarvolin-admin upgrade`, on SQLite and on PostgreSQL: every row and value kept, the new widths,
// the newest version, once only.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "platform/dberror.h"
#include "platform/sqldialect.h"
#include "schema/chequeidentity.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/common/backends.h"
#include "tests/common/storedrows.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <memory>

using tv::test::addBackends;
using tv::test::Backend;
using tv::test::backendName;

namespace {

// The tables and the index that version 3 added, which databases of the versions before lack.
const QStringList kTablesOfVersion3{"ocorrencia", "alinea"};
const QString kIndexOfVersion3 = "cheque_codigo";
// The index that version 4 added for the agenda; the unique indexes of a cheque's identity come
// with it when the database holds no copies.
const QString kIndexOfVersion4 = "cheque_agenda";
// The index that version 7 made carry what the agenda adds up, besides its order.
const QString kAgendaIndex = "agenda";

// The widths the first schema gave the columns that later steps widened.
const QList<QPair<QString, int>> kFirstWidths{{"fone", 10}, {"agencia", 5}, {"descricao", 60}};

int firstWidth(const QString& field, int declared) {
    for (const auto& [name, width] : kFirstWidths)
        if (name == field)
            return width;
    return declared;
}

// What an upgrade ran as: the program's start, or the admin tool.
struct Outcome {
    bool ok = false;
    QString text;      // the tool's output, or the error
    int repeated = -1; // the program's start: the copies of cheques it found
};

// A working directory whose main database is as the program made it before the schema had
// versions, holding the demo and a cheque and a client with every text at its full width.
class OldDatabase {
public:
    // A database at version 1 (the first schema), 2 (the schema before the cheque's events), 3
    // (before the agenda and the refusal of a cheque's copy) or 5 (before the agenda's index carried
    // what it adds up).
    explicit OldDatabase(Backend backend, int version = 1) : session_("old-schema") {
        workDir_ = QDir(temp_.path()).absoluteFilePath("trabalho");
        if (backend == Backend::Server) {
            database_ = "tv_upgrade_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            tv::test::makeServerDemo(workDir_, database_, false);
        } else {
            tv::test::makeDemo(workDir_, false);
        }
        db_ = std::make_unique<tv::Database>(session_, "banco");
        tv::test::configure(session_, *db_, backend,
                            backend == Backend::Server ? database_
                                                       : QDir(workDir_).absoluteFilePath("dados"));
        db_->open();
        if (version == 1)
            makeFirstSchema();
        else if (version == 2)
            makeVersion2();
        else if (version == 3)
            makeVersion3();
        else
            makeVersion5();
        fillAtFullWidth();
    }
    ~OldDatabase() {
        db_.reset();
        if (database_.isEmpty())
            return;
        try {
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database_));
        } catch (const std::exception&) {
            // The server may be gone at the end of a failed run; nothing to clean then.
        }
    }
    OldDatabase(const OldDatabase&) = delete;
    OldDatabase& operator=(const OldDatabase&) = delete;

    tv::Database& db() { return *db_; }
    const QString& workDir() const { return workDir_; }
    bool onServer() const { return !database_.isEmpty(); }

    // Every row of every table but the version's and those the old database did not have.
    QMap<QString, QList<QVariantList>> rows() {
        QMap<QString, QList<QVariantList>> all;
        for (const tv::schema::TableDef& t : tv::schema::mainTables())
            if (t.name != "esquema" && !kTablesOfVersion3.contains(t.name))
                all.insert(t.name, tv::test::storedRows(*db_, t.name, t.keyColumn));
        return all;
    }

    // The columns as the database describes them: name, type and width, table by table.
    QList<QVariantList> columns() {
        if (!onServer())
            return db_->select(
                "SELECT m.name, c.name, c.type FROM sqlite_master m, pragma_table_info(m.name) c "
                "WHERE m.type = 'table' ORDER BY m.name, c.cid");
        return db_->select(
            "SELECT table_name, column_name, data_type, character_maximum_length, collation_name "
            "FROM information_schema.columns WHERE table_schema = current_schema() "
            "ORDER BY table_name, ordinal_position");
    }

    // The width of a text column on the server.
    int width(const QString& table, const QString& column) {
        return db_
            ->selectValue(
                "SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = "
                "current_schema() AND table_name = ? AND column_name = ?",
                {table, column})
            .toInt();
    }

    // The connections to this database that wait for a lock.
    int waitingConnections() {
        return db_
            ->selectValue("SELECT count(DISTINCT pid) FROM pg_locks WHERE NOT granted AND database = "
                          "(SELECT oid FROM pg_database WHERE datname = current_database())")
            .toInt();
    }

    // The columns each index of the table that carries columns besides its order holds, in order;
    // only those of `names` when given.
    QMap<QString, QStringList> indexColumns(const QString& table, const QStringList& names = {}) {
        QMap<QString, QStringList> held;
        for (const tv::schema::IndexDef& index : tv::schema::table(table).indexes) {
            if (index.covering.isEmpty() || (!names.isEmpty() && !names.contains(index.name)))
                continue;
            const QString name = tv::schema::sqlIndexName(tv::schema::table(table), index);
            const QString sql = onServer()
                                    ? "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                      "ORDER BY attnum"
                                    : "SELECT name FROM pragma_index_info(?) ORDER BY seqno";
            for (const QVariantList& row : db_->select(sql, {name}))
                held[index.name] << row.first().toString();
        }
        return held;
    }

    bool hasTable(const QString& table) { return !db_->tableColumns(table).isEmpty(); }
    // The client register's word index, holding every client (SQLite's is a table of its own).
    bool hasWordIndex() {
        const tv::schema::TableDef& cliente = tv::schema::table("cliente");
        const QString index = tv::wordIndexName(cliente.name);
        if (onServer())
            return std::all_of(cliente.wordColumns.begin(), cliente.wordColumns.end(),
                               [&](const QString& column) { return hasIndex(index + "_" + column); });
        return hasTable(index) && db_->select("SELECT rowid FROM " + index + " ORDER BY rowid") ==
                                      db_->select("SELECT codigo FROM cliente ORDER BY codigo");
    }
    bool hasIndex(const QString& index) {
        return db_->selectValue(onServer() ? "SELECT count(*) FROM pg_indexes WHERE schemaname = "
                                             "current_schema() AND indexname = ?"
                                           : "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                             "name = ?",
                                {index})
                   .toInt() == 1;
    }

    QList<int> versionRows() {
        QList<int> versions;
        for (const QVariantList& row : db_->select("SELECT versao FROM esquema"))
            versions << row.first().toInt();
        return versions;
    }

private:
    // Back to the schema of version 2, the last one before the cheque's life after the counter.
    void makeVersion2() {
        dropVersion3();
        db_->exec("UPDATE esquema SET versao = 2");
    }

    void makeVersion3() {
        dropVersion4();
        db_->exec("UPDATE esquema SET versao = 3");
    }

    void makeVersion5() {
        dropVersion6();
        db_->exec("UPDATE esquema SET versao = 5");
    }

    // Before version 7 the agenda's index held its order's columns only.
    void dropVersion7() {
        const tv::schema::TableDef& cheque = tv::schema::table("cheque");
        tv::schema::IndexDef agenda = *cheque.index(kAgendaIndex);
        agenda.covering.clear();
        for (const QString& sql : tv::schema::remakeIndexStatements(cheque, agenda, db_->sqlDialect()))
            db_->exec(sql);
    }

    // Before version 6 the client search read every client.
    void dropVersion6() {
        dropVersion7();
        const tv::schema::TableDef& cliente = tv::schema::table("cliente");
        if (!onServer()) { // the table of words and the triggers that keep it
            for (const QVariantList& trigger :
                 db_->select("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?",
                             {cliente.name}))
                db_->exec("DROP TRIGGER \"" + trigger.first().toString() + "\"");
            db_->exec("DROP TABLE " + tv::wordIndexName(cliente.name));
            return;
        }
        for (const QString& column : cliente.wordColumns)
            db_->exec("DROP INDEX " + tv::wordIndexName(cliente.name) + "_" + column);
    }

    // Before version 5 the list's order indexes held their order's columns only.
    void dropVersion5() {
        dropVersion6();
        const tv::schema::TableDef& cheque = tv::schema::table("cheque");
        for (tv::schema::IndexDef index : cheque.indexes) {
            if (index.covering.isEmpty())
                continue;
            index.covering.clear();
            for (const QString& sql : tv::schema::remakeIndexStatements(cheque, index, db_->sqlDialect()))
                db_->exec(sql);
        }
    }

    void dropVersion4() {
        dropVersion5();
        db_->exec("DROP INDEX " + kIndexOfVersion4);
        db_->exec("DROP INDEX " + tv::schema::chequeIdentityIndexName());
        db_->exec("DROP INDEX " + tv::schema::chequeLineIndexName());
    }

    void dropVersion3() {
        dropVersion4();
        for (const QString& table : kTablesOfVersion3)
            db_->exec("DROP TABLE " + table);
        db_->exec("DROP INDEX " + kIndexOfVersion3);
    }

    void makeFirstSchema() {
        dropVersion3();
        db_->exec("DROP TABLE esquema");
        if (!onServer())
            return; // SQLite texts have no width
        QStringList narrower;
        for (const auto& [column, width] : kFirstWidths)
            narrower << QString("ALTER COLUMN %1 TYPE varchar(%2) COLLATE \"C\" USING left(%1, %2)")
                            .arg(column)
                            .arg(width);
        db_->exec("ALTER TABLE cheque " + narrower.join(", "));
    }

    void fillAtFullWidth() {
        const tv::schema::TableDef& cheque = tv::schema::table("cheque");
        QVariantMap c{{"codigo", 1}, {"data", QDate(2024, 2, 29)}, {"valor", 99.5}};
        for (const tv::schema::FieldDef& f : cheque.fields)
            if (f.type == tv::FieldType::String)
                c.insert(f.name, tv::test::fullWidthText(f.name, firstWidth(f.name, f.size)));
        c.insert("status", "D");
        tv::test::insertRow(*db_, cheque, c);
        const tv::schema::TableDef& cliente = tv::schema::table("cliente");
        QVariantMap k{{"codigo", 9001}, {"limite", 10.25}};
        for (const tv::schema::FieldDef& f : cliente.fields)
            if (f.type == tv::FieldType::String || f.type == tv::FieldType::FixedString)
                k.insert(f.name, tv::test::fullWidthText(f.name, f.size));
        tv::test::insertRow(*db_, cliente, k);
    }

    QTemporaryDir temp_;
    QString workDir_, database_;
    tv::Session session_;
    std::unique_ptr<tv::Database> db_;
};

// The old database, or why it could not be made: a missing server fails the test, never skips it.
std::unique_ptr<OldDatabase> oldDatabase(Backend backend, QString* why, int version = 1) {
    try {
        return std::make_unique<OldDatabase>(backend, version);
    } catch (const tv::DbError& e) {
        *why = e.text();
    } catch (const std::exception& e) {
        *why = QString::fromUtf8(e.what());
    }
    return nullptr;
}

// The program starting in the working directory: the data module opens the main database.
Outcome startProgram(const QString& workDir) {
    const QString previous = QDir::currentPath();
    QDir::setCurrent(workDir);
    dm = new Tdm;
    Outcome out{true, QString()};
    try {
        dm->DataModuleCreate();
        out.repeated = dm->chequesrepetidos;
    } catch (const tv::DbError& e) {
        out = {false, e.text()};
    }
    delete dm;
    dm = nullptr;
    QDir::setCurrent(previous);
    return out;
}

std::unique_ptr<QProcess> startAdminUpgrade(const QString& workDir, const QString& command = "upgrade") {
    auto p = std::make_unique<QProcess>();
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(tv::test::builtProgram("tarvolin-admin"), {command, workDir});
    return p;
}

Outcome finish(QProcess& p) {
    const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    return {done && p.exitCode() == 0,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed()};
}

Outcome upgrade(const QString& how, const QString& workDir) {
    return how == "start" ? startProgram(workDir) : finish(*startAdminUpgrade(workDir));
}

// The old database at `version`, checked to be there; null, the test failed, when it cannot be made.
std::unique_ptr<OldDatabase> oldDatabaseAt(Backend backend, int version) {
    QString why;
    std::unique_ptr<OldDatabase> made = oldDatabase(backend, &why, version);
    [&] {
        QVERIFY2(made, qPrintable(why));
        QCOMPARE(tv::schema::schemaVersion(made->db()), version);
    }();
    return QTest::currentTestFailed() ? nullptr : std::move(made);
}

// Upgrades the old database as `how` says, checked to reach the newest version with every row it
// held as it was; the test has failed when it did not.
Outcome upgradeKeepingEveryRow(OldDatabase& old, const QString& how) {
    const auto rows = old.rows();
    const Outcome out = upgrade(how, old.workDir());
    [&] {
        QVERIFY2(out.ok, qPrintable(out.text));
        QCOMPARE(tv::schema::schemaVersion(old.db()), tv::schema::newestSchemaVersion());
        QCOMPARE(old.rows(), rows);
    }();
    return out;
}

// Upgrades the old database once more, checked to find nothing left to do: the same columns and
// rows, and the newest version written once; the test has failed when it did not.
Outcome upgradeAgainChangesNothing(OldDatabase& old, const QString& how) {
    const auto columns = old.columns();
    const auto rows = old.rows();
    const Outcome again = upgrade(how, old.workDir());
    [&] {
        QVERIFY2(again.ok, qPrintable(again.text));
        QCOMPARE(old.columns(), columns);
        QCOMPARE(old.rows(), rows);
        QCOMPARE(old.versionRows(), QList<int>{tv::schema::newestSchemaVersion()});
    }();
    return again;
}

void addCases() {
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("how");
    for (Backend backend : tv::test::kBackends)
        for (const char* how : {"start", "admin"})
            QTest::addRow("%s, %s", backendName(backend), how) << backend << how;
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void upgradeKeepsEveryRowAndWidensTheTexts_data() { addCases(); }
    void upgradeKeepsEveryRowAndWidensTheTexts() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        QString why;
        const auto made = oldDatabase(backend, &why);
        QVERIFY2(made, qPrintable(why));
        OldDatabase& old = *made;
        QCOMPARE(tv::schema::schemaVersion(old.db()), 1);
        const auto rows = old.rows();
        QVERIFY(rows.value("cheque").size() > 1);

        const Outcome first = upgrade(how, old.workDir());
        QVERIFY2(first.ok, qPrintable(first.text));
        if (how == "admin")
            QVERIFY2(first.text.contains(
                         QString("from schema version 1 to %1").arg(tv::schema::newestSchemaVersion())),
                     qPrintable(first.text));

        QCOMPARE(old.versionRows(), QList<int>{tv::schema::newestSchemaVersion()});
        QCOMPARE(tv::schema::schemaVersion(old.db()), tv::schema::newestSchemaVersion());
        QCOMPARE(old.rows(), rows);
        if (old.onServer()) // every text column as wide as the program declares it
            for (const tv::schema::TableDef& t : tv::schema::mainTables())
                for (const tv::schema::FieldDef& f : t.fields)
                    if (f.type == tv::FieldType::String || f.type == tv::FieldType::FixedString)
                        QVERIFY2(
                            old.width(t.name, f.name) == f.size,
                            qPrintable(
                                QString("%1.%2: %3").arg(t.name, f.name).arg(old.width(t.name, f.name))));
        // The widths now hold what shops type.
        old.db().exec("UPDATE cheque SET fone = ?, agencia = ? WHERE status = 'D'",
                      {"(11) 98765-4321 RAMAL 22", "1234-5"});

        const Outcome second = upgradeAgainChangesNothing(old, how);
        if (how == "admin")
            QVERIFY2(second.text.contains("nothing to upgrade"), qPrintable(second.text));
    }

    // The cheque list's order indexes come to hold the columns its filter and total read, besides
    // their order; every row stays, and a second upgrade changes nothing.
    void upgradeGivesTheListsIndexesTheColumnsTheyCarry_data() { addCases(); }
    void upgradeGivesTheListsIndexesTheColumnsTheyCarry() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        const auto made = oldDatabaseAt(backend, 1);
        if (!made)
            return;
        OldDatabase& old = *made;
        QMap<QString, QStringList> first, newest;
        QStringList orders;
        for (const tv::schema::IndexDef& index : tv::schema::table("cheque").indexes) {
            if (index.covering.isEmpty() || index.name == kAgendaIndex)
                continue;
            orders << index.name;
            first[index.name] = index.columns + QStringList{"rid"};
            newest[index.name] = first[index.name] + index.covering;
        }
        QVERIFY(first != newest);
        QCOMPARE(old.indexColumns("cheque", orders), first);

        upgradeKeepingEveryRow(old, how);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(old.indexColumns("cheque", orders), newest);

        upgradeAgainChangesNothing(old, how);
        QCOMPARE(old.indexColumns("cheque", orders), newest);
    }

    // The agenda's index comes to hold the amount, the issue date and the city besides its order,
    // so that the agenda adds up the open cheques from it alone; every row stays, and a second
    // upgrade changes nothing.
    void version5GivesTheAgendaIndexWhatItAddsUp_data() { addCases(); }
    void version5GivesTheAgendaIndexWhatItAddsUp() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        const auto made = oldDatabaseAt(backend, 5);
        if (!made)
            return;
        OldDatabase& old = *made;
        const QMap<QString, QStringList> before{{kAgendaIndex, {"status", "vencimento", "rid"}}};
        const QMap<QString, QStringList> after{
            {kAgendaIndex, {"status", "vencimento", "rid", "valor", "data", "cidade"}}};
        QCOMPARE(old.indexColumns("cheque", {kAgendaIndex}), before);

        const Outcome upgraded = upgradeKeepingEveryRow(old, how);
        if (QTest::currentTestFailed())
            return;
        if (how == "admin")
            QVERIFY2(upgraded.text.contains(
                         QString("from schema version 5 to %1").arg(tv::schema::newestSchemaVersion())),
                     qPrintable(upgraded.text));
        QCOMPARE(old.indexColumns("cheque", {kAgendaIndex}), after);

        upgradeAgainChangesNothing(old, how);
        QCOMPARE(old.indexColumns("cheque", {kAgendaIndex}), after);
    }

    // The client search's index of words is made from the clients the database holds, every row
    // kept; a second upgrade changes nothing.
    void upgradeMakesTheWordIndexOfTheClients_data() { addCases(); }
    void upgradeMakesTheWordIndexOfTheClients() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        const auto made = oldDatabaseAt(backend, 1);
        if (!made)
            return;
        OldDatabase& old = *made;
        QVERIFY(!old.hasWordIndex());
        QVERIFY(old.rows().value("cliente").size() > 1);

        upgradeKeepingEveryRow(old, how);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(old.hasWordIndex());

        upgradeAgainChangesNothing(old, how);
        QVERIFY(old.hasWordIndex());
    }

    // A database at the version before (made by the schema of the day before the cheque's events)
    // gets the events' table, the return reasons' table and the index of a client's cheques, empty
    // and usable, every row kept; the admin tool fills the return reasons.
    void version2GetsTheChequeLifeTables_data() { addCases(); }
    void version2GetsTheChequeLifeTables() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        const auto made = oldDatabaseAt(backend, 2);
        if (!made)
            return;
        OldDatabase& old = *made;
        QVERIFY(!old.hasTable("ocorrencia") && !old.hasTable("alinea") && !old.hasIndex(kIndexOfVersion3));

        const Outcome out = upgradeKeepingEveryRow(old, how);
        if (QTest::currentTestFailed())
            return;
        if (how == "admin")
            QVERIFY2(out.text.contains(
                         QString("from schema version 2 to %1").arg(tv::schema::newestSchemaVersion())),
                     qPrintable(out.text));
        QVERIFY(old.hasIndex(kIndexOfVersion3));
        QVERIFY(old.hasIndex("ocorrencia_movimento"));
        QCOMPARE(old.db().selectValue("SELECT count(*) FROM ocorrencia").toInt(), 0);
        QCOMPARE(old.db().selectValue("SELECT count(*) FROM alinea").toInt() > 0, how == "admin");
        // The events take their keys from the database, in the order they are written.
        for (int i = 0; i < 2; ++i)
            old.db().exec("INSERT INTO ocorrencia (movimento, tipo) VALUES (?, 'D')", {1.0});
        QCOMPARE(old.db().selectValue("SELECT max(codigo) - min(codigo) FROM ocorrencia").toInt(), 1);
    }

    // A database at the version before the refusal of copies: without copies it gets the agenda's
    // index and the unique indexes at once. With copies every row is kept, the copies are listed
    // (the admin tool prints them, the program counts them for its box) and the unique indexes wait;
    // once the copies are resolved, the next upgrade or start makes them.
    void version3KeepsTheCopiesOfACheque_data() { addCases(); }
    void version3KeepsTheCopiesOfACheque() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        const auto made = oldDatabaseAt(backend, 3);
        if (!made)
            return;
        OldDatabase& old = *made;
        QVERIFY(!old.hasIndex(kIndexOfVersion4) && !tv::schema::chequeIdentityIndexed(old.db()));
        const qint64 original =
            old.db()
                .selectValue(
                    "SELECT min(rid) FROM cheque WHERE documento <> '' AND conta <> '' AND nome <> ''")
                .toLongLong();
        QVERIFY(original > 0);
        // The same cheque entered again, its agency and number typed without the zeros; and one
        // line read twice.
        old.db().exec("INSERT INTO cheque (nome, banco, agencia, conta, documento, valor, data, movimento, "
                      "status) SELECT 'COPIA DIGITADA', banco, ltrim(agencia, '0'), conta, "
                      "ltrim(documento, '0'), valor, data, 777, 'A' FROM cheque WHERE rid = ?",
                      {original});
        for (const char* nome : {"LIDO UMA VEZ", "LIDO DE NOVO"})
            old.db().exec("INSERT INTO cheque (nome, documento, cmc7, status) VALUES "
                          "(?, '1', '341091270188500425400001234574', 'A')",
                          {QString(nome)});
        const auto rows = old.rows();

        const Outcome out = upgradeKeepingEveryRow(old, how);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(old.hasIndex(kIndexOfVersion4));
        QVERIFY(!old.hasIndex(tv::schema::chequeIdentityIndexName()));
        QVERIFY(!old.hasIndex(tv::schema::chequeLineIndexName()));
        if (how == "start")
            QCOMPARE(out.repeated, 2);
        const Outcome listed = finish(*startAdminUpgrade(old.workDir(), "duplicates"));
        QVERIFY2(listed.ok, qPrintable(listed.text));
        for (const QString& expected :
             {QString("holds 2 cheque(s) entered more than once"), QString("movimento 777"),
              QString("titular COPIA DIGITADA"), QString("titular LIDO UMA VEZ"),
              QString("titular LIDO DE NOVO"), QString("CMC-7 341091270188500425400001234574")})
            QVERIFY2(listed.text.contains(expected), qPrintable(listed.text));
        QCOMPARE(old.rows(), rows);
        QVERIFY(!tv::schema::chequeIdentityIndexed(old.db()));

        // Resolved: the copies deleted, the next upgrade makes the unique indexes.
        old.db().exec("DELETE FROM cheque WHERE nome IN ('COPIA DIGITADA', 'LIDO DE NOVO')");
        const Outcome again = upgrade(how, old.workDir());
        QVERIFY2(again.ok, qPrintable(again.text));
        if (how == "start")
            QCOMPARE(again.repeated, 0);
        QVERIFY(tv::schema::chequeIdentityIndexed(old.db()));
        const Outcome none = finish(*startAdminUpgrade(old.workDir(), "duplicates"));
        QVERIFY2(none.text.contains("holds no cheque entered twice"), qPrintable(none.text));
    }

    // A step that cannot finish (here the version cannot be written) leaves the database as it
    // was, its wider columns included, and says why.
    void aFailedUpgradeChangesNothing_data() { addCases(); }
    void aFailedUpgradeChangesNothing() {
        QFETCH(Backend, backend);
        QFETCH(QString, how);
        QString why;
        const auto made = oldDatabase(backend, &why);
        QVERIFY2(made, qPrintable(why));
        OldDatabase& old = *made;
        old.db().exec(
            old.onServer()
                ? "CREATE TABLE esquema (versao integer CHECK (versao < 2), rid bigserial PRIMARY KEY)"
                : "CREATE TABLE esquema (versao INTEGER CHECK (versao < 2), rid INTEGER PRIMARY KEY "
                  "AUTOINCREMENT)");
        const auto rows = old.rows();
        const auto columns = old.columns();

        const Outcome out = upgrade(how, old.workDir());
        QVERIFY(!out.ok);
        QVERIFY2(out.text.contains("Não foi possível atualizar o banco de dados da versão 1 para a 2"),
                 qPrintable(out.text));
        QVERIFY2(out.text.contains("versao", Qt::CaseInsensitive) ||
                     out.text.contains("check", Qt::CaseInsensitive),
                 qPrintable(out.text)); // the engine's reason
        QCOMPARE(old.rows(), rows);
        QCOMPARE(old.columns(), columns);
        QCOMPARE(old.versionRows(), QList<int>{});
        if (old.onServer())
            QCOMPARE(old.width("cheque", "fone"), 10);
    }

    // Workstations started together: every one opens the database, one upgrades it.
    void workstationsStartedTogetherUpgradeOnce_data() { addBackends(); }
    void workstationsStartedTogetherUpgradeOnce() {
        QFETCH(Backend, backend);
        QString why;
        const auto made = oldDatabase(backend, &why);
        QVERIFY2(made, qPrintable(why));
        OldDatabase& old = *made;
        const auto rows = old.rows();
        // On the server, another workstation's transaction holds the cheque table until every
        // upgrader is waiting, so that all of them start before any can finish.
        if (old.onServer()) {
            old.db().startTransaction();
            old.db().exec("LOCK TABLE cheque IN SHARE MODE");
        }
        std::vector<std::unique_ptr<QProcess>> started;
        for (int i = 0; i < 4; ++i)
            started.push_back(startAdminUpgrade(old.workDir()));
        if (old.onServer()) {
            QTRY_COMPARE_WITH_TIMEOUT(old.waitingConnections(), 4, 60000);
            old.db().commit();
        }
        int upgraded = 0;
        for (const auto& p : started) {
            const Outcome out = finish(*p);
            QVERIFY2(out.ok, qPrintable(out.text));
            if (out.text.contains("Upgraded"))
                ++upgraded;
            else
                QVERIFY2(out.text.contains("nothing to upgrade"), qPrintable(out.text));
        }
        QCOMPARE(upgraded, 1);
        QCOMPARE(old.versionRows(), QList<int>{tv::schema::newestSchemaVersion()});
        QCOMPARE(old.rows(), rows);
    }

    // A database made now is at the newest version and has nothing to upgrade.
    void aNewDatabaseIsAtTheNewestVersion_data() { addBackends(); }
    void aNewDatabaseIsAtTheNewestVersion() {
        QFETCH(Backend, backend);
        QTemporaryDir temp;
        const QString dir = temp.filePath("novo");
        QString database;
        if (backend == Backend::Server) {
            database = "tv_upgrade_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
            tv::test::makeServerDemo(dir, database, false);
        } else {
            tv::test::makeDemo(dir, false);
        }
        const Outcome out = finish(*startAdminUpgrade(dir));
        if (!database.isEmpty())
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        QVERIFY2(out.ok, qPrintable(out.text));
        QVERIFY2(out.text.contains(QString("is at schema version %1: nothing to upgrade")
                                       .arg(tv::schema::newestSchemaVersion())),
                 qPrintable(out.text));
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestUpgrade test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_upgrade.moc"
