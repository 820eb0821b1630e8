#include "platform/table.h"

#include "platform/database.h"
#include "platform/dberror.h"
#include "platform/rowsource.h"
#include "platform/sqldialect.h"
#include "util/ufuncoes.h"

#include <QRegularExpression>
#include <algorithm>

namespace tv {

namespace {

// Rows read at once when a grid or a loop walks the table sequentially.
constexpr int kReadAhead = 64;
// Beyond this many cached rows the cache starts again; a screen needs far fewer.
constexpr int kCacheLimit = 4096;
// Keys read at once when the list is read on from a page it holds, or at a position far from
// them: a few screens of rows.
constexpr int kKeyPage = 128;

bool isIdentifier(const QString& name) {
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re.match(name).hasMatch();
}

} // namespace

Table::Table(Database& db, QString tableName, QObject* parent)
    : QObject(parent), db_(db), tableName_(std::move(tableName)), keys_(kKeyPage) {
    if (!isIdentifier(tableName_))
        throw DbError(QString("Nome de tabela inválido: %1").arg(tableName_));
}

Table::~Table() {
    db_.withdraw(this);
}

// ---- transactions ----

void Table::remember(Undo::Kind kind, int position, qint64 key) {
    if (!db_.inTransaction())
        return;
    db_.enlist(this);
    undo_.push_back({kind, position, key});
}

void Table::transactionEnded(bool committed) {
    const bool reread = std::exchange(rereadOnRollback_, false);
    if (committed || !isOpen()) {
        undo_.clear();
        return;
    }
    lookupCache_.clear();
    if (reread) {
        undo_.clear();
        try {
            readKeys(plan_, currentKey(), false);
        } catch (const DbError&) {
            // The database cannot be read now (a lost connection); the next command says so.
        }
        return;
    }
    takeBack();
}

// Undoes the key list's changes in reverse order, so every position is the one it was taken at.
void Table::takeBack() {
    if (state_ != State::Browse) {
        buffer_.clear();
        original_.clear();
        setState(State::Browse);
    }
    const std::vector<Undo> undo = std::exchange(undo_, {});
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        cache_.remove(it->key);
        if (it->kind == Undo::Kind::Inserted) {
            const int at = keys_.heldKey(it->position) == it->key ? it->position : keys_.find(it->key);
            if (at < 0)
                continue;
            keys_.erase(at);
            if (!controlsDisabled())
                emit rowRemoved(at);
        } else {
            const int at = std::clamp(it->position, 0, keys_.size());
            keys_.insert(at, it->key);
            if (!controlsDisabled())
                emit rowInserted(at);
        }
    }
    const int back = keys_.find(keyBeforeWrites_);
    pos_ = back >= 0 ? back : (keys_.empty() ? -1 : std::clamp(pos_, 0, keys_.size() - 1));
    eof_ = bof_ = keys_.empty();
    notify(&Table::currentChanged);
}

Field& Table::addField(const QString& name, FieldType type, int size) {
    if (isOpen())
        throw DbError(QString("A tabela %1 está aberta: não é possível declarar campos").arg(tableName_));
    if (!isIdentifier(name) || fieldIndex_.contains(name.toLower()))
        throw DbError(QString("Nome de campo inválido ou repetido: %1").arg(name));
    const int index = int(fields_.size());
    fields_.push_back(std::make_unique<Field>(static_cast<FieldStore&>(*this), index, name, type, size));
    fieldIndex_.insert(name.toLower(), index);
    return *fields_.back();
}

Field& Table::addLookupField(const QString& name, int size, const QString& keyField, Table& lookupTable,
                             const QString& lookupKeyField, const QString& resultField) {
    field(keyField); // the key must be declared first
    Field& f = addField(name, FieldType::String, size);
    f.setLookup({keyField, &lookupTable, lookupKeyField, resultField});
    // The values looked up may have changed: whatever shows this table reads them again.
    const auto lookupsChanged = [this] {
        notify(&Table::reset);
    };
    connect(&lookupTable, &Table::reset, this, lookupsChanged);
    connect(&lookupTable, &Table::rowInserted, this, lookupsChanged);
    connect(&lookupTable, &Table::rowRemoved, this, lookupsChanged);
    connect(&lookupTable, &Table::rowUpdated, this, lookupsChanged);
    return f;
}

Field* Table::findField(const QString& name) const {
    const auto it = fieldIndex_.constFind(name.toLower());
    return it == fieldIndex_.cend() ? nullptr : fields_[size_t(*it)].get();
}

Field& Table::field(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw DbError(QString("Campo não encontrado: %1 (tabela %2)").arg(name, tableName_));
    return *f;
}

std::optional<ColumnInfo> Table::resolve(const QString& name) const {
    const Field* f = findField(name);
    if (!f || f->isLookup())
        return std::nullopt;
    return ColumnInfo{f->name().toLower(), f->type()};
}

// A word search on a column that the table's word index holds reads the rows the index names.
CompiledFilter Table::compile(const QString& filterText) const {
    const QStringList indexed = filterText.contains(QStringLiteral("textsearch"), Qt::CaseInsensitive)
                                    ? db_.sqlDialect().schema().wordIndexColumns(db_, tableName_)
                                    : QStringList();
    const WordIndexRef words{wordIndexName(tableName_), keyColumn_};
    return compileFilter(
        filterText,
        [&](const QString& n) {
            std::optional<ColumnInfo> info = resolve(n);
            if (info && indexed.contains(info->column))
                info->words = words;
            return info;
        },
        db_.sqlDialect().filters());
}

// ---- opening and reading keys ----

Table::Plan Table::makePlan(const QString& indexName, const QString& filterText, bool filtered) const {
    Plan plan;
    plan.indexName = indexName;
    const QString cacheKey = indexName.toLower();
    auto it = indexColumnsCache_.constFind(cacheKey);
    if (it == indexColumnsCache_.cend()) {
        const QStringList cols = indexName.isEmpty()
                                     ? QStringList{keyColumn_}
                                     : const_cast<Database&>(db_).indexColumns(tableName_, indexName);
        it = const_cast<Table*>(this)->indexColumnsCache_.insert(cacheKey, cols);
    }
    plan.orderColumns = *it;
    if (filtered && !filterText.trimmed().isEmpty())
        plan.where = compile(filterText);
    return plan;
}

