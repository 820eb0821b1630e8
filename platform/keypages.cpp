#include "platform/keypages.h"

#include <QHash>
#include <algorithm>

namespace tv {

namespace {

// Keys apart of the sampled ones, fewer than the rows a save reads back first; and how far a
// sampled key is looked for from its place at the read.
constexpr size_t kSampleEvery = 16;
constexpr int kSampleDrift = 256;

// A row the list was read from: a key below zero stands for a missing row.
bool readFrom(const KeyedRow& row) {
    return row.key > 0;
}

} // namespace

void KeyPages::reset(int count) {
    count_ = std::max(0, count);
    stretches_.clear();
    everyKey_.clear();
    everyKeyRead_ = false;
    sampledAt_.clear();
    farReads_ = 0;
}

// The stretches stand in order and apart: the one that may hold a position is the last that starts
// at it or before, found by halves, since a grid asks for every cell of a page after each jump.
int KeyPages::stretchHolding(int position) const {
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), position,
                                        [](int p, const Stretch& s) { return p < s.start; });
    if (after == stretches_.begin())
        return -1;
    const auto s = std::prev(after);
    return position < s->end() ? int(s - stretches_.begin()) : -1;
}

std::optional<qint64> KeyPages::heldKey(int position) const {
    if (const int s = stretchHolding(position); s >= 0) {
        const Stretch& stretch = stretches_[size_t(s)];
        return stretch.keys[size_t(position - stretch.start)];
    }
    if (position >= 0 && position < int(everyKey_.size()))
        return everyKey_[size_t(position)];
    return std::nullopt;
}

qint64 KeyPages::key(int position, Reader& reader) {
    if (position < 0 || position >= count_)
        return 0;
    if (const auto held = heldKey(position))
        return *held;
    load(position, reader);
    const auto read = heldKey(position);
    return read ? *read : missing();
}

int KeyPages::find(qint64 key) const {
    for (const Stretch& s : stretches_) {
        const auto it = std::find(s.keys.begin(), s.keys.end(), key);
        if (it != s.keys.end())
            return s.start + int(it - s.keys.begin());
    }
    const auto it = std::find(everyKey_.begin(), everyKey_.end(), key);
    return it == everyKey_.end() ? -1 : int(it - everyKey_.begin());
}

int KeyPages::held() const {
    int n = 0;
    for (const Stretch& s : stretches_)
        n += int(s.keys.size());
    return n;
}

