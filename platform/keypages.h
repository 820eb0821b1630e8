#pragma once

#include <QSet>
#include <QVariantList>
#include <optional>
#include <vector>

namespace tv {

// A row of a list as its order sees it: its key and its ordering columns as stored.
struct KeyedRow {
    qint64 key = 0;
    QVariantList order;
};

// The keys of a list in its order, of which only the stretches that were visited are held: a list of
// a million rows costs the pages it shows, not a read of every key. The list's length is known
// beforehand (one count); a position not held is read from the nearest stretch on, by the order's
// values at its edge (a keyset page), or, far from every stretch, on from the nearest of the rows
// found at every few dozen positions by one read of the order the first time the list is jumped
// about in: a jump then reads a few dozen entries of the index wherever it lands, and once those
// rows are known, they start any read that they stand nearer to than a stretch.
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
        // The rows at the positions 0, every, 2 * every, ... of the list, without the row of the
        // key `leaveOut` (a row just written, which the list does not hold yet).
        virtual std::vector<KeyedRow> landmarks(int every, qint64 leaveOut) = 0;
    };

    // Positions apart of the rows a jump starts reading from (the landmarks), and the rows a jump
    // reads past the position it lands on: a page of the list on either side of it.
    static constexpr int kLandmarkEvery = 32;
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
    // as read back from it), told by the nearest of them whose position is known: a landmark or
    // the edge of a stretch held. Nothing when none of them is known.
    std::optional<int> placeAfter(const std::vector<KeyedRow>& before) const;
    // Reads the landmarks when they were not read since the list was, without the row of the key
    // `leaveOut`; false when they were.
    bool readLandmarks(Reader& reader, qint64 leaveOut = 0);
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
    // The last landmark at or before a position; null when there is none.
    const std::pair<int, KeyedRow>* landmarkAtOrBefore(int position) const;
    qint64 missing() { return --lastMissing_; }
    void addStretch(int position, qint64 key, const KeyedRow& edge);
    void joinNeighbours();
    int stretchHolding(int position) const;

    int pageRows_;
    int count_ = 0;
    std::vector<std::pair<int, KeyedRow>> landmarks_; // rows at known positions, in order
    QSet<qint64> landmarkKeys_;                       // their keys
    bool landmarksRead_ = false;
    std::vector<Stretch> stretches_; // in order, apart from each other
    qint64 lastMissing_ = 0;
};

} // namespace tv