namespace {

// The table as a read of the whole list names it (every key, the rows before a row): in the
// order's index, unless a word index names the rows the filter can take, which are then read and
// sorted. A page stays a walk of the order's index: its few rows come soonest that way.
QString readIn(const Database& db, bool narrowedByWordIndex, const QString& table, const QString& index) {
    return narrowedByWordIndex ? table : db.sqlDialect().inIndexOrder(table, index);
}

} // namespace

// The order the selected index keeps, so that the index serves it.
QString Table::orderBy(const Plan& plan) const {
    return " ORDER BY " + db_.sqlDialect().keyOrder(plan.orderColumns, keyColumn_).join(", ");
}

// The statement's own condition goes before the filter's, its values first in `params`: SQLite
// weighs two bounds of the same column alike and reads the range of the first it meets, and the
// filter's bounds (the dates from 1800 to 2099) take in the whole list where a page's or a count's
// own bound takes in what it needs.
QString Table::whereSql(const Plan& plan, QVariantList& params, const QString& extra,
                        const QVariantList& extraParams) const {
    QStringList conds;
    if (!extra.isEmpty()) {
        conds << extra;
        params += extraParams;
    }
    if (!plan.where.sql.isEmpty()) {
        conds << "(" + plan.where.sql + ")";
        params += plan.where.params;
    }
    return conds.isEmpty() ? QString() : " WHERE " + conds.join(" AND ");
}

void Table::open() {
    if (isOpen())
        return;
    const QStringList columns = db_.tableColumns(tableName_);
    if (columns.isEmpty())
        throw DbError(QString("A tabela \"%1\" não existe no banco de dados").arg(tableName_));
    const QStringList key = db_.indexColumns(tableName_, QString());
    if (key.size() != 1)
        throw DbError(QString("A tabela \"%1\" não tem uma chave de registro simples").arg(tableName_));
    keyColumn_ = key.first();
    storedColumns_.clear();
    for (const auto& f : fields_) {
        if (f->isLookup())
            continue;
        if (!columns.contains(f->name().toLower()))
            throw DbError(QString("O campo \"%1\" não existe na tabela \"%2\"").arg(f->name(), tableName_));
        storedColumns_ << f->name().toLower();
    }
    indexColumnsCache_.clear();
    lookupFields_.assign(fields_.size(), LookupFields{});
    for (const auto& f : fields_) {
        if (!f->isLookup())
            continue;
        const Field::Lookup& lk = f->lookup();
        LookupFields& l = lookupFields_[size_t(f->index())];
        l.key = field(lk.keyField).index();
        l.theirKey = lk.table->findField(lk.tableKeyField);
        l.result = lk.table->findField(lk.resultField);
        l.withRow = readsWithRow(*f);
    }
    const Plan plan = makePlan(indexName_, filterText_, filtered_);
    source_ = db_.sqlDialect().rowSource(db_, tableName_, keyColumn_, storedColumns_ + lookupColumns());
    state_ = State::Browse;
    try {
        readKeys(plan, 0, true);
    } catch (...) {
        state_ = State::Inactive;
        source_.reset();
        throw;
    }
    emit stateChanged();
}

bool Table::readsWithRow(const Field& f) const {
    if (!f.isLookup())
        return false;
    const Field::Lookup& lk = f.lookup();
    if (&lk.table->database() != &db_ || lk.table->tableName().compare(tableName_, Qt::CaseInsensitive) == 0)
        return false;
    const Field* theirKey = lk.table->findField(lk.tableKeyField);
    const Field* result = lk.table->findField(lk.resultField);
    if (!theirKey || !result || theirKey->isLookup() || result->isLookup())
        return false;
    const FieldType ours = field(lk.keyField).type();
    const auto integral = [](FieldType t) {
        return t == FieldType::Integer || t == FieldType::AutoInc;
    };
    return ours == theirKey->type() || (integral(ours) && integral(theirKey->type()));
}

// The values of the lookup fields that read with the row: the first match in the looked-up table's
// key order, as lookupValue() reads it, so that a jump reads its row and what it shows of another
// table in one statement.
QStringList Table::lookupColumns() const {
    QStringList columns;
    for (const auto& f : fields_) {
        if (!readsWithRow(*f))
            continue;
        const Field::Lookup& lk = f->lookup();
        const QString table = lk.table->tableName().toLower();
        const QString theirKey = db_.indexColumns(table, QString()).value(0);
        columns << QString("(SELECT tv_looked.%1 FROM %2 tv_looked WHERE tv_looked.%3 = %4.%5%6 LIMIT 1)")
                       .arg(lk.resultField.toLower(), table, lk.tableKeyField.toLower(), tableName_,
                            lk.keyField.toLower(),
                            theirKey.isEmpty() ? QString() : " ORDER BY tv_looked." + theirKey);
    }
    return columns;
}

void Table::close() {
    if (!isOpen())
        return;
    buffer_.clear();
    original_.clear();
    keys_.reset(0);
    wroteSinceRead_ = false;
    cache_.clear();
    lookupCache_.clear();
    source_.reset();
    pos_ = -1;
    eof_ = bof_ = true;
    sumCents_ = 0;
    state_ = State::Inactive;
    emit closed();
    emit stateChanged();
    notify(&Table::reset);
}

void Table::readKeys(const Plan& plan, qint64 keepKey, bool goFirst) {
    const auto [count, cents] = countAndTotal(plan);

    // Only now that the count succeeded does the cursor change; a failure placing the record it
    // stays on puts the list back as it was.
    const int oldPos = pos_;
    const Plan oldPlan = plan_;
    const KeyPages oldKeys = keys_;
    plan_ = plan;
    keys_.reset(count);
    int pos = -1;
    try {
        if (!keys_.empty()) {
            pos = goFirst ? 0 : placeOfKey(keepKey);
            if (pos < 0)
                pos = std::clamp(oldPos, 0, keys_.size() - 1);
        }
    } catch (...) {
        plan_ = oldPlan;
        keys_ = oldKeys;
        throw;
    }
    cache_.clear();
    lookupCache_.clear();
    wroteSinceRead_ = false;
    sumCents_ = cents;
    pos_ = pos;
    eof_ = bof_ = keys_.empty();
    if (db_.inTransaction()) { // rows of this transaction may be among the keys now
        undo_.clear();
        rereadOnRollback_ = true;
        db_.enlist(this);
    }
    notify(&Table::reset);
    notify(&Table::currentChanged);
}

