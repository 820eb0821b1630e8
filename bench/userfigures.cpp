#include "bench/userfigures.h"

#include "app/udm.h"
#include "bench/limitschema.h"
#include "bench/program.h"
#include "cheques/ucheque.h"
#include "cheques/uprinc.h"
#include "clients/ubuscacli.h"
#include "platform/table.h"
#include "schema/tables.h"
#include "ui_ubuscacli.h"
#include "ui_ucheque.h"
#include "ui_uprinc.h"
#include "util/ufuncoes.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <cmath>
#include <random>

namespace tv::bench {

namespace {

// The rows a list shows at once.
constexpr int kPageRows = 17;
const QString kFirstDate = QStringLiteral("1800-01-01");
const QString kLastDate = QStringLiteral("2099-12-31");
const QString kHolder = QStringLiteral("SILVA");
const QString kTypedWord = QStringLiteral("CASTRO");
const char* const kOrders[] = {"vencimento", "data", "nome", "documento"};

// What a cheque list shows: how many cheques, their total and the movement numbers of the rows on
// screen, in order.
struct ListShown {
    qint64 count = 0;
    qint64 cents = 0;
    QList<qint64> rows;
    bool operator==(const ListShown&) const = default;
};

qint64 wholeNumber(const QVariant& v) {
    return std::llround(v.toDouble());
}

ListShown programList() {
    Table& t = *dm->tblcheque;
    ListShown shown{t.recordCount(), t.sumCents(), {}};
    const int movimento = t.field("movimento").index();
    for (int r = 0; r < kPageRows && r < t.recordCount(); ++r)
        shown.rows << wholeNumber(t.valueAt(r, movimento));
    return shown;
}

QString nullsFirst(Engine engine, const QString& column) {
    return engine == Engine::Postgres ? column + " NULLS FIRST" : column;
}

const char* const listColumns = "c.movimento, c.status, c.data, c.documento, c.valor, c.vencimento, c.banco, "
                                "c.nome, c.codigo, cl.nome, c.cnpj, c.ie, c.endereco, c.bairro, c.cidade, "
                                "c.fone, c.descricao";

// The main window's default filter, and the holder's name in it when asked.
QString listWhere(Engine engine, bool holder, QVariantList& params) {
    params = {kFirstDate, kLastDate, kFirstDate, kLastDate};
    QString where = "c.data >= ? AND c.data <= ? AND c.vencimento >= ? AND c.vencimento <= ?";
    if (holder) {
        // SQLite's GLOB and the server's LIKE respect case, as the program's filter does.
        where += engine == Engine::Sqlite ? " AND c.nome GLOB ?" : " AND c.nome LIKE ?";
        params << (engine == Engine::Sqlite ? "*" + kHolder + "*" : "%" + kHolder + "%");
    }
    return where;
}

ListShown limitList(RawClient& client, Engine engine, const QString& order, bool holder) {
    QVariantList params;
    const QString where = listWhere(engine, holder, params);
    const QVariantList totals =
        client.run("SELECT count(*), sum(round(c.valor * 100)) FROM cheque c WHERE " + where, params).first();
    ListShown shown{wholeNumber(totals[0]), wholeNumber(totals[1]), {}};
    // SQLite cannot tell that the date bounds take in every cheque; the expert names the order's index.
    const QString indexed = engine == Engine::Sqlite ? " INDEXED BY lim_" + order : QString();
    const auto rows =
        client.run(QString("SELECT %1 FROM cheque c%5 LEFT JOIN cliente cl ON cl.codigo = c.codigo "
                           "WHERE %2 ORDER BY %3, c.rid LIMIT %4")
                       .arg(listColumns, where, nullsFirst(engine, "c." + order))
                       .arg(kPageRows)
                       .arg(indexed),
                   params);
    for (const QVariantList& row : rows)
        shown.rows << wholeNumber(row[0]);
    return shown;
}

// The client search after a key: the clients it shows (all of them, or those of a word search
// begun at an earlier key) and the client it stands on.
struct SearchShown {
    bool filtered = false;
    QString word;    // the word searched, when filtered
    QString located; // the typed text a name begins with, when the search stood on one
    qint64 count = 0;
    QList<qint64> rows; // codes from the client it stands on
    bool operator==(const SearchShown&) const = default;
};

// `lastFilter` is the filter text the search had after the key before.
SearchShown programSearch(const QString& typed, const SearchShown& before, QString& lastFilter) {
    Table& t = *dm->tblcli;
    SearchShown shown;
    shown.filtered = t.filtered() && !t.filter().isEmpty();
    if (shown.filtered)
        shown.word = before.filtered && t.filter() == lastFilter ? before.word : typed;
    lastFilter = shown.filtered ? t.filter() : QString();
    shown.count = t.recordCount();
    const int codigo = t.field("codigo").index();
    const int from = std::max(0, t.recNo() - 1);
    shown.located = t.recNo() > 0 && t.field("nome").text().startsWith(typed) ? typed : QString();
    for (int r = from; r < from + kPageRows && r < t.recordCount(); ++r)
        shown.rows << t.valueAt(r, codigo).toLongLong();
    return shown;
}

const char* const searchColumns = "codigo, nome, fantasia, fone, cnpj, rntc, placa, uf_placa";

// The expert's word search: SQLite's full-text index, the server's text-search index.
QString wordCondition(Engine engine, const QString& word, QVariantList& params) {
    if (engine == Engine::Sqlite) {
        params << "\"" + word + "\"*";
        return "codigo IN (SELECT rowid FROM lim_cliente_words WHERE lim_cliente_words MATCH ?)";
    }
    params << word.toLower() + ":*";
    return serverClientWords() + " @@ to_tsquery('simple', ?)";
}

SearchShown limitSearch(RawClient& client, Engine engine, const SearchShown& state, qint64 allClients) {
    SearchShown shown = state;
    QStringList conditions;
    QVariantList params;
    if (state.filtered) {
        conditions << wordCondition(engine, state.word, params);
        shown.count =
            wholeNumber(client.value("SELECT count(*) FROM cliente WHERE " + conditions.first(), params));
    } else {
        shown.count = allClients;
    }
    if (!state.located.isEmpty()) {
        conditions << "nome >= ?";
        params << state.located;
    }
    const auto rows = client.run(
        QString("SELECT %1 FROM cliente %2 ORDER BY %3, codigo LIMIT %4")
            .arg(searchColumns, conditions.isEmpty() ? QString() : "WHERE " + conditions.join(" AND "),
                 nullsFirst(engine, "nome"))
            .arg(kPageRows),
        params);
    shown.rows.clear();
    for (const QVariantList& row : rows)
        shown.rows << wholeNumber(row[0]);
    return shown;
}

// Positions of records of a list of `count` to jump to, the same for both sides of a figure.
std::vector<int> randomPositions(int count, int n, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> position(0, count - 1);
    std::vector<int> positions(size_t(std::max(0, n)));
    for (int& p : positions)
        p = position(random);
    return positions;
}

// The limit's read of a record jumped to, every field and its client's name.
const char* const jumpedRowSql =
    "SELECT c.*, cl.nome FROM cheque c LEFT JOIN cliente cl ON cl.codigo = c.codigo "
    "WHERE c.rid = ?";

QStringList sqlitePragmasOf(Database& db) {
    QStringList pragmas;
    for (const char* name : {"journal_mode", "synchronous", "cache_size", "mmap_size"})
        pragmas << QString("%1=%2").arg(name, db.selectValue(QString("PRAGMA %1").arg(name)).toString());
    return pragmas;
}

} // namespace

UserFigures::UserFigures(const DataSet& set, const BenchOptions& options) : set_(set), options_(options) {}

UserFigures::~UserFigures() {
    log_.stop();
}

double UserFigures::logged(const std::function<void()>& step) {
    log_.clear();
    log_.watch(dm->dbdados);
    Stopwatch watch;
    watch.start();
    step();
    const double ms = watch.stop();
    log_.stop();
    return ms;
}

double UserFigures::replayed(const StatementLog::ValueSwap& swap) {
    if (!same_)
        same_ = set_.programClient(pragmas_);
    Stopwatch watch;
    watch.start();
    log_.replay(*same_, swap);
    return watch.stop();
}

RawClient& UserFigures::limit() {
    if (!limit_)
        limit_ = set_.limitClient();
    return *limit_;
}

QList<Figure> UserFigures::run() {
    QList<Figure> figures;
    figures << start();
    program_ = std::make_unique<Program>(set_.settings());
    program_->start();
    if (set_.engine == Engine::Sqlite)
        pragmas_ = sqlitePragmasOf(dm->dbdados);
    figures << holderFilter() << orderKeys() << wordSearch(false) << wordSearch(true) << firstJumps()
            << jumps() << save();
    program_.reset();
    return figures;
}

Figure UserFigures::start() {
    ListShown programShown, limitShown;
    Figure f = measure(
        "start until the list and its total show", options_.runs,
        [&] {
            Program program(set_.settings());
            log_.clear();
            Stopwatch watch;
            watch.start();
            program.start([&](Database& db) { log_.watch(db); });
            const double ms = watch.stop();
            log_.stop();
            if (set_.engine == Engine::Sqlite)
                pragmas_ = sqlitePragmasOf(dm->dbdados);
            programShown = programList();
            return ms;
        },
        [&] {
            Stopwatch watch;
            watch.start();
            const auto client = set_.programClient(pragmas_);
            log_.replay(*client);
            return watch.stop();
        },
        [&] {
            Stopwatch watch;
            watch.start();
            const auto client = set_.limitClient();
            limitShown = limitList(*client, set_.engine, "vencimento", false);
            return watch.stop();
        });
    requireEqual(programShown, limitShown, "the list at the start");
    require(programShown.count == set_.size, "the start does not list every cheque");
    return f;
}

Figure UserFigures::holderFilter() {
    Ui::Tfrmprinc& ui = *frmprinc->ui();
    ListShown programShown, limitShown;
    Figure f = measure(
        "filter by holder (" + kHolder + ")", options_.runs,
        [&] {
            ui.edttitular->setText(kHolder);
            const double ms = logged([&] {
                ui.btok->click();
                settle();
            });
            programShown = programList();
            ui.edttitular->clear();
            ui.btok->click();
            settle();
            return ms;
        },
        [&] { return replayed(); },
        [&] {
            Stopwatch watch;
            watch.start();
            limitShown = limitList(limit(), set_.engine, "vencimento", true);
            return watch.stop();
        });
    requireEqual(programShown, limitShown, "the list filtered by holder");
    require(programShown.count > 0 && programShown.count < set_.size, "the holder filter found no cheque");
    return f;
}

QList<Figure> UserFigures::orderKeys() {
    QList<Figure> figures;
    QTableView& grid = program_->grid();
    for (int key = 0; key < 4; ++key) {
        ListShown programShown, limitShown;
        figures << measure(
            QString("order key F%1 (%2)").arg(6 + key).arg(kOrders[key]), options_.runs,
            [&] {
                pressKey(&grid, Qt::Key_F6 + (key + 1) % 4); // from another order
                settle();
                const double ms = logged([&] {
                    pressKey(&grid, Qt::Key_F6 + key);
                    settle();
                });
                programShown = programList();
                return ms;
            },
            [&] { return replayed(); },
            [&] {
                Stopwatch watch;
                watch.start();
                limitShown = limitList(limit(), set_.engine, kOrders[key], false);
                return watch.stop();
            });
        requireEqual(programShown, limitShown, QString("the list in order F%1").arg(6 + key));
        require(dm->tblcheque->indexName() == kOrders[key], "the order key did not change the order");
    }
    pressKey(&grid, Qt::Key_F6);
    settle();
    return figures;
}

// Typed quickly, the keys pause once, at the end: one search. With a pause after each key, each key
// searches, the longer text among what the shorter one showed.
Figure UserFigures::wordSearch(bool pauseAfterEachKey) {
    Tfrmbuscacli search(frmprinc);
    search.show();
    settle();
    QWidget* grid = search.ui()->dbgridforn;
    const qint64 allClients = dm->tblcli->recordCount();
    QList<SearchShown> programShown, limitShown;
    Figure f = measure(
        "typing " + kTypedWord + " in the client search" +
            (pauseAfterEachKey ? ", key by key, a pause after each key" : " quickly, one pause at the end"),
        options_.runs,
        [&] {
            pressKey(grid, Qt::Key_F12); // an empty search text
            settle();
            programShown.clear();
            double looking = 0; // the bench looking at what each key showed, not the program's
            const double ms = logged([&] {
                QString typed, lastFilter;
                SearchShown before;
                for (const QChar c : kTypedWord) {
                    typed += c;
                    pressKey(grid, Qt::Key_A + (c.unicode() - 'A'), QString(c));
                    settle();
                    if (!pauseAfterEachKey && typed != kTypedWord)
                        continue;
                    search.buscaJa(); // what the pause runs when it ends, without waiting for it
                    settle();
                    Stopwatch look;
                    look.start();
                    before = programSearch(typed, before, lastFilter);
                    programShown << before;
                    looking += look.stop();
                }
            });
            return ms - looking;
        },
        [&] { return replayed(); },
        [&] {
            Stopwatch watch;
            watch.start();
            limitShown.clear();
            for (const SearchShown& state : programShown)
                limitShown << limitSearch(limit(), set_.engine, state, allClients);
            return watch.stop();
        });
    requireEqual(programShown, limitShown, "the client search after each pause");
    require(programShown.last().count > 0, "the client search found nobody");
    QStringList path;
    for (const SearchShown& s : programShown)
        path << (s.filtered ? QString("search %1 (%2)").arg(s.word).arg(s.count) : "name " + s.located);
    f.note = path.join(", ");
    search.reject();
    settle();
    return f;
}

// The first two jumps in a list just read: the program skips to the first row in the index, and at
// the second, the list being jumped about in, reads every key of it once, for the jumps after it;
// the limit skips to each row in the index, which is all one jump needs.
Figure UserFigures::firstJumps() {
    Table& t = *dm->tblcheque;
    const int count = t.recordCount();
    const int nome = t.field("nome").index();
    QStringList programNames, limitNames;
    int programSeed = 0, limitSeed = 0;
    const auto positions = [&](int seed) {
        return randomPositions(count, 2, std::uint64_t(seed) + 1001);
    };
    QVariantList params;
    const QString where = listWhere(set_.engine, false, params);
    // SQLite cannot tell that the date bounds take in every cheque; the expert names the index.
    const QString indexed = set_.engine == Engine::Sqlite ? " INDEXED BY lim_vencimento" : QString();
    const QString keySql = "SELECT c.rid FROM cheque c" + indexed + " WHERE " + where + " ORDER BY " +
                           nullsFirst(set_.engine, "c.vencimento") + ", c.rid LIMIT 1 OFFSET ?";
    const int nameColumn = int(schema::table("cheque").fieldNames().indexOf("nome"));
    Figure f = measure(
        "the first 2 jumps to random records in the list just read", options_.runs,
        [&] {
            const std::vector<int> p = positions(programSeed++);
            t.first();
            t.refresh(); // the list as a filter or an order key reads it: its first page
            settle();
            programNames.clear();
            return logged([&] {
                for (int position : p) {
                    t.setRecNo(position + 1);
                    programNames << t.textAt(position, nome);
                }
            });
        },
        [&] { return replayed(); },
        [&] {
            const std::vector<int> p = positions(limitSeed++);
            limitNames.clear();
            Stopwatch watch;
            watch.start();
            for (int position : p) {
                const QList<QVariantList> keys = limit().run(keySql, params + QVariantList{position});
                require(!keys.isEmpty(), "the limit found no row at a position");
                const QList<QVariantList> rows = limit().run(jumpedRowSql, {keys.first().first()});
                limitNames << (rows.isEmpty() ? QString() : rows.first()[nameColumn].toString());
            }
            return watch.stop();
        });
    requireEqual(programNames, limitNames, "the holders of the records jumped to");
    return f;
}

Figure UserFigures::jumps() {
    Table& t = *dm->tblcheque;
    const int count = t.recordCount();
    const int nome = t.field("nome").index();
    QStringList programNames, limitNames;
    int programSeed = 0, limitSeed = 0;
    const auto positions = [&](int seed) {
        return randomPositions(count, options_.jumps, std::uint64_t(seed) + 1);
    };
    // The limit knows where each record is: the keys of the list in order, read once.
    QVariantList params;
    const QString where = listWhere(set_.engine, false, params);
    std::vector<qint64> keys;
    for (const QVariantList& row : limit().run("SELECT c.rid FROM cheque c WHERE " + where + " ORDER BY " +
                                                   nullsFirst(set_.engine, "c.vencimento") + ", c.rid",
                                               params))
        keys.push_back(wholeNumber(row[0]));
    require(int(keys.size()) == count, "the limit's list differs from the program's");
    Figure f = measure(
        QString("%1 jumps to random records, reading every field of the row").arg(options_.jumps),
        options_.runs,
        [&] {
            const std::vector<int> p = positions(programSeed++);
            programNames.clear();
            return logged([&] {
                for (int position : p) {
                    t.setRecNo(position + 1);
                    for (int field = 0; field < t.fieldCount(); ++field) {
                        const QString text = t.textAt(position, field);
                        if (field == nome)
                            programNames << text;
                    }
                }
            });
        },
        [&] { return replayed(); },
        [&] {
            const std::vector<int> p = positions(limitSeed++);
            limitNames.clear();
            Stopwatch watch;
            watch.start();
            const int nameColumn = int(schema::table("cheque").fieldNames().indexOf("nome"));
            for (int position : p) {
                const QList<QVariantList> rows = limit().run(jumpedRowSql, {keys[size_t(position)]});
                limitNames << (rows.isEmpty() ? QString() : rows.first()[nameColumn].toString());
            }
            return watch.stop();
        });
    requireEqual(programNames, limitNames, "the holders of the records jumped to");
    return f;
}

} // namespace tv::bench
