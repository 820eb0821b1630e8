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

bool isIdentifier(const QString& name) {
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re.match(name).hasMatch();
}

// Orders stored values the way both databases order them: nulls first, numbers by value, texts
// by their UTF-8 bytes (SQLite's BINARY and PostgreSQL's "C" collation).
int compareStored(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const auto numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    if (numeric(a) && numeric(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const QByteArray x = a.typeId() == QMetaType::QByteArray ? a.toByteArray() : a.toString().toUtf8();
    const QByteArray y = b.typeId() == QMetaType::QByteArray ? b.toByteArray() : b.toString().toUtf8();
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

Table::Table(Database& db, QString tableName, QObject* parent)
    : QObject(parent), db_(db), tableName_(std::move(tableName)) {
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
            const int at = it->position < int(keys_.size()) && keys_[size_t(it->position)] == it->key
                               ? it->position
                               : positionOf(it->key);
            if (at < 0)
                continue;
            keys_.erase(keys_.begin() + at);
            if (!controlsDisabled())
                emit rowRemoved(at);
        } else {
            const int at = std::clamp(it->position, 0, int(keys_.size()));
            keys_.insert(keys_.begin() + at, it->key);
            if (!controlsDisabled())
                emit rowInserted(at);
        }
    }
    const int back = positionOf(keyBeforeWrites_);
    pos_ = back >= 0 ? back : (keys_.empty() ? -1 : std::clamp(pos_, 0, int(keys_.size()) - 1));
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

CompiledFilter Table::compile(const QString& filterText) const {
    return compileFilter(
        filterText, [this](const QString& n) { return resolve(n); }, db_.sqlDialect().filters());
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

// The order the selected index keeps, so that the index serves it.
QString Table::orderBy(const Plan& plan) const {
    return " ORDER BY " + db_.sqlDialect().keyOrder(plan.orderColumns, keyColumn_).join(", ");
}

QString Table::whereSql(const Plan& plan, const QString& extra) const {
    QStringList conds;
    if (!plan.where.sql.isEmpty())
        conds << "(" + plan.where.sql + ")";
    if (!extra.isEmpty())
        conds << extra;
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
    const Plan plan = makePlan(indexName_, filterText_, filtered_);
    source_ = db_.sqlDialect().rowSource(db_, tableName_, keyColumn_, storedColumns_);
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

void Table::close() {
    if (!isOpen())
        return;
    buffer_.clear();
    original_.clear();
    keys_.clear();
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
    const Field* sumField = sumField_.isEmpty() ? nullptr : &field(sumField_);
    const QString select = "SELECT " + keyColumn_ +
                           (sumField ? ", " + sumField->name().toLower() : QString()) + " FROM " +
                           tableName_ + whereSql(plan) + orderBy(plan);
    qint64 cents = 0;
    std::function<void(double, bool)> onValue;
    if (sumField)
        onValue = [&cents](double v, bool isNull) {
            if (!isNull)
                cents += centavosabnt(v);
        };
    std::vector<qint64> keys = source_->keys(select, plan.where.params, onValue);

    // Only now that the read succeeded does the cursor change.
    const int oldPos = pos_;
    plan_ = plan;
    keys_ = std::move(keys);
    cache_.clear();
    lookupCache_.clear();
    sumCents_ = cents;
    int pos = -1;
    if (!keys_.empty()) {
        pos = goFirst ? 0 : positionOf(keepKey);
        if (pos < 0)
            pos = std::clamp(oldPos, 0, int(keys_.size()) - 1);
    }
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
    pos_ = int(keys_.size()) - 1;
    eof_ = bof_ = keys_.empty();
    notify(&Table::currentChanged);
}

void Table::next() {
    requireBrowse("mover");
    bof_ = false;
    if (pos_ + 1 < int(keys_.size())) {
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
    pos_ = std::clamp(recNo, 1, int(keys_.size())) - 1;
    eof_ = bof_ = false;
    notify(&Table::currentChanged);
}

bool Table::gotoRecordKey(qint64 key) {
    requireBrowse("mover");
    const int at = positionOf(key);
    if (at < 0)
        return false;
    setRecNo(at + 1);
    return true;
}

int Table::positionOf(qint64 key) const {
    const auto it = std::find(keys_.begin(), keys_.end(), key);
    return it == keys_.end() ? -1 : int(it - keys_.begin());
}

// ---- searching ----

bool Table::findKey(const QVariantList& values) {
    requireBrowse("pesquisar");
    if (values.isEmpty() || values.size() > plan_.orderColumns.size())
        throw DbError(QString("Pesquisa com %1 valores no índice \"%2\" da tabela \"%3\"")
                          .arg(values.size())
                          .arg(plan_.indexName, tableName_));
    QStringList conds;
    QVariantList params = plan_.where.params;
    for (int i = 0; i < values.size(); ++i) {
        const QString& column = plan_.orderColumns[i];
        const Field* f = findField(column);
        const FieldType type = f ? f->type() : FieldType::Integer;
        const QVariant v = f ? f->convert(values[i]) : values[i];
        if (v.isNull()) {
            conds << column + " IS NULL";
        } else {
            conds << column + " = ?";
            params << db_.toStorage(v, type);
        }
    }
    const auto rows = source_->select("SELECT " + keyColumn_ + " FROM " + tableName_ +
                                          whereSql(plan_, conds.join(" AND ")) + orderBy(plan_) + " LIMIT 16",
                                      params);
    for (const auto& row : rows) {
        const int p = positionOf(row.first().toLongLong());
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
    QVariantList params = plan_.where.params;
    QString cond;
    if (v.isNull()) {
        cond = column + " IS NULL";
    } else if (partial && isTextType(f.type())) {
        // The range lets the index do the work; substr keeps the exact prefix rule.
        const QString text = v.toString();
        // Every text that begins with the prefix sorts between it and the prefix followed by the
        // highest code point, so the index reads only the matching range.
        cond = QString("%1 >= ? AND %1 < ? AND substr(%1, 1, ?) = ?").arg(column);
        params << text << text + QString::fromUcs4(U"\U0010FFFF", 1) << qint64(text.toUcs4().size()) << text;
    } else {
        cond = column + " = ?";
        params << db_.toStorage(v, f.type());
    }
    const auto rows = source_->select("SELECT " + keyColumn_ + " FROM " + tableName_ + whereSql(plan_, cond) +
                                          orderBy(plan_) + " LIMIT 16",
                                      params);
    for (const auto& row : rows) {
        const int p = positionOf(row.first().toLongLong());
        if (p >= 0) {
            pos_ = p;
            eof_ = bof_ = false;
            notify(&Table::currentChanged);
            return true;
        }
    }
    return false;
}

QVariant Table::lookupValue(const QString& keyField, const QVariant& key, const QString& resultField) {
    if (key.isNull() || !db_.isOpen())
        return QVariant();
    const Field& kf = field(keyField);
    const Field& rf = field(resultField);
    const QString cacheKey = keyField.toLower() + '\x1f' + resultField.toLower() + '\x1f' + key.toString();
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
        int c = 0;
        for (const auto& f : fields_) {
            row.values.append(f->isLookup() ? QVariant() : db_.fromStorage(raw[c++], f->type()));
        }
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
    const int n = int(keys_.size());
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
    const int to = std::min(int(keys_.size()), first + count);
    std::vector<qint64> wanted;
    for (int i = from; i < to; ++i)
        if (!cachedRow(keys_[size_t(i)]))
            wanted.push_back(keys_[size_t(i)]);
    if (!wanted.empty())
        fetch(wanted);
}

QVariant Table::valueAt(int row, int fieldIndex) {
    requireOpen();
    if (row < 0 || row >= int(keys_.size()) || fieldIndex < 0 || fieldIndex >= int(fields_.size()))
        return QVariant();
    const Field& f = *fields_[size_t(fieldIndex)];
    const bool editing = (state_ == State::Edit && row == pos_);
    if (f.isLookup()) {
        const Field::Lookup& lk = f.lookup();
        const int keyIndex = field(lk.keyField).index();
        const QVariant key = editing ? buffer_[keyIndex] : rowFor(keys_[size_t(row)], row).values[keyIndex];
        const QString name = lk.table->lookupValue(lk.tableKeyField, key, lk.resultField).toString();
        return name.isNull() ? QVariant() : QVariant(f.size() > 0 ? name.left(f.size()) : name);
    }
    return editing ? buffer_[fieldIndex] : rowFor(keys_[size_t(row)], row).values[fieldIndex];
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
    const auto rows = source_->select(insert + " RETURNING " + keyColumn_, params);
    if (rows.isEmpty())
        throw DbError(QString("A inclusão na tabela \"%1\" não devolveu o registro").arg(tableName_));
    const qint64 key = rows.first().first().toLongLong();
    buffer_.clear();
    setState(State::Browse);
    lookupCache_.clear();
    placeAfterWrite(key, -1);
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

bool Table::meetsFilter(qint64 key) {
    QVariantList params = plan_.where.params;
    params << key;
    return !source_
                ->select("SELECT " + keyColumn_ + " FROM " + tableName_ +
                             whereSql(plan_, keyColumn_ + " = ?"),
                         params)
                .isEmpty();
}

QVariantList Table::orderValuesOf(qint64 key) {
    QStringList cols;
    for (const QString& c : plan_.orderColumns)
        cols << (c == keyColumn_ ? QString("NULL") : c);
    const auto rows = source_->select(
        "SELECT " + cols.join(", ") + " FROM " + tableName_ + " WHERE " + keyColumn_ + " = ?", {key});
    return rows.isEmpty() ? QVariantList(plan_.orderColumns.size()) : rows.first();
}

// Binary search over the keys in the cursor's order, reading only the ordering columns of
// the rows it probes.
int Table::insertionPoint(qint64 key) {
    const QStringList& cols = plan_.orderColumns;
    const QVariantList target = orderValuesOf(key);
    int lo = 0, hi = int(keys_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const qint64 midKey = keys_[size_t(mid)];
        const QVariantList probe = orderValuesOf(midKey);
        int c = 0;
        for (int i = 0; i < cols.size() && c == 0; ++i)
            c = cols[i] == keyColumn_ ? (midKey < key ? -1 : (midKey > key ? 1 : 0))
                                      : compareStored(probe[i], target[i]);
        if (c == 0)
            c = midKey < key ? -1 : (midKey > key ? 1 : 0);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void Table::placeAfterWrite(qint64 key, int oldPosition) {
    if (oldPosition >= 0) {
        keys_.erase(keys_.begin() + oldPosition);
        remember(Undo::Kind::Removed, oldPosition, key);
        if (!controlsDisabled())
            emit rowRemoved(oldPosition);
    }
    if (meetsFilter(key)) {
        const int at = insertionPoint(key);
        keys_.insert(keys_.begin() + at, key);
        remember(Undo::Kind::Inserted, at, key);
        pos_ = at;
        if (!controlsDisabled())
            emit rowInserted(at);
    } else if (!keys_.empty()) {
        pos_ = std::clamp(oldPosition, 0, int(keys_.size()) - 1);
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
    keys_.erase(keys_.begin() + at);
    remember(Undo::Kind::Removed, at, key);
    cache_.remove(key);
    lookupCache_.clear();
    pos_ = keys_.empty() ? -1 : std::min(at, int(keys_.size()) - 1);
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