// Reads the page that holds a position: on from the stretch before it when that is near, back from
// the one after it when that is near, from either end of the list near it, and otherwise, far from
// them, skipping to it in the index the first time and reading every key of the list at once after.
void KeyPages::load(int position, Reader& reader) {
    int before = -1, after = -1;
    for (size_t i = 0; i < stretches_.size(); ++i) {
        if (stretches_[i].end() <= position)
            before = int(i);
        else if (stretches_[i].start > position && after < 0)
            after = int(i);
    }
    const int from = before >= 0 ? stretches_[size_t(before)].end() : 0;
    const int to = after >= 0 ? stretches_[size_t(after)].start : count_;
    const Stretch* previous = before >= 0 ? &stretches_[size_t(before)] : nullptr;
    const Stretch* following = after >= 0 ? &stretches_[size_t(after)] : nullptr;
    // The keys where a read meets the stretch beyond it (0: the list's end).
    const qint64 stopForward = following ? following->keys.front() : 0;
    const qint64 stopBackward = previous ? previous->keys.back() : 0;

    Stretch read;
    // Rows read on from `rows.front()`, which stands at `start`, as far as the stretch after.
    const auto readOn = [&](int start, const std::vector<KeyedRow>& rows, int limit) {
        read.start = start;
        bool ended = int(rows.size()) < limit;
        for (const KeyedRow& row : rows) {
            if (stopForward != 0 && row.key == stopForward) {
                ended = true;
                break;
            }
            if (read.keys.empty())
                read.head = row;
            read.tail = row;
            read.keys.push_back(row.key);
        }
        if (ended)
            while (read.end() < to)
                read.keys.push_back(missing());
    };
    if (position - from < pageRows_ && (!previous || readFrom(previous->tail))) {
        // On from the stretch before, or from the first row.
        const int limit = std::min(to - from, position - from + pageRows_);
        readOn(from, reader.after(previous ? &previous->tail : nullptr, limit), limit);
    } else if (to - position <= pageRows_ && (!following || readFrom(following->head))) {
        // Back from the stretch after, or from the last row.
        const int limit = std::min(to - from, to - position + pageRows_);
        const std::vector<KeyedRow> rows = reader.before(following ? &following->head : nullptr, limit);
        std::vector<qint64> backwards;
        bool ended = int(rows.size()) < limit;
        for (const KeyedRow& row : rows) {
            if (stopBackward != 0 && row.key == stopBackward) {
                ended = true;
                break;
            }
            if (backwards.empty())
                read.tail = row;
            read.head = row;
            backwards.push_back(row.key);
        }
        if (ended)
            while (to - int(backwards.size()) > from)
                backwards.push_back(missing());
        read.keys.assign(backwards.rbegin(), backwards.rend());
        read.start = to - int(read.keys.size());
    } else {
        // Far from every stretch. The first such read skips to the position in the index, all that
        // one jump needs; at the next the list is being jumped about in, and every key is read.
        if (farReads_++ > 0 && readEveryKey(reader) && heldKey(position))
            return;
        // The rows up to the position are skipped, from the stretch before or from the first row
        // (also where the keys read at once do not reach: rows came since the list was counted).
        const int limit = std::min(kJumpAhead, to - position);
        readOn(position,
               previous && readFrom(previous->tail) ? reader.after(&previous->tail, limit, position - from)
                                                    : reader.after(nullptr, limit, position),
               limit);
    }
    if (read.keys.empty())
        return;
    const auto at = std::find_if(stretches_.begin(), stretches_.end(),
                                 [&](const Stretch& s) { return s.start > read.start; });
    stretches_.insert(at, std::move(read));
    joinNeighbours();
}

bool KeyPages::readEveryKey(Reader& reader) {
    if (everyKeyRead_)
        return false;
    everyKey_ = reader.everyKey();
    everyKeyRead_ = true;
    sampledAt_.clear();
    sampledAt_.reserve(qsizetype(everyKey_.size() / kSampleEvery + 1));
    for (size_t i = 0; i < everyKey_.size(); i += kSampleEvery)
        sampledAt_.insert(everyKey_[i], int(i));
    return true;
}

int KeyPages::sampledPlace(qint64 key) const {
    const auto it = sampledAt_.constFind(key);
    if (it == sampledAt_.cend())
        return -1;
    const int n = int(everyKey_.size());
    for (int offset = 0; offset <= kSampleDrift; ++offset) {
        if (const int after = *it + offset; after < n && everyKey_[size_t(after)] == key)
            return after;
        if (const int before = *it - offset; before >= 0 && before < n && everyKey_[size_t(before)] == key)
            return before;
    }
    return -1;
}

std::optional<int> KeyPages::placeAfter(const std::vector<KeyedRow>& before) const {
    QHash<qint64, int> distance; // how many rows before the place a row read stands
    distance.reserve(qsizetype(before.size()));
    for (size_t i = 0; i < before.size(); ++i)
        if (readFrom(before[i]))
            distance.insert(before[i].key, int(i) + 1);
    std::optional<int> nearest;
    int nearestDistance = 0;
    const auto found = [&](int position, qint64 key) {
        const auto it = distance.constFind(key);
        if (it != distance.cend() && (!nearest || *it < nearestDistance)) {
            nearestDistance = *it;
            nearest = position + *it;
        }
    };
    for (const Stretch& s : stretches_) {
        found(s.start, s.keys.front());
        found(s.end() - 1, s.keys.back());
    }
    for (const KeyedRow& row : before)
        if (readFrom(row))
            if (const int at = sampledPlace(row.key); at >= 0)
                found(at, row.key);
    // Inside a page held, away from its edges, or among every key: where the row just before it
    // stands.
    if (!nearest && !before.empty())
        if (const int held = find(before.front().key); held >= 0)
            nearest = held + 1;
    return nearest;
}

