#pragma once

#include <QHash>
#include <QVariantList>
#include <optional>
#include <vector>

namespace tv {

// A row of a list as its order sees it: its key and its ordering columns as stored.
struct KeyedRow {
    qint64 key = 0;
    QVariantList order;
};

// The keys of a list in its order, of which only the stretches that were visited are held: opening a
// list of a million rows and showing or walking its pages costs the pages, not a read of every key.
// The list's length is known beforehand (one count); a position not held is read from the nearest
// stretch on, by the order's values at its edge (a keyset page). A first jump far from every
// stretch skips to its position in the index, as one read of the list would; at a second, the list
// is being jumped about in, and every key of it is read once, in one statement through the order's
// index (8 bytes a row held): after that a jump reads only the row it lands on.
//
// Rows that another workstation removed meanwhile leave the stretches short: the positions left
// hold keys below zero, which read as empty rows, as a key list read at once would show them.
class KeyPages {
public:
    // Reads stretches of the list; each gives at most `limit` rows.
    class Reader {
    public:
        virtual ~Reader() = default;
        // The rows after `from` in order, or from the first when there is none, the first `skip`
        // of them left out.
        virtual std::vector<KeyedRow> after(const KeyedRow* from, int limit, int skip = 0) = 0;
        // The rows before `from`, nearest first, or from the last when there is none.
        virtual std::vector<KeyedRow> before(const KeyedRow* from, int limit) = 0;
        // Every key of the list in order.
        virtual std::vector<qint64> everyKey() = 0;
    };

    // The rows a jump reads past the position it lands on when it skips to it in the index.
    static constexpr int kJumpAhead = 32;

    explicit KeyPages(int pageRows) : pageRows_(pageRows) {}

    // A list of `count` rows, none held yet.
    void reset(int count);
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The key at a position, read with its page when it is not held.
    qint64 key(int position, Reader& reader);
    // The key at a position when it is held.
    std::optional<qint64> heldKey(int position) const;
    // The position of a held key; -1 when it is not held.
    int find(qint64 key) const;

    // A key that came to the list at a position; `row` gives its ordering columns when they are
    // known, so that the list can be read on from it.
    void insert(int position, qint64 key, const KeyedRow* row = nullptr);
    // Holds a row found at a position of the list by other means (counting the rows before it);
    // nothing changes when the position is held already.
    void hold(int position, const KeyedRow& row);
    // Holds the rows read back from a position, nearest first, at the positions before it.
    void holdBefore(int position, const std::vector<KeyedRow>& rows);
    // The position of the row that follows `before` in the list (the rows before it, nearest first,
    // as read back from it), told by the nearest of them whose position is known: the edge of a
    // stretch held, or any of them once every key was read. Nothing when none of them is known.
    std::optional<int> placeAfter(const std::vector<KeyedRow>& before) const;
    // Reads every key of the list when they were not read since the list was; false when they were.
    bool readEveryKey(Reader& reader);
    // A held key left the list.
    void erase(int position);
    // Keys held, over every stretch.
    int held() const;

private:
    struct Stretch {
        int start = 0;
        std::vector<qint64> keys;
        KeyedRow head; // where the stretch begins in the order, for reading before it
        KeyedRow tail; // where it ends, for reading after it
        int end() const { return start + int(keys.size()); }
    };

    void load(int position, Reader& reader);
    qint64 missing() { return --lastMissing_; }
    void addStretch(int position, qint64 key, const KeyedRow& edge);
    void joinNeighbours();
    int stretchHolding(int position) const;
    // The place of a sampled key among every key read, looked for near its place at the read (the
    // rows written or removed since moved it); -1 when it is not sampled or not found there.
    int sampledPlace(qint64 key) const;

    int pageRows_;
    int count_ = 0;
    // Every key, read at once; the stretches are read since or beside it and go first where they
    // differ (another workstation's rows came or went since the list was counted).
    std::vector<qint64> everyKey_;
    bool everyKeyRead_ = false;
    // Every few keys of those, with their place when they were read: a row read back from a saved
    // one is found among a million keys near its place then, not by a search of them all.
    QHash<qint64, int> sampledAt_;
    int farReads_ = 0;               // reads far from every stretch since the list was read
    std::vector<Stretch> stretches_; // in order, apart from each other
    qint64 lastMissing_ = 0;
};

} // namespace tv
