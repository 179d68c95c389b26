/*
 * Keeps pointers to entries in the order callers place them, cut into blocks of bounded size, so
 * that an insertion or removal shifts entries within a block or two instead of the whole sequence.
 * Nothing here compares entries: the caller names the place, and the index only makes room or
 * closes the gap. When a block cannot be had, the index drops all its blocks and becomes lost;
 * insertions, removals and appends then do nothing until it is cleared or rebuilt. Blocks of the
 * default capacity are shared through one pool, others come straight from the allocator. The
 * entries themselves are never freed here.
 */
#include "entry_index.h"
#include "entry_index_testing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kestralo {

namespace {

int blocks_until_fault = 0; // counts down to the one new block that fails

// Blocks of the usual size come from chunks of many and go back to `spare` when an index
// gives them up: freeing the index of millions of entries then makes no call to the
// allocator for each block, and its memory is there for the next index, as the records'
// slabs are.
constexpr std::size_t chunk_blocks = 64;
constexpr std::size_t pooled_capacity = OrderIndex::default_block_capacity;

struct BlockPool {
    std::vector<std::unique_ptr<Entry*[]>> chunks;
    std::vector<Entry**> spare; // room reserved for every block of the chunks
    // Starts as if a chunk were used up, so the first request allocates one.
    std::size_t handed_out_of_newest = chunk_blocks;
    // Blocks now held by indexes; the chunks may go only when this is zero.
    long live = 0;
};

// Shared by all indexes of the default capacity and changed without a lock, so such indexes must
// not gain or free blocks in two threads at once.
BlockPool block_pool;

// Prefers the block given back last, then the next unused one of the newest chunk, and allocates a
// chunk only when both run out. Returns null on failure, with the pool still usable.
Entry** takePooledBlock() {
    BlockPool& pool = block_pool;
    if (pool.spare.empty() && pool.handed_out_of_newest == chunk_blocks) {
        try {
            // Room in both vectors comes before the chunk: emplace_back then cannot throw while
            // only a bare pointer holds the chunk, and giving a block back needs no allocation.
            // For a third chunk, spare gets room for 3 * 64 = 192 blocks.
            pool.chunks.reserve(pool.chunks.size() + 1);
            pool.spare.reserve((pool.chunks.size() + 1) * chunk_blocks);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        Entry** chunk = new (std::nothrow) Entry*[chunk_blocks * pooled_capacity];
        if (!chunk) return nullptr;
        pool.chunks.emplace_back(chunk);
        pool.handed_out_of_newest = 0;
    }
    ++pool.live;
    if (!pool.spare.empty()) {
        Entry** block = pool.spare.back();
        pool.spare.pop_back();
        return block;
    }
    return pool.chunks.back().get() + pool.handed_out_of_newest++ * pooled_capacity;
}

void givePooledBlock(Entry** block) {
    block_pool.spare.push_back(block); // never grows: room was reserved with its chunk
    --block_pool.live;
}

} // namespace

// With 1 the very next block fails, with 3 the third; 0 turns the fault off. It fires once, since
// the counter then rests at zero.
void failIndexBlockAt(int nth) {
    blocks_until_fault = nth;
}

// Does nothing while any index still holds a pooled block, because its entries lie inside the
// chunks.
void releaseIndexMemory() {
    if (block_pool.live == 0) block_pool = BlockPool{};
}

OrderIndex::OrderIndex(std::size_t block_capacity)
    : capacity_(std::max<std::size_t>(block_capacity, 2)) {}

OrderIndex::~OrderIndex() {
    freeBlocks();
}

// The source is left empty and usable, not lost, with its capacity unchanged.
OrderIndex::OrderIndex(OrderIndex&& other) noexcept
    : blocks_(std::move(other.blocks_)), capacity_(other.capacity_),
      count_(std::exchange(other.count_, 0)), lost_(std::exchange(other.lost_, false)) {
    other.blocks_.clear();
}

OrderIndex& OrderIndex::operator=(OrderIndex&& other) noexcept {
    if (this != &other) {
        // The old blocks must go before capacity_ is replaced, since capacity_ decides whether a
        // block returns to the pool or is deleted.
        freeBlocks();
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        capacity_ = other.capacity_;
        count_ = std::exchange(other.count_, 0);
        lost_ = std::exchange(other.lost_, false);
    }
    return *this;
}

void OrderIndex::freeBlocks() {
    for (Block& block : blocks_) freeBlockEntries(block.entries);
    blocks_.clear();
    count_ = 0;
}

void OrderIndex::clear() {
    freeBlocks();
    blocks_.shrink_to_fit();
    lost_ = false;
}

void OrderIndex::lose() {
    freeBlocks();
    blocks_.shrink_to_fit();
    lost_ = true;
}

// Scans every block for the pointer itself, so it works without relying on the order, in time
// linear in the entries; end() when absent.
IndexPlace OrderIndex::findAnywhere(const Entry* entry) const {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        const Block& block = blocks_[b];
        const auto* found = std::find(block.entries, block.entries + block.count, entry);
        if (found != block.entries + block.count)
            return {b, static_cast<std::size_t>(found - block.entries)};
    }
    return end();
}

