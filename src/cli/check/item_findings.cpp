#include "item_findings.h"

#include "prefetch.h"
#include "prefetch_ring.h"
#include "store.h"

#include <bit>
#include <cstring>

namespace kestralo {

namespace {

// The mark of a slot that holds a group rather than one node.
constexpr std::uint32_t group_bit = 0x80000000u;

// Word by word, each read as it was written: most items part in their first word.
bool sameWords(const ItemWords& a, const ItemWords& b) {
    for (size_t j = 0; j < a.size(); ++j)
        if (a[j] != b[j]) return false;
    return true;
}

} // namespace

HeadingText::HeadingText(const char* item, int caret) {
    std::memcpy(text, item, static_cast<size_t>(caret));
    text[caret] = '\0';
}

ItemFacts::ItemFacts(std::span<const Entry* const> entries)
    : entries_(entries), facts_(entries.size()), slots_(std::bit_ceil(2 * entries.size() + 16)) {
    // One pass in the order of the list, reading a few entries ahead of the one placed:
    // the slot a read entry will want is asked for early, so that the table's memory
    // comes while the entries before it are placed.
    PrefetchRing<Pending> ring;
    ring.run(
        entries.size(),
        [&](size_t i) {
            // Both ends of the words read of the item: a record may straddle two lines.
            const char* item = entries[i]->description;
            prefetch(item);
            prefetch(item + sizeof(ItemWords) - 1);
        },
        [&](size_t i, Pending& pending, const Pending* before) { read(i, pending, before); },
        [&](size_t i, const Pending& pending) { place(i, pending); });
}

void ItemFacts::read(size_t i, Pending& pending, const Pending* before) {
    const char* item = entries_[i]->description;
    const size_t size = readItemWords(item, pending.words);
    pending.size = static_cast<unsigned char>(size);
    // The same bytes as the entry before: the same facts, a twin.
    if (before && before->size == size && sameWords(before->words, pending.words)) {
        pending.hash = before->hash;
        facts_[i] = facts_[i - 1];
        facts_[i].twin = true;
        facts_[i].heading_met = facts_[i].caret >= 0;
        return;
    }
    ItemShape shape;
    pending.hash = foldItemWords(pending.words, item, size, pending.key, shape);
    slots_.prefetchFor(pending.hash);
    // A twin folds as the entry before it, so only equal hashes need the entry order asked.
    const bool twin = before && pending.hash == before->hash &&
                      compareItems(entries_[i - 1]->description, entries_[i]->description) == 0;
    Facts& f = facts_[i];
    f = {-1,
         static_cast<unsigned char>(size),
         static_cast<signed char>(shape.caret),
         twin,
         shape.bad_blanks,
         false};
    f.heading_met = f.caret >= 0 && before && headingBytesBefore(i, pending, *before);
}

void ItemFacts::place(size_t i, const Pending& pending) {
    Facts& f = facts_[i];
    if (f.twin) { // the same form, the same first item
        f.near = facts_[i - 1].near;
        return;
    }
    const FoldedItem& key = pending.key;
    const size_t slot = slotOf(pending.hash, {key.bytes, key.size});
    if (const int first = firstItem(slots_.value(slot)); first >= 0) {
        const auto& leader = entries_[first]->description;
        const auto& item = entries_[i]->description;
        if (std::strcmp(leader, item) != 0 && compareItems(leader, item) != 0) f.near = first;
    }
    join(slot, pending.hash, static_cast<int>(i));
    if (f.caret >= 0 && !f.heading_met) {
        const std::string_view heading(key.bytes, key.heading_size);
        const std::uint64_t hash = hashOfFoldedPrefix(heading);
        join(slotOf(hash, heading), hash, static_cast<int>(entries_.size() + i));
    }
}

size_t ItemFacts::slotOf(std::uint64_t hash, std::string_view fold) const {
    return slots_.find(hash, [&](std::uint32_t held) {
        // Rare: the same form, or another whose hash shares its high half.
        FoldedItem known;
        ItemShape shape;
        foldItem(nodeText(firstNode(held)), known, shape);
        return std::string_view(known.bytes, known.size) == fold;
    });
}

int ItemFacts::firstNode(std::uint32_t held) const {
    if (held == 0) return -1;
    return held & group_bit ? groups_[held & ~group_bit].first_node : static_cast<int>(held - 1);
}

int ItemFacts::firstItem(std::uint32_t held) const {
    if (held & group_bit) return groups_[held & ~group_bit].first_item;
    const int node = firstNode(held);
    return node >= 0 && isItem(node) ? node : -1;
}

void ItemFacts::join(size_t slot, std::uint64_t hash, int node) {
    const std::uint32_t low = slots_.value(slot);
    if (low == 0) {
        slots_.set(slot, hash, static_cast<std::uint32_t>(node + 1));
        return;
    }
    std::uint32_t group = low & ~group_bit;
    if (!(low & group_bit)) { // a second node: the form becomes a group
        const int first = static_cast<int>(low - 1);
        group = static_cast<std::uint32_t>(groups_.size());
        groups_.push_back({isItem(first) ? first : -1, first, -1});
        slots_.set(slot, hash, group_bit | group);
    }
    Group& g = groups_[group];
    if (g.first_item < 0 && isItem(node)) g.first_item = node;
    members_.push_back({node, g.more});
    g.more = static_cast<int>(members_.size() - 1);
}

std::string_view ItemFacts::nodeText(int node) const {
    const auto count = static_cast<int>(entries_.size());
    return node < count ? item(node) : item(node - count).substr(0, caret(node - count));
}

bool ItemFacts::headingBytesBefore(size_t entry, const Pending& pending,
                                   const Pending& before) const {
    const Facts& above = facts_[entry - 1];
    const size_t size = above.caret >= 0 ? above.caret : above.size;
    if (size != static_cast<size_t>(facts_[entry].caret)) return false;
    // The first `size` bytes of the two items, a word at a time.
    const size_t whole = size / sizeof(std::uint64_t);
    for (size_t j = 0; j < whole; ++j)
        if (pending.words[j] != before.words[j]) return false;
    const size_t rest = size % sizeof(std::uint64_t);
    return rest == 0 || ((pending.words[whole] ^ before.words[whole]) &
                         ((std::uint64_t{1} << (8 * rest)) - 1)) == 0;
}

bool ItemFacts::names(std::string_view text) const {
    // Texts equal in the entry order fold alike and are as long.
    if (text.size() >= sizeof(Entry::description)) return false;
    FoldedItem key;
    ItemShape shape;
    const std::uint64_t hash = foldItem(text, key, shape);
    const std::uint32_t held = slots_.value(slotOf(hash, {key.bytes, key.size}));
    if (held == 0) return false;
    char wanted[sizeof(Entry::description)] = {};
    std::memcpy(wanted, text.data(), text.size());
    auto equal = [&](int node) {
        if (isItem(node)) return compareItems(entries_[node]->description, wanted) == 0;
        const int entry = node - static_cast<int>(entries_.size());
        return compareItems(HeadingText(entries_[entry]->description, caret(entry)).text, wanted) ==
               0;
    };
    if (equal(firstNode(held))) return true;
    if (!(held & group_bit)) return false;
    for (int m = groups_[held & ~group_bit].more; m >= 0; m = members_[m].next)
        if (equal(members_[m].node)) return true;
    return false;
}

} // namespace kestralo