// The number of rows the plan shows and the total of the sum field in cents, from one aggregate.
// Each amount is rounded to the cent as it is shown: the engine rounds what it can the way
// centavosabnt() rounds, and the amounts it leaves out are read and rounded here.
std::pair<int, qint64> Table::countAndTotal(const Plan& plan) {
    const Field* sumField = sumField_.isEmpty() ? nullptr : &field(sumField_);
    QString select = "SELECT count(*)";
    SqlDialect::CentsTotal total;
    if (sumField) {
        total = db_.sqlDialect().centsTotal(sumField->name().toLower());
        select += ", " + total.terms;
    }
    QVariantList params;
    const QString where = whereSql(plan, params);
    const QVariantList totals = source_->select(select + " FROM " + tableName_ + where, params).value(0);
    const int count = int(totals.value(0).toLongLong());
    qint64 cents = 0;
    if (sumField) {
        cents = qint64(totals.value(1).toDouble());
        if (totals.value(2).toLongLong() > 0) {
            const QString v = sumField->name().toLower();
            QVariantList otherParams;
            const QString notWhole = whereSql(plan, otherParams, total.leftOut);
            const auto others =
                source_->select("SELECT " + v + " FROM " + tableName_ + notWhole, otherParams);
            for (const QVariantList& row : others)
                cents += centavosabnt(row.first().toDouble());
        }
    }
    return {count, cents};
}

// ---- the list's pages ----

// The ordering columns a page reads besides the key, in order.
QStringList Table::orderedColumns() const {
    QStringList columns;
    for (const QString& c : plan_.orderColumns)
        if (c != keyColumn_)
            columns << c;
    return columns;
}

// The rows after a row in the list's order (nulls first, then the key), as a condition the index
// can start from: the leading column's range, then the ties column by column (from `from` on).
QString Table::rowsAfter(const KeyedRow& row, QVariantList& params, int from) const {
    const QStringList columns = orderedColumns();
    QString sql;
    QString close;
    if (from == 0 && !columns.isEmpty() && !row.order.value(0).isNull()) {
        sql = columns.first() + " >= ? AND ";
        params << row.order.value(0);
    }
    for (int i = from; i < columns.size(); ++i) {
        const QString& c = columns[i];
        const QVariant v = row.order.value(i);
        if (v.isNull()) {
            sql += "(" + c + " IS NOT NULL OR (" + c + " IS NULL AND ";
        } else {
            sql += "(" + c + " > ? OR (" + c + " = ? AND ";
            params << v << v;
        }
        close += "))";
    }
    params << row.key;
    return "(" + sql + keyColumn_ + " > ?" + close + ")";
}

// The rows before a row in the list's order, the ties of its columns from `from` on.
QString Table::rowsBefore(const KeyedRow& row, QVariantList& params, int from) const {
    const QStringList columns = orderedColumns();
    QString sql;
    QString close;
    for (int i = from; i < columns.size(); ++i) {
        const QString& c = columns[i];
        const QVariant v = row.order.value(i);
        if (v.isNull()) {
            sql += "(" + c + " IS NULL AND ";
            close += ")";
        } else {
            sql += "(" + c + " IS NULL OR " + c + " < ? OR (" + c + " = ? AND ";
            params << v << v;
            close += "))";
        }
    }
    params << row.key;
    return "(" + sql + keyColumn_ + " < ?" + close + ")";
}

// One page of the list: its rows that meet the conditions, in order (backwards when descending).
QString Table::pageSql(const QString& conditions, const QVariantList& conditionParams, bool descending,
                       QVariantList& params) const {
    const QStringList columns = orderedColumns();
    const QString index =
        plan_.indexName.isEmpty() ? QString() : (tableName_ + "_" + plan_.indexName).toLower();
    const QStringList order = descending ? db_.sqlDialect().keyOrderDescending(plan_.orderColumns, keyColumn_)
                                         : db_.sqlDialect().keyOrder(plan_.orderColumns, keyColumn_);
    return "SELECT " + (QStringList{keyColumn_} + columns).join(", ") + " FROM " +
           db_.sqlDialect().inIndexOrder(tableName_, index) +
           whereSql(plan_, params, conditions, conditionParams) + " ORDER BY " + order.join(", ") +
           " LIMIT ?";
}