Entry** OrderIndex::newBlockEntries() {
    if (blocks_until_fault > 0 && --blocks_until_fault == 0) return nullptr;
    return capacity_ == pooled_capacity ? takePooledBlock() : new (std::nothrow) Entry*[capacity_];
}

void OrderIndex::freeBlockEntries(Entry** entries) {
    if (capacity_ == pooled_capacity)
        givePooledBlock(entries);
    else
        delete[] entries;
}

void OrderIndex::appendToNewBlock(Entry* entry) {
    if (lost_) return;
    Entry** entries = newBlockEntries();
    if (!entries) {
        lose();
        return;
    }
    try {
        blocks_.push_back({entries, 1});
    } catch (const std::bad_alloc&) {
        freeBlockEntries(entries);
        lose();
        return;
    }
    entries[0] = entry;
    ++count_;
}

// Moves the entries from `slot` on into a new block right behind. A slot equal to the block's
// count moves none and leaves the new block empty for the caller to fill. On failure the whole
// index is lost.
bool OrderIndex::splitBlock(std::size_t block, std::size_t slot) {
    Entry** entries = newBlockEntries();
    if (!entries) {
        lose();
        return false;
    }
    const auto moved = static_cast<std::uint32_t>(blocks_[block].count - slot);
    try {
        // The insertion may move the Block records, so the old block is reached by its number
        // afterwards, not by a reference kept from before.
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, {entries, moved});
    } catch (const std::bad_alloc&) {
        freeBlockEntries(entries);
        lose();
        return false;
    }
    std::memcpy(entries, blocks_[block].entries + slot, moved * sizeof *entries);
    blocks_[block].count -= moved;
    return true;
}

// Leaves count_ alone: the block's entries must already be moved elsewhere or counted off.
void OrderIndex::removeBlock(std::size_t block) {
    freeBlockEntries(blocks_[block].entries);
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
}

// Returns where the entry ended up, which can differ from the place asked for, or end() when the
// index is lost. Places found earlier may no longer fit afterwards.
IndexPlace OrderIndex::insert(IndexPlace place, Entry* entry) {
    if (lost_) return end();
    if (blocks_.empty()) {
        appendToNewBlock(entry);
        return lost_ ? end() : begin();
    }
    if (place.block == blocks_.size()) {
        place = {blocks_.size() - 1, blocks_.back().count};
    } else if (place.slot == 0 && place.block > 0 && blocks_[place.block - 1].count < capacity_) {
        // In front of a block's first entry: behind the last of the block before, which
        // moves nothing.
        --place.block;
        place.slot = blocks_[place.block].count;
    }
    if (blocks_[place.block].count == capacity_) {
        const bool behind = place.slot == capacity_;
        if (behind && place.block + 1 < blocks_.size() &&
            blocks_[place.block + 1].count < capacity_) {
            place = {place.block + 1, 0};
        } else if (place.slot > 0 && place.block > 0 &&
                   blocks_[place.block - 1].count < capacity_) {
            // The entries in front of the place go to the block before, as far as it has
            // room: a merge that places entries between those of full blocks fills each
            // block again before it needs a new one.
            Block& before = blocks_[place.block - 1];
            Block& full = blocks_[place.block];
            // With capacity 8, slot 3 and 6 entries in the block before, min(3, 2) = 2 move over;
            // the place becomes slot 1 of a block now holding 6.
            const std::size_t moved = std::min(place.slot, capacity_ - before.count);
            std::memcpy(before.entries + before.count, full.entries, moved * sizeof *full.entries);
            std::memmove(full.entries, full.entries + moved,
                         (full.count - moved) * sizeof *full.entries);
            before.count += static_cast<std::uint32_t>(moved);
            full.count -= static_cast<std::uint32_t>(moved);
            place.slot -= moved;
        } else if (!behind && place.block + 1 < blocks_.size() &&
                   blocks_[place.block + 1].count < capacity_) {
            // The entries behind the place go to the front of the next block.
            Block& full = blocks_[place.block];
            Block& after = blocks_[place.block + 1];
            // Only entries at or behind the place move, so its slot stays valid.
            const std::size_t moved = std::min(full.count - place.slot, capacity_ - after.count);
            std::memmove(after.entries + moved, after.entries, after.count * sizeof *after.entries);
            std::memcpy(after.entries, full.entries + full.count - moved,
                        moved * sizeof *full.entries);
            after.count += static_cast<std::uint32_t>(moved);
            full.count -= static_cast<std::uint32_t>(moved);
        } else {
            // Entries placed one behind the other fill a block before the next is begun;
            // elsewhere neither part of a split is left below a quarter.
            const std::size_t split =
                behind ? capacity_
                       : std::clamp(place.slot, capacity_ / 4, capacity_ - capacity_ / 4);
            if (!splitBlock(place.block, split)) return end();
            if (place.slot > split || split == capacity_)
                place = {place.block + 1, place.slot - split};
        }
    }
    Block& block = blocks_[place.block];
    std::memmove(block.entries + place.slot + 1, block.entries + place.slot,
                 (block.count - place.slot) * sizeof *block.entries);
    block.entries[place.slot] = entry;
    ++block.count;
    ++count_;
    return place;
}

