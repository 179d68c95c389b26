// The entries of a list in list order, held in blocks of pointers beside the links, so
// that a text's place is found in about log2(n) comparisons rather than by a walk.
#pragma once

#include "entry.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestralo {

// Where an entry stands in an OrderIndex: its block and its slot in that block. Past the
// last entry stands {block count, 0}.
struct IndexPlace {
    std::size_t block = 0;
    std::size_t slot = 0;
    friend bool operator==(const IndexPlace&, const IndexPlace&) = default;
};

// How an entry sorts against the text being looked for: negative before it, zero equal,
// positive after it, as compareItems answers.
template <class Compare>
concept EntryComparison = requires(Compare compare, const Entry* entry) {
    { compare(entry) } -> std::convertible_to<int>;
};

// The index mirrors the list, which stays the authority on the order: the list's
// functions (store.h) keep the two in step. Memory runs out only on a new block; the index
// then gives its blocks up and counts as lost, and the list's functions walk the links as
// they would without it.
class OrderIndex {
  public:
    // A few hundred pointers: an insertion moves at most this many, and the blocks'
    // first entries, searched first, stay few.
    static constexpr std::size_t default_block_capacity = 256;

    OrderIndex() : OrderIndex(default_block_capacity) {}
    explicit OrderIndex(std::size_t block_capacity);
    ~OrderIndex();
    OrderIndex(OrderIndex&& other) noexcept;
    OrderIndex& operator=(OrderIndex&& other) noexcept;
    OrderIndex(const OrderIndex&) = delete;
    OrderIndex& operator=(const OrderIndex&) = delete;

    std::size_t size() const { return count_; }
    // False once memory ran out: the index then holds nothing until it is cleared.
    bool usable() const { return !lost_; }

    IndexPlace begin() const { return {0, 0}; }
    IndexPlace end() const { return {blocks_.size(), 0}; }
    // The entry at `place`; null past the last.
    Entry* at(IndexPlace place) const {
        return place.block < blocks_.size() ? blocks_[place.block].entries[place.slot] : nullptr;
    }
    // The place behind `place`, which is not end.
    IndexPlace next(IndexPlace place) const {
        return ++place.slot < blocks_[place.block].count ? place : IndexPlace{place.block + 1, 0};
    }

    // The first entry that `compare` does not put before the text (compare >= 0), or end;
    // the first that it puts after the text (compare > 0), or end. The entries must be in
    // the order that `compare` answers for. About log2(n) comparisons.
    template <EntryComparison Compare> IndexPlace firstNotBefore(Compare compare) const {
        return bound(compare, 0);
    }
    template <EntryComparison Compare> IndexPlace firstAfter(Compare compare) const {
        return bound(compare, 1);
    }
    // The place of `entry`, which `compare` finds equal to itself: searched among the
    // entries of its text first, then, in a list out of that order, among all. End when
    // the index does not hold it.
    template <EntryComparison Compare> IndexPlace find(const Entry* entry, Compare compare) const {
        for (IndexPlace p = firstNotBefore(compare), after = firstAfter(compare); p != after;
             p = next(p))
            if (at(p) == entry) return p;
        return findAnywhere(entry);
    }
    // The place of `entry` by looking at every one: for a list out of order.
    IndexPlace findAnywhere(const Entry* entry) const;

    // Puts `entry` in front of the one at `place` (at end: behind the last) and returns its
    // place. End, with the index lost, when memory runs out.
    IndexPlace insert(IndexPlace place, Entry* entry);
    // Puts `entry` behind the last, filling the last block before a new one is begun.
    void append(Entry* entry) {
        if (!blocks_.empty() && blocks_.back().count < capacity_) {
            Block& last = blocks_.back();
            last.entries[last.count++] = entry;
            ++count_;
        } else {
            appendToNewBlock(entry);
        }
    }
    // Appends records that lie side by side, in that order.
    void appendAll(std::span<Entry> records);
    // Appends the entries of `from` from `first` up to `last`, not included.
    void appendRange(const OrderIndex& from, IndexPlace first, IndexPlace last);
    // Takes out the entry at `place` (not end).
    void erase(IndexPlace place);
    // Holds nothing and is usable again; the block size stays.
    void clear();
    // Holds nothing and counts as lost, as when memory runs out, until it is cleared.
    void giveUp();
    // Holds the entries of the list that begins with `first`, in list order.
    void build(Entry* first);

    // The heap that the index takes: its blocks and the table of them.
    std::size_t heapBytes() const;
    std::size_t blockCount() const { return blocks_.size(); }
    std::size_t blockCapacity() const { return capacity_; }

  private:
    struct Block {
        Entry** entries;
        std::uint32_t count;
    };

    // The first entry for which compare(entry) >= threshold: the first block whose first
    // entry qualifies, then the block before it, each searched by halves.
    template <EntryComparison Compare> IndexPlace bound(Compare& compare, int threshold) const {
        std::size_t low = 0, high = blocks_.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (compare(blocks_[middle].entries[0]) >= threshold)
                high = middle;
            else
                low = middle + 1;
        }
        if (low == 0) return {0, 0};
        const Block& block = blocks_[low - 1];
        std::size_t from = 1, to = block.count; // its first entry sorts before the text
        while (from < to) {
            const std::size_t middle = from + (to - from) / 2;
            if (compare(block.entries[middle]) >= threshold)
                to = middle;
            else
                from = middle + 1;
        }
        return from < block.count ? IndexPlace{low - 1, from} : IndexPlace{low, 0};
    }

    Entry** newBlockEntries();
    void freeBlockEntries(Entry** entries);
    template <class Take> void appendEach(std::size_t count, Take take);
    void appendToNewBlock(Entry* entry);
    // A new block after `block`, holding the entries of `block` from `slot` on; false when
    // memory ran out.
    bool splitBlock(std::size_t block, std::size_t slot);
    void removeBlock(std::size_t block);
    void lose();
    void freeBlocks();

    std::vector<Block> blocks_;
    std::size_t capacity_;
    std::size_t count_ = 0;
    bool lost_ = false;
};

// Gives the memory of the blocks back to the system once no index holds any; until then
// an emptied index leaves it for the next one.
void releaseIndexMemory();

} // namespace kestralo
