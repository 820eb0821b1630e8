// The client register's word index on both engines: made by the schema, kept in step with the
// table when another program changes the clients by plain SQL on a connection of its own, and
// narrowing the word search without changing the rows it finds.
#include "access/tarvolinapp.h"
#include "platform/database.h"
#include "platform/sqldialect.h"
#include "platform/table.h"
#include "platform/transaction.h"
#include "schema/ddl.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/common/backends.h"

#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using tv::test::Backend;

namespace {

using Codes = QList<qint64>;

// A register whose words sit where the index must still find them: after punctuation, with
// accents, in lower case, inside other words and in each of the searched fields.
const QList<QVariantList> kClients{
    {1, "MARIA CASTRO", "", "SAO PAULO", ""},
    {2, "JOAO D'CASTRO", "", "", ""},               // after an apostrophe
    {3, "PEDRO SILVA", "castro materiais", "", ""}, // lower case, in the trade name
    {4, "ANA LIMA", "", "", "RUA CASTROVALE, 10"},  // a prefix of a longer word
    {5, "LUCAS ALCASTRO", "", "", ""},              // inside a word: not a word of it
    {6, "ÁVILA SÃO JOSÉ", "", "ÉVORA", ""},         // accents, and words of one letter
    {7, "JOSE AVILA", "", "", ""},                  // the same words without the accents
    {8, "BAR DO ZE", "", "CA", ""},                 // words of two letters
};

class WordIndexTest : public QObject {
    Q_OBJECT

    std::unique_ptr<tv::test::ScratchDatabase> scratch_;
    std::unique_ptr<tv::Table> table_;

    void makeRegister(Backend backend, bool withIndex = true) {
        scratch_ = std::make_unique<tv::test::ScratchDatabase>(backend, "tv_wordindex");
        tv::Database& db = *scratch_->db;
        const tv::schema::TableDef& cliente = tv::schema::table("cliente");
        for (const QString& statement : tv::schema::createStatements(cliente, db.sqlDialect()))
            db.exec(statement);
        for (const QVariantList& c : kClients)
            db.exec("INSERT INTO cliente (codigo, nome, fantasia, cidade, endereco) VALUES (?, ?, ?, ?, ?)",
                    c);
        // Made over the rows already there, as an upgrade makes it.
        if (withIndex)
            tv::schema::makeWordIndexes(db);
        openTable();
    }

    void openTable() {
        const tv::schema::TableDef& cliente = tv::schema::table("cliente");
        table_ = std::make_unique<tv::Table>(*scratch_->db, "cliente");
        for (const tv::schema::FieldDef& f : cliente.fields)
            table_->addField(f.name, f.type, f.size);
        table_->open();
    }

    Codes search(const QString& words) {
        QStringList parts;
        for (const char* field :
             {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "endereco"})
            parts << QString("(TEXTSEARCH('%1' IN %2))").arg(words, field);
        table_->setView("", parts.join(" or "), true);
        Codes codes;
        for (table_->first(); !table_->eof(); table_->next())
            codes << table_->field("codigo").asInteger();
        return codes;
    }

    // Another program of the business: its own connection, plain SQL.
    std::unique_ptr<tv::Database> otherProgram(tv::Session& session) {
        return scratch_->connectAgain(session);
    }

private slots:
    void cleanup() {
        table_.reset();
        scratch_.reset();
    }