// The slot must hold an entry; only the block number is checked. An emptied block is removed at
// once, so no empty block remains.
void OrderIndex::erase(IndexPlace place) {
    if (lost_ || place.block >= blocks_.size()) return;
    Block& block = blocks_[place.block];
    std::memmove(block.entries + place.slot, block.entries + place.slot + 1,
                 (block.count - place.slot - 1) * sizeof *block.entries);
    --block.count;
    --count_;
    if (block.count == 0) {
        removeBlock(place.block);
        return;
    }
    if (block.count >= capacity_ / 4) return;
    // A block gone small joins a neighbour, so that few blocks stand mostly empty; the
    // joined block keeps room for a quarter more.
    const std::size_t most = capacity_ - capacity_ / 4;
    // The block before is tried first, then the one behind. Either way `into` precedes `from`, so
    // appending keeps the order. With capacity 8, a block down to 1 entry joins a neighbour of at
    // most 5.
    std::size_t into = place.block, from = place.block + 1;
    if (place.block > 0 && blocks_[place.block - 1].count + block.count <= most)
        into = place.block - 1, from = place.block;
    else if (from >= blocks_.size() || block.count + blocks_[from].count > most)
        return;
    Block& kept = blocks_[into];
    std::memcpy(kept.entries + kept.count, blocks_[from].entries,
                blocks_[from].count * sizeof *kept.entries);
    kept.count += blocks_[from].count;
    removeBlock(from);
}

// Calls `take` with 0 to count - 1 in turn, filling the last block in runs. With capacity 8, 6
// entries in the last block and 10 to add, it writes 2, opens a block with 1, then writes 7. Stops
// early if the index is lost.
template <class Take> void OrderIndex::appendEach(std::size_t count, Take take) {
    for (std::size_t done = 0; done < count && !lost_;) {
        if (blocks_.empty() || blocks_.back().count == capacity_) {
            appendToNewBlock(take(done++));
            continue;
        }
        Block& last = blocks_.back();
        const std::size_t run = std::min(count - done, capacity_ - last.count);
        for (std::size_t i = 0; i < run; ++i) last.entries[last.count + i] = take(done + i);
        last.count += static_cast<std::uint32_t>(run);
        count_ += run;
        done += run;
    }
}

// Stores the records' addresses, so they must stay where they are while the index is used.
void OrderIndex::appendAll(std::span<Entry> records) {
    appendEach(records.size(), [records](std::size_t i) { return &records[i]; });
}

// Copies the pointers from `first` up to but not including `last`; `last` may be the end place,
// one past the final block.
void OrderIndex::appendRange(const OrderIndex& from, IndexPlace first, IndexPlace last) {
    for (std::size_t b = first.block; b < from.blocks_.size() && b <= last.block; ++b) {
        const Block& block = from.blocks_[b];
        const std::size_t begin = b == first.block ? first.slot : 0;
        const std::size_t end = b == last.block ? last.slot : block.count;
        if (end <= begin) continue;
        Entry* const* entries = block.entries + begin;
        appendEach(end - begin, [entries](std::size_t i) { return entries[i]; });
    }
}

void OrderIndex::giveUp() {
    lose();
}

// Clearing first also lifts the lost state, so a rebuild is a fresh try after a failed allocation.
void OrderIndex::build(Entry* first) {
    clear();
    for (Entry* e = first; e && !lost_; e = e->next) append(e);
}

// Counts each block at full capacity however few entries it holds; the pool's spare blocks are
// left out.
std::size_t OrderIndex::heapBytes() const {
    return blocks_.capacity() * sizeof(Block) + blocks_.size() * capacity_ * sizeof(Entry*);
}

} // namespace kestralo
