#pragma once

#include "platform/database.h"
#include "platform/field.h"
#include "platform/filter.h"
#include "platform/keypages.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tv {

class RowSource;

// A table cursor over one table of a database, with the fields it declares in order.
//
// It is a keyset cursor: opening counts the rows that meet the filter (and adds up the total) in one
// query, and the keys are read in pages in the order of the selected index, each page from where the
// one before it ended, as the rows are visited or shown; a record's place in the list is the number
// of rows before it in that order. Rows are read in blocks through a small cache. Opening, filtering
// or showing a page never reads every key, and a page costs the same however long the list is; a
// jump far from the pages read skips to its row in the index, and once the list is jumped about in
// (a second such jump) its keys are read once (8 bytes a row): a jump then reads only its row. No
// row is held beyond the cache.
//
// Every failing operation raises DbError and leaves the cursor open, filtered and positioned as
// it was. Rows placed or taken out by writes inside a transaction that is rolled back are taken
// back or put back, so the cursor never shows what the database does not hold.
class Table : public QObject, private TransactionParticipant, private FieldStore, private KeyPages::Reader {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Table(Database& db, QString tableName, QObject* parent = nullptr);
    ~Table() override;

    Database& database() const { return db_; }
    const QString& tableName() const { return tableName_; }

    // Declaration of fields, before the first open.
    Field& addField(const QString& name, FieldType type, int size = 0);
    Field& addLookupField(const QString& name, int size, const QString& keyField, Table& lookupTable,
                          const QString& lookupKeyField, const QString& resultField);
    Field& field(const QString& name) const; // throws DbError for an unknown name
    Field* findField(const QString& name) const;
    int fieldCount() const { return int(fields_.size()); }
    Field& fieldAt(int index) const { return *fields_[size_t(index)]; }

    void open();
    void close();
    bool isOpen() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // The index that orders the rows ("" is the primary index). Changing it on an open table
    // re-reads the keys and stays on the current record.
    void setIndexName(const QString& name);
    const QString& indexName() const { return indexName_; }

    // The filter text applies while filtering is on. Changing either on an open table re-reads
    // the keys and goes to the first record.
    void setFilter(const QString& text);
    const QString& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    // Sets index, filter text and filtering in one step (one read of the keys) and goes to the
    // first record; on an error nothing changes.
    void setView(const QString& indexName, const QString& filterText, bool filtered);
    // Compiles a filter text against this table's fields (for statements that reuse it).
    CompiledFilter compile(const QString& filterText) const;

    // Navigation. eof() is true after next() ran past the last record (or on an empty table),
    // bof() after prior() ran past the first.
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const { return pos_ + 1; } // 0 when there is no current record
    void setRecNo(int recNo);
    // The key of the current record (0 when there is none), and the way back to that record while
    // the table shows it, whatever index or position came in between.
    qint64 recordKey() const { return currentKey(); }
    bool gotoRecordKey(qint64 key);
    // The key of the record at a position of the list (0-based); 0 outside it.
    qint64 recordKeyAt(int row) const;
    // Whether the row at a position is read already (a page a grid showed): its values cost no
    // statement.
    bool holdsRow(int row) const;
    int recordCount() const { return keys_.size(); }
    bool isEmpty() const { return keys_.empty(); }

    // Searches values of the leading columns of the selected index (exact match).
    bool findKey(const QVariantList& values);
    // Finds the first record, in the current order and among the rows shown, whose field equals
    // the value (partial: begins with it; texts are compared respecting case).
    bool locate(const QString& fieldName, const QVariant& value, bool partial = false);
    // The value of `resultField` of the row whose `keyField` equals key (for lookup fields of other
    // tables), read from the table itself: open or closed, filtered or not, wherever the cursor
    // stands. Null when nothing matches. Remembered until this table's rows change.
    QVariant lookupValue(const QString& keyField, const QVariant& key, const QString& resultField);
    // What lookupValue() gives for a key, read by another table with its rows (`stored` as the
    // database holds it), unless it remembers one already; forgotten with the rest when this
    // table's rows change.
    void rememberLookup(const QString& keyField, const QVariant& key, const QString& resultField,
                        const QVariant& stored);

    // The current record as it was read: its key, its fields' values and the values as stored.
    struct RecordImage {
        qint64 key = 0;
        QVariantList values; // declared fields, converted (lookups null)
        QVariantList stored; // stored columns, as the database holds them
    };
    RecordImage currentImage();

    // Changes. post() writes the buffer (inside the database's transaction when one is open).
    // A change is optimistic: post() writes only the fields changed since the record was read,
    // and only while the record still holds what was read; otherwise it raises DbError with
    // DbFault::Changed (or Vanished when the record is gone) and writes nothing. edit() reads the
    // current record; edit(image) works on the record as a form read it earlier (the current
    // record must be that record).
    void edit();
    void edit(const RecordImage& image);
    void append();
    void post();
    void cancel();
    void remove();
    qint64 lastAutoIncValue();

    // Re-reads the keys (other workstations' changes) and stays on the current record.
    void refresh();
    // Reads the current record again from the database, which must still hold it (another
    // workstation may have changed it); the rows shown say so.
    void rereadCurrent();

    // While controls are disabled no change notification is sent; enabling sends one reset.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // A numeric field whose displayed amounts (rounded to cents) are added up with the count of the
    // rows; sumCents() gives the total of the rows shown at the last open, filter or refresh.
    void setSumField(const QString& name);
    qint64 sumCents() const { return sumCents_; }