    void findsWhatReadingEveryRowFinds_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("words");
        QTest::addColumn<Codes>("expected");
        for (Backend backend : tv::test::kBackends) {
            const auto row = [&](const char* name, const char* words, const Codes& codes) {
                QTest::addRow("%s, %s", tv::test::backendName(backend), name) << backend << words << codes;
            };
            row("a prefix in any field", "CASTRO*", {1, 2, 3, 4});
            row("a whole word", "castro", {1, 2, 3});
            row("two words in one field", "MARIA* CASTRO*", {1});
            row("two words in two fields", "PEDRO* MATERIAIS*", {});
            row("accents count", "ÁVILA*", {6});
            row("without the accents", "AVILA*", {7});
            row("an accented word of three letters", "SÃO", {6});
            row("one letter", "J*", {2, 6, 7});
            row("two letters", "CA*", {1, 2, 3, 4, 8});
            row("a short word and a long one", "D* CASTRO*", {2});
            row("quotes around a word", "\"CASTRO\"*", {1, 2, 3, 4});
            row("a quote inside a word", "O\"NEIL*", {});
            row("nothing", "XYZW*", {});
        }
    }
    void findsWhatReadingEveryRowFinds() {
        QFETCH(Backend, backend);
        QFETCH(QString, words);
        QFETCH(Codes, expected);
        makeRegister(backend);
        QCOMPARE(search(words), expected);
    }

    void keptInStepWithPlainSql_data() { tv::test::addBackends(); }
    void keptInStepWithPlainSql() {
        QFETCH(Backend, backend);
        makeRegister(backend);
        QCOMPARE(search("CASTRO*"), (Codes{1, 2, 3, 4}));

        tv::Session session("outro");
        const std::unique_ptr<tv::Database> other = otherProgram(session);
        other->exec("INSERT INTO cliente (codigo, nome, bairro) VALUES (20, 'NOVO CLIENTE', 'CASTROLANDIA')");
        other->exec("UPDATE cliente SET nome = 'MARIA SOUZA' WHERE codigo = 1");
        other->exec("UPDATE cliente SET contato = 'SR. CASTRO' WHERE codigo = 7");
        other->exec("DELETE FROM cliente WHERE codigo = 2");
        QCOMPARE(search("CASTRO*"), (Codes{3, 4, 7, 20}));
        QCOMPARE(search("SOUZA*"), (Codes{1}));

        // A row replaced whole, as some programs write: the old words go with it.
        if (backend == Backend::Local) {
            other->exec("INSERT OR REPLACE INTO cliente (codigo, nome) VALUES (3, 'PEDRO SILVA')");
            QCOMPARE(search("CASTRO*"), (Codes{4, 7, 20}));
            QCOMPARE(search("MATERIAIS*"), (Codes{}));
        }
    }

    // The search goes through the index: SQLite's statement names it, the server's planner can use it.
    void theSearchReadsTheIndex_data() { tv::test::addBackends(); }
    void theSearchReadsTheIndex() {
        QFETCH(Backend, backend);
        makeRegister(backend);
        tv::Database& db = *scratch_->db;
        if (backend == Backend::Local) {
            QCOMPARE(db.sqlDialect().schema().wordIndexColumns(db, "cliente"),
                     tv::schema::table("cliente").wordColumns);
            const tv::CompiledFilter f = table_->compile("TEXTSEARCH('CASTRO*' IN nome)");
            QVERIFY2(f.sql.contains("cliente_palavras MATCH"), qPrintable(f.sql));
            const tv::CompiledFilter shortWord = table_->compile("TEXTSEARCH('CA*' IN nome)");
            QVERIFY2(!shortWord.sql.contains("MATCH"), qPrintable(shortWord.sql));
            return;
        }
        // Nothing else left to read by: the trigram index must serve the search's own expression.
        const QStringList readers{"enable_seqscan", "enable_indexscan", "enable_indexonlyscan"};
        for (const QString& reader : readers)
            db.exec("SET " + reader + " = off");
        QString plan;
        for (const QVariantList& row :
             db.select("EXPLAIN SELECT codigo FROM cliente WHERE nome COLLATE \"default\" ~* '\\mCASTRO'"))
            plan += row.first().toString() + '\n';
        for (const QString& reader : readers)
            db.exec("RESET " + reader);
        QVERIFY2(plan.contains("cliente_palavras_nome"), qPrintable(plan));
    }