// The positions after the last stretch that reaches among them become one stretch.
void KeyPages::holdBefore(int position, const std::vector<KeyedRow>& rows) {
    position = std::min(position, count_);
    int from = std::max(0, position - int(rows.size()));
    for (const Stretch& s : stretches_)
        if (s.start < position && s.end() > from)
            from = s.end();
    if (from >= position)
        return;
    Stretch read;
    read.start = from;
    for (int at = from; at < position; ++at) {
        const KeyedRow& row = rows[size_t(position - 1 - at)];
        if (!readFrom(row))
            return;
        read.keys.push_back(row.key);
    }
    read.head = rows[size_t(position - 1 - from)];
    read.tail = rows.front();
    const auto at = std::find_if(stretches_.begin(), stretches_.end(),
                                 [&](const Stretch& s) { return s.start > read.start; });
    stretches_.insert(at, std::move(read));
    joinNeighbours();
}

void KeyPages::joinNeighbours() {
    for (size_t i = 0; i + 1 < stretches_.size();) {
        Stretch& a = stretches_[i];
        Stretch& b = stretches_[i + 1];
        if (a.end() < b.start) {
            ++i;
            continue;
        }
        a.keys.insert(a.keys.end(), b.keys.begin(), b.keys.end());
        a.tail = b.tail;
        stretches_.erase(stretches_.begin() + qsizetype(i + 1));
    }
}

void KeyPages::insert(int position, qint64 key, const KeyedRow* row) {
    position = std::clamp(position, 0, count_);
    ++count_;
    if (everyKeyRead_ && position <= int(everyKey_.size()))
        everyKey_.insert(everyKey_.begin() + position, key);
    const KeyedRow edge = row ? *row : KeyedRow{-1, {}};
    bool placed = false;
    for (Stretch& s : stretches_) {
        if (!placed && position >= s.start && position <= s.end()) {
            const bool first = position == s.start;
            const bool last = position == s.end();
            s.keys.insert(s.keys.begin() + (position - s.start), key);
            if (first)
                s.head = edge;
            if (last)
                s.tail = edge;
            placed = true;
        } else if (s.start >= position) {
            ++s.start;
        }
    }
    if (!placed)
        addStretch(position, key, edge);
    joinNeighbours();
}

void KeyPages::hold(int position, const KeyedRow& row) {
    if (position < 0 || position >= count_ || stretchHolding(position) >= 0)
        return;
    addStretch(position, row.key, row);
    joinNeighbours();
}

void KeyPages::addStretch(int position, qint64 key, const KeyedRow& edge) {
    Stretch s;
    s.start = position;
    s.keys.push_back(key);
    s.head = s.tail = edge;
    const auto at = std::find_if(stretches_.begin(), stretches_.end(),
                                 [&](const Stretch& other) { return other.start > position; });
    stretches_.insert(at, std::move(s));
}

// The stretch keeps its edges' values when its first or last key goes: they still say where it was
// read from.
void KeyPages::erase(int position) {
    if (position < 0 || position >= count_)
        return;
    --count_;
    if (position < int(everyKey_.size()))
        everyKey_.erase(everyKey_.begin() + position);
    for (size_t i = 0; i < stretches_.size();) {
        Stretch& s = stretches_[i];
        if (position >= s.start && position < s.end()) {
            s.keys.erase(s.keys.begin() + (position - s.start));
            if (s.keys.empty()) {
                stretches_.erase(stretches_.begin() + qsizetype(i));
                continue;
            }
        } else if (s.start > position) {
            --s.start;
        }
        ++i;
    }
    joinNeighbours();
}

} // namespace tv