    // Values of any row without moving the current record (for grids).
    QVariant valueAt(int row, int fieldIndex);
    // Reads the rows at these positions that are not held yet, in one go: a grid about to show a
    // page asks for exactly that page instead of the read-ahead of a walk.
    void readRows(int first, int count);
    QString textAt(int row, int fieldIndex);

signals:
    void reset(); // the rows were read again (open, filter, index, refresh)
    void closed();
    void currentChanged(); // the current record moved
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowUpdated(int row);
    void fieldChanged(tv::Field* field); // the edit buffer changed
    void stateChanged();

private:
    // What the fields read and write.
    QVariant currentValue(int fieldIndex) override;
    void setBufferValue(int fieldIndex, const QVariant& value) override;

    struct Row {
        QVariantList values; // declared stored fields, converted
        QVariantList order;  // ordering columns, as stored
    };
    struct Plan {
        QString indexName;
        QStringList orderColumns;
        CompiledFilter where; // empty sql: no condition
    };

    // A change of the key list made inside a transaction, undone if the transaction rolls back.
    struct Undo {
        enum class Kind { Inserted, Removed } kind;
        int position;
        qint64 key;
    };
    // The list's pages, read through the selected index.
    std::vector<KeyedRow> after(const KeyedRow* from, int limit, int skip) override;
    std::vector<KeyedRow> before(const KeyedRow* from, int limit) override;
    std::vector<qint64> everyKey() override;
    QString pageSql(const QString& conditions, const QVariantList& conditionParams, bool descending,
                    QVariantList& params) const;
    std::vector<KeyedRow> pageRows(const QString& sql, const QVariantList& params);
    std::vector<KeyedRow> pageOf(const QString& conditions, const QVariantList& conditionParams,
                                 bool descending, int limit, int offset = 0);
    std::vector<KeyedRow> pageOfRanges(const QList<std::pair<QString, QVariantList>>& ranges, bool descending,
                                       int limit);
    QStringList orderedColumns() const;
    QString rowsAfter(const KeyedRow& row, QVariantList& params, int from = 0) const;
    QString rowsBefore(const KeyedRow& row, QVariantList& params, int from = 0) const;
    std::optional<KeyedRow> orderedRow(qint64 key);
    enum class Side { Before, After };
    QString rowsBesideRow(const KeyedRow& row, Side side, int bound, QVariantList& params) const;
    int rowsBeforeRow(const KeyedRow& row);
    int countedPlace(const KeyedRow& row, int others);
    int placeOfKey(qint64 key);
    int placeOfWrittenRow(const KeyedRow& row);
    bool readsWithRow(const Field& f) const;
    QVariant lookupValueOf(const Field& keyField, const Field& resultField, const QVariant& key);
    void rememberLookupOf(const Field& keyField, const QVariant& key, const Field& resultField,
                          const QVariant& stored);
    QStringList lookupColumns() const;
    std::pair<int, qint64> countAndTotal(const Plan& plan);
    void transactionEnded(bool committed) override;
    void remember(Undo::Kind kind, int position, qint64 key);
    void noteFirstWrite();
    void takeBack();

    Plan makePlan(const QString& indexName, const QString& filterText, bool filtered) const;
    void readKeys(const Plan& plan, qint64 keepKey, bool goFirst);
    QString orderBy(const Plan& plan) const;
    QString whereSql(const Plan& plan, QVariantList& params, const QString& extra = QString(),
                     const QVariantList& extraParams = {}) const;
    const Row& rowFor(qint64 key, int position);
    const Row* cachedRow(qint64 key) const;
    void fetch(const std::vector<qint64>& keys);
    qint64 keyAt(int position) const;
    QString unchangedSince(QVariantList& params) const;
    // A row just written, with its ordering columns; nothing when the list does not show it.
    using WrittenRow = std::optional<KeyedRow>;
    // Places a row just written in the list, from where the write gave it back when it did.
    void placeAfterWrite(qint64 key, int oldPosition,
                         const std::optional<WrittenRow>& written = std::nullopt);
    void requireBrowse(const char* what) const;
    void requireOpen() const;
    std::optional<ColumnInfo> resolve(const QString& name) const;
    void notify(void (Table::*signal)());
    void setState(State s);
    qint64 currentKey() const { return pos_ >= 0 ? keyAt(pos_) : 0; }

    Database& db_;
    QString tableName_;
    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndex_; // lower-case name -> index

    // Set at open.
    QString keyColumn_;
    QStringList storedColumns_; // columns of the declared stored fields, then extra order columns
    std::unique_ptr<RowSource> source_;
    // A lookup field's fields, found once at open instead of by name for every row and cell: its key
    // here, and the looked-up table's key and result (null when that table does not declare them).
    struct LookupFields {
        int key = -1;
        const Field* theirKey = nullptr;
        const Field* result = nullptr;
        bool withRow = false; // the row's own statement reads the value
    };
    std::vector<LookupFields> lookupFields_; // by field index
    QHash<QString, QStringList> indexColumnsCache_;

    State state_ = State::Inactive;
    QString indexName_;
    QString filterText_;
    bool filtered_ = false;
    Plan plan_;
    mutable KeyPages keys_; // filled as positions are asked for: a cache of the list's order
    int pos_ = -1;
    int lastRead_ = -2; // the position whose row was read last (read-ahead follows a walk)
    bool eof_ = true;
    bool bof_ = true;
    QHash<qint64, Row> cache_;
    QString sumField_;
    qint64 sumCents_ = 0;
    int disabled_ = 0;
    bool pendingReset_ = false;
    bool wroteSinceRead_ = false; // a written row was placed since the keys were read

    QVariantList buffer_;
    QVariantList original_;       // the fields as the writer read them
    QVariantList originalStored_; // the stored columns as the writer read them
    QHash<QString, QVariant> lookupCache_;

    std::vector<Undo> undo_;
    qint64 keyBeforeWrites_ = 0;    // the current record when the transaction's first change came
    bool rereadOnRollback_ = false; // the keys were read inside the transaction
};

} // namespace tv