std::vector<KeyedRow> Table::pageRows(const QString& sql, const QVariantList& params) {
    std::vector<KeyedRow> rows;
    for (QVariantList& values : source_->select(sql, params)) {
        KeyedRow row;
        row.key = values.takeFirst().toLongLong();
        row.order = std::move(values);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<KeyedRow> Table::pageOf(const QString& conditions, const QVariantList& conditionParams,
                                    bool descending, int limit, int offset) {
    QVariantList params;
    QString sql = pageSql(conditions, conditionParams, descending, params);
    params << limit;
    if (offset > 0) {
        sql += " OFFSET ?";
        params << offset;
    }
    return pageRows(sql, params);
}

// A page made of ranges of the index one after another, in one statement: each range read in
// order from where it starts, the next one read only while the page is not full.
std::vector<KeyedRow> Table::pageOfRanges(const QList<std::pair<QString, QVariantList>>& ranges,
                                          bool descending, int limit) {
    QVariantList params;
    QStringList parts;
    for (const auto& [conditions, values] : ranges) {
        parts << QString("SELECT * FROM (%1) AS tv_range%2")
                     .arg(pageSql(conditions, values, descending, params))
                     .arg(parts.size());
        params << limit;
    }
    params << limit;
    return pageRows(parts.join(" UNION ALL ") + " LIMIT ?", params);
}

// Read on from a row with a value, its ties come first and then the values after it, each read
// from where it starts in the index (one comparison of the row's values where the engine seeks by
// it), instead of from the first row that shares its value.
std::vector<KeyedRow> Table::after(const KeyedRow* from, int limit, int skip) {
    QVariantList params;
    const QStringList columns = orderedColumns();
    if (!from || skip > 0 || columns.size() != 1 || from->order.value(0).isNull()) {
        const QString conditions = from ? rowsAfter(*from, params) : QString();
        return pageOf(conditions, params, false, limit, skip);
    }
    const QString& c = columns.first();
    const QVariant v = from->order.value(0);
    if (db_.sqlDialect().seeksRowValues())
        return pageOf("(" + c + ", " + keyColumn_ + ") > (?, ?)", {v, from->key}, false, limit);
    return pageOfRanges({{c + " = ? AND " + keyColumn_ + " > ?", {v, from->key}}, {c + " > ?", {v}}}, false,
                        limit);
}

// Read back from a row with a value, its ties and the values below it are ranges of the index read
// as a read on is, and the nulls, which come first, a range of their own.
std::vector<KeyedRow> Table::before(const KeyedRow* from, int limit) {
    QVariantList params;
    const QStringList columns = orderedColumns();
    if (!from || columns.isEmpty() || from->order.value(0).isNull()) {
        const QString conditions = from ? rowsBefore(*from, params) : QString();
        return pageOf(conditions, params, true, limit);
    }
    const QString& c = columns.first();
    const QVariant v = from->order.value(0);
    if (columns.size() == 1 && !db_.sqlDialect().seeksRowValues())
        return pageOfRanges({{c + " = ? AND " + keyColumn_ + " < ?", {v, from->key}},
                             {c + " < ?", {v}},
                             {c + " IS NULL", {}}},
                            true, limit);
    std::vector<KeyedRow> rows;
    if (columns.size() == 1) {
        rows = pageOf("(" + c + ", " + keyColumn_ + ") < (?, ?)", {v, from->key}, true, limit);
    } else {
        params << v;
        rows = pageOf(c + " <= ? AND " + rowsBefore(*from, params), params, true, limit);
    }
    if (int(rows.size()) < limit)
        for (KeyedRow& row : pageOf(c + " IS NULL", {}, true, limit - int(rows.size())))
            rows.push_back(std::move(row));
    return rows;
}

// One read of the list's order that keeps every `every`-th row.
std::vector<qint64> Table::everyKey() {
    const QString index =
        plan_.indexName.isEmpty() ? QString() : (tableName_ + "_" + plan_.indexName).toLower();
    QVariantList params;
    const QString where = whereSql(plan_, params);
    return source_->keys("SELECT " + keyColumn_ + " FROM " +
                             readIn(db_, plan_.where.narrowedByWordIndex, tableName_, index) + where +
                             orderBy(plan_),
                         params, {});
}

qint64 Table::keyAt(int position) const {
    if (const auto held = keys_.heldKey(position))
        return *held;
    return keys_.key(position, *const_cast<Table*>(this));
}

// A row's ordering columns when it is in the list (it meets the filter).
std::optional<KeyedRow> Table::orderedRow(qint64 key) {
    const QStringList columns = orderedColumns();
    QVariantList params;
    const QString where = whereSql(plan_, params, keyColumn_ + " = ?", {key});
    const auto rows = source_->select("SELECT " + (columns.isEmpty() ? keyColumn_ : columns.join(", ")) +
                                          " FROM " + tableName_ + where,
                                      params);
    if (rows.isEmpty())
        return std::nullopt;
    return KeyedRow{key, columns.isEmpty() ? QVariantList() : rows.first()};
}

// How many rows of the list come before a row, or after it: the index entries on that side of its
// place, counted as the ranges of the index that hold them (the nulls, the values below or above
// the row's, and its ties). With a bound, each range stops counting there, and a result of `bound`
// or more says only that at least that many rows are on that side.
QString Table::rowsBesideRow(const KeyedRow& row, Side side, int bound, QVariantList& params) const {
    const QString index =
        plan_.indexName.isEmpty() ? QString() : (tableName_ + "_" + plan_.indexName).toLower();
    const QString table = readIn(db_, plan_.where.narrowedByWordIndex, tableName_, index);
    const QStringList columns = orderedColumns();
    QStringList counts;
    const auto count = [&](const QString& condition, const QVariantList& values) {
        const QString where = whereSql(plan_, params, condition, values);
        if (bound <= 0) {
            counts << "(SELECT count(*) FROM " + table + where + ")";
            return;
        }
        counts << "(SELECT count(*) FROM (SELECT 1 FROM " + table + where + " LIMIT ?) AS tv_bounded)";
        params << bound;
    };
    const bool before = side == Side::Before;
    if (columns.isEmpty()) {
        QVariantList values;
        const QString beside = before ? rowsBefore(row, values) : rowsAfter(row, values);
        count(beside, values);
    } else if (row.order.value(0).isNull()) {
        const QString& c = columns.first();
        QVariantList ties;
        const QString tied =
            c + " IS NULL AND " + (before ? rowsBefore(row, ties, 1) : rowsAfter(row, ties, 1));
        count(tied, ties);
        if (!before)
            count(c + " IS NOT NULL", {});
    } else {
        const QString& c = columns.first();
        const QVariant v = row.order.value(0);
        if (before) {
            count(c + " IS NULL", {});
            count(c + " < ?", {v});
        } else {
            count(c + " > ?", {v});
        }
        QVariantList ties{v};
        const QString tied = c + " = ? AND " + (before ? rowsBefore(row, ties, 1) : rowsAfter(row, ties, 1));
        count(tied, ties);
    }
    return counts.join(" + ");
}

int Table::rowsBeforeRow(const KeyedRow& row) {
    QVariantList params;
    const QString before = rowsBesideRow(row, Side::Before, 0, params);
    return int(source_->select("SELECT " + before, params).value(0).value(0).toLongLong());
}

// The place of a row among `others` rows of the list, counted from the nearer end: the rows after
// it and the rows before it are counted side by side, each count stopping at a bound that grows
// until one stops short of it. A row near either end costs the rows between it and that end, not
// the whole list (a new cheque falls near the end of the list by its dates).
int Table::countedPlace(const KeyedRow& row, int others) {
    constexpr int kFirstBound = 1024;
    for (int bound = kFirstBound; 2 * bound < others; bound *= 4) {
        QVariantList params;
        const QString after = rowsBesideRow(row, Side::After, bound, params);
        const QString before = rowsBesideRow(row, Side::Before, bound, params);
        const QVariantList counted = source_->select("SELECT " + after + ", " + before, params).value(0);
        if (const int rowsAfter = int(counted.value(0).toLongLong()); rowsAfter < bound)
            return std::max(0, others - rowsAfter);
        if (const int rowsBefore = int(counted.value(1).toLongLong()); rowsBefore < bound)
            return rowsBefore;
    }
    return rowsBeforeRow(row);
}

// The place of a row just written, among the rows the list held before it: the rows read back from
// it, a few hundred at most, as far as the nearest row whose place the list knows (a page held,
// every key once read), or all of them near the list's start. Where none is known, as at the first write
// after the list was read, its place is counted from the nearer end, once: the rows read back are held, and
// they place the writes that follow near it. A short list is counted.
int Table::placeOfWrittenRow(const KeyedRow& row) {
    constexpr int kNear = 512;
    // After the first write since the list was read, the next ones fall beside the rows it held
    // (the saves of a counter, one after another): those find their place among the few rows just
    // before them, and the few hundred are read only when these do not tell it.
    constexpr int kBeside = 16;
    if (keys_.size() <= 2 * kNear)
        return rowsBeforeRow(row);
    std::vector<KeyedRow> rows;
    std::optional<int> at;
    if (std::exchange(wroteSinceRead_, true)) {
        rows = before(&row, kBeside);
        if (int(rows.size()) < kBeside)
            at = int(rows.size());
        else
            at = keys_.placeAfter(rows);
    }
    if (!at) {
        rows = before(&row, kNear);
        if (int(rows.size()) < kNear)
            at = int(rows.size());
        else
            at = keys_.placeAfter(rows);
    }
    if (!at) // counted once; the rows held now place the saves that follow near it
        at = countedPlace(row, keys_.size());
    keys_.holdBefore(*at, rows);
    return *at;
}

// The position of a record in the list, counted when its page is not held; -1 when the list does
// not show it.
int Table::placeOfKey(qint64 key) {
    const int held = keys_.find(key);
    if (held >= 0 || key <= 0)
        return held;
    const std::optional<KeyedRow> row = orderedRow(key);
    if (!row)
        return -1;
    const int at = std::min(rowsBeforeRow(*row), keys_.size() - 1);
    keys_.hold(at, *row);
    return keys_.heldKey(at) == key ? at : -1;
}

void Table::requireOpen() const {
    if (!isOpen())
        throw DbError(QString("A tabela \"%1\" não está aberta").arg(tableName_));
}

void Table::requireBrowse(const char* what) const {
    requireOpen();
    if (state_ != State::Browse)
        throw DbError(QString("A tabela \"%1\" está em edição: não é possível %2").arg(tableName_, what));
}

void Table::setIndexName(const QString& name) {
    if (!isOpen()) {
        indexName_ = name;
        return;
    }
    requireBrowse("trocar o índice");
    const Plan plan = makePlan(name, filterText_, filtered_);
    readKeys(plan, currentKey(), false);
    indexName_ = name;
}

void Table::setFilter(const QString& text) {
    if (isOpen() && filtered_) {
        requireBrowse("filtrar");
        const Plan plan = makePlan(indexName_, text, true);
        readKeys(plan, 0, true);
    }
    filterText_ = text;
}

void Table::setFiltered(bool on) {
    if (isOpen() && on != filtered_) {
        requireBrowse("filtrar");
        const Plan plan = makePlan(indexName_, filterText_, on);
        readKeys(plan, 0, true);
    }
    filtered_ = on;
}

void Table::setView(const QString& indexName, const QString& filterText, bool filtered) {
    if (isOpen()) {
        requireBrowse("filtrar");
        const Plan plan = makePlan(indexName, filterText, filtered);
        readKeys(plan, 0, true);
    }
    indexName_ = indexName;
    filterText_ = filterText;
    filtered_ = filtered;
}

void Table::refresh() {
    requireBrowse("atualizar");
    readKeys(plan_, currentKey(), false);
}

void Table::rereadCurrent() {
    requireBrowse("ler de novo");
    if (pos_ < 0)
        return;
    cache_.remove(currentKey());
    fetch({currentKey()});
    if (!cachedRow(currentKey()))
        throw DbError(QString("O registro de \"%1\" não está mais no banco de dados").arg(tableName_),
                      DbFault::Vanished);
    if (!controlsDisabled())
        emit rowUpdated(pos_);
}

void Table::setSumField(const QString& name) {
    if (!name.isEmpty()) {
        const Field& f = field(name);
        if (f.isLookup() || !isNumericType(f.type()))
            throw DbError(QString("O campo %1 não pode ser somado").arg(name));
    }
    sumField_ = name;
}

// ---- navigation ----

void Table::first() {
    requireBrowse("mover");
    pos_ = keys_.empty() ? -1 : 0;
    eof_ = bof_ = keys_.empty();
    notify(&Table::currentChanged);
}

void Table::last() {
    requireBrowse("mover");
    pos_ = keys_.size() - 1;
    eof_ = bof_ = keys_.empty();
    notify(&Table::currentChanged);
}

void Table::next() {
    requireBrowse("mover");
    bof_ = false;
    if (pos_ + 1 < keys_.size()) {
        ++pos_;
        eof_ = false;
        notify(&Table::currentChanged);
    } else {
        eof_ = true;
    }
}

void Table::prior() {
    requireBrowse("mover");
    eof_ = false;
    if (pos_ > 0) {
        --pos_;
        bof_ = false;
        notify(&Table::currentChanged);
    } else {
        bof_ = true;
    }
}

void Table::setRecNo(int recNo) {
    requireBrowse("mover");
    if (keys_.empty())
        return;
    pos_ = std::clamp(recNo, 1, keys_.size()) - 1;
    eof_ = bof_ = false;
    notify(&Table::currentChanged);
}

qint64 Table::recordKeyAt(int row) const {
    return isOpen() && row >= 0 && row < keys_.size() ? keyAt(row) : 0;
}

bool Table::holdsRow(int row) const {
    if (!isOpen() || row < 0 || row >= keys_.size())
        return false;
    const std::optional<qint64> key = keys_.heldKey(row);
    return key && cachedRow(*key);
}

bool Table::gotoRecordKey(qint64 key) {
    requireBrowse("mover");
    const int at = placeOfKey(key);
    if (at < 0)
        return false;
    setRecNo(at + 1);
    return true;
}

// ---- searching ----

bool Table::findKey(const QVariantList& values) {
    requireBrowse("pesquisar");
    if (values.isEmpty() || values.size() > plan_.orderColumns.size())
        throw DbError(QString("Pesquisa com %1 valores no índice \"%2\" da tabela \"%3\"")
                          .arg(values.size())
                          .arg(plan_.indexName, tableName_));
    QStringList conds;
    QVariantList found;
    for (int i = 0; i < values.size(); ++i) {
        const QString& column = plan_.orderColumns[i];
        const Field* f = findField(column);
        const FieldType type = f ? f->type() : FieldType::Integer;
        const QVariant v = f ? f->convert(values[i]) : values[i];
        if (v.isNull()) {
            conds << column + " IS NULL";
        } else {
            conds << column + " = ?";
            found << db_.toStorage(v, type);
        }
    }
    QVariantList params;
    const QString where = whereSql(plan_, params, conds.join(" AND "), found);
    const auto rows = source_->select(
        "SELECT " + keyColumn_ + " FROM " + tableName_ + where + orderBy(plan_) + " LIMIT 16", params);
    for (const auto& row : rows) {
        const int p = placeOfKey(row.first().toLongLong());
        if (p >= 0) {
            pos_ = p;
            eof_ = bof_ = false;
            notify(&Table::currentChanged);
            return true;
        }
    }
    return false;
}

bool Table::locate(const QString& fieldName, const QVariant& value, bool partial) {
    requireBrowse("localizar");
    const Field& f = field(fieldName);
    if (f.isLookup())
        throw DbError(QString("O campo %1 não pode ser localizado").arg(fieldName));
    const QString column = f.name().toLower();
    const QVariant v = f.convert(value);
    QVariantList found;
    QString cond;
    if (v.isNull()) {
        cond = column + " IS NULL";
    } else if (partial && isTextType(f.type())) {
        // The range lets the index do the work; substr keeps the exact prefix rule.
        const QString text = v.toString();
        // Every text that begins with the prefix sorts between it and the prefix followed by the
        // highest code point, so the index reads only the matching range.
        cond = QString("%1 >= ? AND %1 < ? AND substr(%1, 1, ?) = ?").arg(column);
        found << text << text + QString::fromUcs4(U"\U0010FFFF", 1) << qint64(text.toUcs4().size()) << text;
    } else {
        cond = column + " = ?";
        found << db_.toStorage(v, f.type());
    }
    QVariantList params;
    const QString where = whereSql(plan_, params, cond, found);
    const auto rows = source_->select(
        "SELECT " + keyColumn_ + " FROM " + tableName_ + where + orderBy(plan_) + " LIMIT 16", params);
    for (const auto& row : rows) {
        const int p = placeOfKey(row.first().toLongLong());
        if (p >= 0) {
            pos_ = p;
            eof_ = bof_ = false;
            notify(&Table::currentChanged);
            return true;
        }
    }
    return false;
}

namespace {

QString lookupCacheKey(const QString& keyField, const QVariant& key, const QString& resultField) {
    return keyField.toLower() + '\x1f' + resultField.toLower() + '\x1f' + key.toString();
}

} // namespace

void Table::rememberLookup(const QString& keyField, const QVariant& key, const QString& resultField,
                           const QVariant& stored) {
    if (key.isNull() || db_.inTransaction())
        return;
    const Field* kf = findField(keyField);
    if (!kf)
        return; // lookupValue() finds nothing for it without reading
    rememberLookupOf(*kf, key, field(resultField), stored);
}

void Table::rememberLookupOf(const Field& keyField, const QVariant& key, const Field& resultField,
                             const QVariant& stored) {
    if (key.isNull() || db_.inTransaction())
        return;
    try {
        keyField.convert(key);
    } catch (const DbError&) {
        return; // lookupValue() finds nothing for it without reading
    }
    // What was remembered since this table's rows last changed stays, as lookupValue() keeps it.
    const QString cacheKey = lookupCacheKey(keyField.name(), key, resultField.name());
    if (!lookupCache_.contains(cacheKey))
        lookupCache_.insert(cacheKey, db_.fromStorage(stored, resultField.type()));
}

QVariant Table::lookupValue(const QString& keyField, const QVariant& key, const QString& resultField) {
    if (key.isNull() || !db_.isOpen())
        return QVariant();
    return lookupValueOf(field(keyField), field(resultField), key);
}

QVariant Table::lookupValueOf(const Field& kf, const Field& rf, const QVariant& key) {
    if (key.isNull() || !db_.isOpen())
        return QVariant();
    const QString cacheKey = lookupCacheKey(kf.name(), key, rf.name());
    const auto it = lookupCache_.constFind(cacheKey);
    if (it != lookupCache_.cend())
        return *it;
    QVariant converted;
    try {
        converted = kf.convert(key);
    } catch (const DbError&) {
        return QVariant(); // a key that cannot be of this field matches nothing
    }
    // The table's own rows, whatever this cursor shows: closed, filtered or elsewhere.
    if (keyColumn_.isEmpty())
        keyColumn_ = db_.indexColumns(tableName_, QString()).value(0);
    const QString order = keyColumn_.isEmpty() ? QString() : " ORDER BY " + keyColumn_;
    const auto rows = db_.select("SELECT " + rf.name().toLower() + " FROM " + tableName_ + " WHERE " +
                                     kf.name().toLower() + " = ?" + order + " LIMIT 1",
                                 {db_.toStorage(converted, kf.type())});
    const QVariant result = rows.isEmpty() ? QVariant() : db_.fromStorage(rows.first().first(), rf.type());
    // What a transaction reads may still be taken back: only committed rows are remembered.
    if (!db_.inTransaction())
        lookupCache_.insert(cacheKey, result);
    return result;
}

// ---- reading rows ----

const Table::Row* Table::cachedRow(qint64 key) const {
    const auto it = cache_.constFind(key);
    return it == cache_.cend() ? nullptr : &*it;
}

void Table::fetch(const std::vector<qint64>& keys) {
    if (cache_.size() + int(keys.size()) > kCacheLimit)
        cache_.clear();
    source_->rows(keys, [this](qint64 key, QVariantList&& raw) {
        Row row;
        row.values.reserve(qsizetype(fields_.size()));
        int c = 0;
        for (const auto& f : fields_) {
            row.values.append(f->isLookup() ? QVariant() : db_.fromStorage(raw[c++], f->type()));
        }
        for (const auto& f : fields_) {
            const LookupFields& l = lookupFields_[size_t(f->index())];
            if (l.withRow)
                f->lookup().table->rememberLookupOf(*l.theirKey, row.values[l.key], *l.result, raw[c++]);
        }
        raw.resize(storedColumns_.size());
        row.order = std::move(raw);
        cache_.insert(key, std::move(row));
    });
    for (qint64 key : keys) // rows deleted meanwhile by another workstation read as empty
        if (!cache_.contains(key))
            cache_.insert(key, Row{QVariantList(int(fields_.size())), QVariantList(storedColumns_.size())});
}

const Table::Row& Table::rowFor(qint64 key, int position) {
    const int previous = lastRead_;
    lastRead_ = position;
    if (const Row* row = cachedRow(key))
        return *row;
    lastRead_ = previous;
    const int n = keys_.size();
    // Read ahead only while walking: a jump reads just the row it lands on.
    const bool forward = position > 0 && lastRead_ == position - 1;
    const bool backward = !forward && position + 1 < n && lastRead_ == position + 1;
    lastRead_ = position;
    if (forward) // walking: read ahead in the direction of travel
        readRows(position, kReadAhead);
    else if (backward)
        readRows(position - kReadAhead + 1, kReadAhead);
    else
        fetch({key});
    if (!cachedRow(key)) // the cache started again in the middle of a read
        fetch({key});
    return *cachedRow(key);
}

void Table::readRows(int first, int count) {
    requireOpen();
    const int from = std::max(0, first);
    const int to = std::min(keys_.size(), first + count);
    std::vector<qint64> wanted;
    for (int i = from; i < to; ++i)
        if (const qint64 key = keyAt(i); !cachedRow(key))
            wanted.push_back(key);
    if (!wanted.empty())
        fetch(wanted);
}

QVariant Table::valueAt(int row, int fieldIndex) {
    requireOpen();
    if (row < 0 || row >= keys_.size() || fieldIndex < 0 || fieldIndex >= int(fields_.size()))
        return QVariant();
    const Field& f = *fields_[size_t(fieldIndex)];
    const bool editing = (state_ == State::Edit && row == pos_);
    if (f.isLookup()) {
        const Field::Lookup& lk = f.lookup();
        const LookupFields& l = lookupFields_[size_t(fieldIndex)];
        const QVariant key = editing ? buffer_[l.key] : rowFor(keyAt(row), row).values[l.key];
        const QString name =
            (l.theirKey && l.result ? lk.table->lookupValueOf(*l.theirKey, *l.result, key)
                                    : lk.table->lookupValue(lk.tableKeyField, key, lk.resultField))
                .toString();
        return name.isNull() ? QVariant() : QVariant(f.size() > 0 ? name.left(f.size()) : name);
    }
    return editing ? buffer_[fieldIndex] : rowFor(keyAt(row), row).values[fieldIndex];
}

QString Table::textAt(int row, int fieldIndex) {
    return fields_[size_t(fieldIndex)]->textOf(valueAt(row, fieldIndex));
}

QVariant Table::currentValue(int fieldIndex) {
    if (state_ == State::Insert) {
        const Field& f = *fields_[size_t(fieldIndex)];
        if (!f.isLookup())
            return buffer_[fieldIndex];
        const Field::Lookup& lk = f.lookup();
        return lk.table->lookupValue(lk.tableKeyField, buffer_[field(lk.keyField).index()], lk.resultField);
    }
    if (!isOpen() || pos_ < 0)
        return QVariant();
    return valueAt(pos_, fieldIndex);
}

// ---- changes ----

void Table::setState(State s) {
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged();
}

void Table::setBufferValue(int fieldIndex, const QVariant& value) {
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QString("A tabela \"%1\" não está em modo de edição").arg(tableName_));
    buffer_[fieldIndex] = value;
    if (!controlsDisabled())
        emit fieldChanged(fields_[size_t(fieldIndex)].get());
}

Table::RecordImage Table::currentImage() {
    requireOpen();
    if (pos_ < 0)
        throw DbError(QString("A tabela \"%1\" não tem registro corrente").arg(tableName_));
    const Row& row = rowFor(currentKey(), pos_);
    return {currentKey(), row.values, row.order};
}

void Table::edit() {
    requireBrowse("editar");
    if (pos_ < 0)
        throw DbError(QString("A tabela \"%1\" não tem registro para editar").arg(tableName_));
    edit(currentImage());
}

void Table::edit(const RecordImage& image) {
    requireBrowse("editar");
    if (pos_ < 0 || image.key != currentKey() || image.values.size() != int(fields_.size()))
        throw DbError(QString("A tabela \"%1\" não está no registro a editar").arg(tableName_));
    buffer_ = image.values;
    original_ = image.values;
    originalStored_ = image.stored;
    setState(State::Edit);
}

void Table::append() {
    requireBrowse("incluir");
    buffer_ = QVariantList(int(fields_.size()));
    original_.clear();
    setState(State::Insert);
}

void Table::cancel() {
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    buffer_.clear();
    original_.clear();
    originalStored_.clear();
    setState(State::Browse);
    notify(&Table::currentChanged);
}

void Table::noteFirstWrite() {
    if (db_.inTransaction() && undo_.empty() && !rereadOnRollback_)
        keyBeforeWrites_ = currentKey();
}

void Table::post() {
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QString("A tabela \"%1\" não está em modo de edição").arg(tableName_));
    noteFirstWrite();
    QStringList columns;
    QVariantList params;
    for (const auto& f : fields_) {
        if (f->isLookup())
            continue;
        const QVariant& v = buffer_[f->index()];
        if (state_ == State::Edit) {
            const QVariant& o = original_[f->index()];
            if (v.isNull() == o.isNull() && (v.isNull() || v == o))
                continue;
        } else if (v.isNull()) {
            continue; // the database draws automatic values and defaults
        }
        columns << f->name().toLower();
        params << db_.toStorage(v, f->type());
    }

    if (state_ == State::Edit) {
        const qint64 key = currentKey();
        if (!columns.isEmpty()) {
            QStringList sets;
            for (const QString& c : columns)
                sets << c + " = ?";
            params << key;
            const int changed = db_.exec("UPDATE " + tableName_ + " SET " + sets.join(", ") + " WHERE " +
                                             keyColumn_ + " = ?" + unchangedSince(params),
                                         params);
            if (changed == 0) {
                cache_.remove(key); // what the cursor holds of it is stale
                const bool exists = !source_
                                         ->select("SELECT " + keyColumn_ + " FROM " + tableName_ + " WHERE " +
                                                      keyColumn_ + " = ?",
                                                  {key})
                                         .isEmpty();
                if (exists)
                    throw DbError(
                        QString("O registro da tabela \"%1\" foi alterado por outro usuário depois de lido")
                            .arg(tableName_),
                        DbFault::Changed);
                throw DbError(
                    QString("O registro não existe mais na tabela \"%1\": foi excluído por outro usuário")
                        .arg(tableName_),
                    DbFault::Vanished);
            }
        }
        buffer_.clear();
        original_.clear();
        originalStored_.clear();
        setState(State::Browse);
        cache_.remove(key);
        lookupCache_.clear();
        placeAfterWrite(key, pos_);
        return;
    }

    QString insert = "INSERT INTO " + tableName_;
    if (columns.isEmpty()) {
        insert += " DEFAULT VALUES";
    } else {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        insert += " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    }
    // The new row's ordering columns, and whether the list shows it, come back with its key: the
    // insert places it without a read of its own. Not where the filter reads a word index, which
    // the row's triggers write after what RETURNING sees.
    const bool placedByInsert = !plan_.where.readsWordIndex;
    const QStringList ordering = orderedColumns();
    QString returning = keyColumn_;
    if (placedByInsert) {
        for (const QString& c : ordering)
            returning += ", " + c;
        if (!plan_.where.sql.isEmpty()) {
            returning += ", CASE WHEN (" + plan_.where.sql + ") THEN 1 ELSE 0 END";
            params += plan_.where.params;
        }
    }
    auto rows = source_->select(insert + " RETURNING " + returning, params);
    if (rows.isEmpty())
        throw DbError(QString("A inclusão na tabela \"%1\" não devolveu o registro").arg(tableName_));
    QVariantList& inserted = rows.first();
    const qint64 key = inserted.takeFirst().toLongLong();
    std::optional<WrittenRow> written;
    if (placedByInsert) {
        const bool shown = plan_.where.sql.isEmpty() || inserted.takeLast().toLongLong() == 1;
        written = shown ? WrittenRow(KeyedRow{key, std::move(inserted)}) : WrittenRow(std::nullopt);
    }
    buffer_.clear();
    setState(State::Browse);
    lookupCache_.clear();
    placeAfterWrite(key, -1, written);
}

// The condition that the record still holds every stored value the writer read (pictures aside:
// nothing edits them, and comparing them would cost a read of every byte).
QString Table::unchangedSince(QVariantList& params) const {
    QString sql;
    for (int i = 0; i < storedColumns_.size() && i < originalStored_.size(); ++i) {
        const QString& column = storedColumns_[i];
        if (column == keyColumn_)
            continue;
        const Field* f = findField(column);
        if (f && f->type() == FieldType::Blob)
            continue;
        const QVariant& read = originalStored_[i];
        if (read.isNull()) {
            sql += " AND " + column + " IS NULL";
        } else {
            sql += " AND " + column + " = ?";
            params << read;
        }
    }
    return sql;
}

void Table::placeAfterWrite(qint64 key, int oldPosition, const std::optional<WrittenRow>& written) {
    if (oldPosition >= 0) {
        keys_.erase(oldPosition);
        remember(Undo::Kind::Removed, oldPosition, key);
        if (!controlsDisabled())
            emit rowRemoved(oldPosition);
    }
    if (const WrittenRow row = written ? *written : orderedRow(key)) {
        const int at = std::min(placeOfWrittenRow(*row), keys_.size());
        keys_.insert(at, key, &*row);
        remember(Undo::Kind::Inserted, at, key);
        pos_ = at;
        if (!controlsDisabled())
            emit rowInserted(at);
    } else if (!keys_.empty()) {
        pos_ = std::clamp(oldPosition, 0, keys_.size() - 1);
    } else {
        pos_ = -1;
    }
    eof_ = bof_ = keys_.empty();
    notify(&Table::currentChanged);
}

void Table::remove() {
    requireBrowse("excluir");
    if (pos_ < 0)
        throw DbError(QString("A tabela \"%1\" não tem registro para excluir").arg(tableName_));
    const qint64 key = currentKey();
    noteFirstWrite();
    if (db_.exec("DELETE FROM " + tableName_ + " WHERE " + keyColumn_ + " = ?", {key}) == 0)
        throw DbError(QString("O registro não existe mais na tabela \"%1\": foi excluído por outro usuário")
                          .arg(tableName_),
                      DbFault::Vanished);
    const int at = pos_;
    keys_.erase(at);
    remember(Undo::Kind::Removed, at, key);
    cache_.remove(key);
    lookupCache_.clear();
    pos_ = keys_.empty() ? -1 : std::min(at, keys_.size() - 1);
    eof_ = bof_ = keys_.empty();
    if (!controlsDisabled())
        emit rowRemoved(at);
    notify(&Table::currentChanged);
}

qint64 Table::lastAutoIncValue() {
    requireOpen();
    const auto it = std::find_if(fields_.begin(), fields_.end(),
                                 [](const auto& f) { return f->type() == FieldType::AutoInc; });
    if (it == fields_.end())
        throw DbError(QString("A tabela \"%1\" não tem campo de numeração automática").arg(tableName_));
    return db_.sqlDialect().lastDrawnKey(db_, tableName_.toLower(), (*it)->name().toLower());
}

// ---- notifications ----

void Table::notify(void (Table::*signal)()) {
    if (controlsDisabled()) {
        pendingReset_ = true;
        return;
    }
    emit(this->*signal)();
}

void Table::disableControls() {
    ++disabled_;
}

void Table::enableControls() {
    if (disabled_ == 0)
        return;
    if (--disabled_ == 0 && pendingReset_) {
        pendingReset_ = false;
        emit reset();
        emit currentChanged();
    }
}

} // namespace tv