    // SQLite reads the rows the index names and sorts them, instead of walking the order's index
    // through every client, only where every row the filter takes is among them.
    void readsOnlyTheRowsTheIndexNames_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("narrowed");
        QTest::addColumn<Codes>("expected");
        QTest::newRow("a word") << "TEXTSEARCH('CASTRO*' IN nome)" << true << Codes{1, 2};
        QTest::newRow("in any of two fields")
            << "TEXTSEARCH('CASTRO*' IN nome) or TEXTSEARCH('CASTRO*' IN fantasia)" << true << Codes{1, 2, 3};
        QTest::newRow("and another condition")
            << "TEXTSEARCH('CASTRO*' IN nome) and codigo > 1" << true << Codes{2};
        QTest::newRow("or another condition")
            << "TEXTSEARCH('CASTRO*' IN nome) or codigo = 8" << false << Codes{1, 2, 8};
        QTest::newRow("not the word")
            << "not TEXTSEARCH('CASTRO*' IN nome)" << false << Codes{3, 4, 5, 6, 7, 8};
        QTest::newRow("a word too short for the index")
            << "TEXTSEARCH('CA*' IN nome)" << false << Codes{1, 2};
    }
    void readsOnlyTheRowsTheIndexNames() {
        QFETCH(QString, filter);
        QFETCH(bool, narrowed);
        QFETCH(Codes, expected);
        makeRegister(Backend::Local);
        QCOMPARE(table_->compile(filter).narrowedByWordIndex, narrowed);
        table_->setView("nome", filter, true);
        Codes codes;
        for (table_->first(); !table_->eof(); table_->next())
            codes << table_->field("codigo").asInteger();
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, expected);
    }

    // A user who may not add pg_trgm to the database upgrades it all the same, in a transaction
    // that goes on; the search then reads every client and finds the same ones.
    void withoutPgTrgmTheSearchReadsEveryRow() {
        makeRegister(Backend::Server, false);
        tv::Database& db = *scratch_->db;
        if (db.selectValue("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'").toInt() > 0)
            QSKIP("the test server's new databases come with pg_trgm");
        const QString role = "tv_sem_trgm_" + QString::number(QCoreApplication::applicationPid());
        db.exec("CREATE ROLE " + role);
        const auto dropRole = qScopeGuard([&] {
            db.exec("RESET ROLE");
            db.exec("DROP OWNED BY " + role);
            db.exec("DROP ROLE " + role);
        });
        db.exec("GRANT ALL ON cliente TO " + role);
        db.exec("SET ROLE " + role);
        {
            tv::Transaction t(db);
            QVERIFY_THROWS_NO_EXCEPTION(tv::schema::makeWordIndexes(db));
            db.exec("INSERT INTO cliente (codigo, nome) VALUES (30, 'CASTRO NOVO')");
            t.commit();
        }
        QVERIFY_THROWS_NO_EXCEPTION(tv::schema::makeWordIndexes(db)); // and in a transaction of its own
        QCOMPARE(db.selectValue("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'").toInt(), 0);
        QVERIFY(!db.hasIndex(tv::wordIndexName("cliente") + "_nome"));
        openTable();
        QCOMPARE(search("CASTRO*"), (Codes{1, 2, 3, 4, 30}));
    }

    // Made once: the second call finds it and changes nothing.
    void madeOnce_data() { tv::test::addBackends(); }
    void madeOnce() {
        QFETCH(Backend, backend);
        makeRegister(backend);
        tv::Database& db = *scratch_->db;
        const QString catalog = backend == Backend::Local
                                    ? "SELECT type, name FROM sqlite_master ORDER BY name"
                                    : "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                                      "current_schema() ORDER BY indexname";
        const QList<QVariantList> before = db.select(catalog);
        tv::schema::makeWordIndexes(db);
        QCOMPARE(db.select(catalog), before);
        QCOMPARE(search("CASTRO*"), (Codes{1, 2, 3, 4}));
    }
};

} // namespace

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    WordIndexTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wordindex.moc"
