#include "check_items.h"

#include "check_hash.h"
#include "store.h"

#include <array>
#include <bit>
#include <cstring>

namespace kestralo {

namespace {

// How many entries ahead the second pass asks for the slot it will read.
constexpr size_t prefetch_ahead = 8;

// Blanks and parts of an item as the report sees them: a heading, a sub-heading and a
// sub-sub-heading, the first two carets parting them, any later caret part of the last.
struct ItemShape {
    int caret = -1;
    bool bad_blanks = false;
};

// Folded bytes gathered into words, each word stored and hashed once it is full: what
// hashPadded gives for the bytes and their padding.
class FoldWriter {
  public:
    explicit FoldWriter(char* out) : out_(out) {}
    void put(unsigned char weight) {
        word_ |= std::uint64_t{weight} << (8 * (size_ % sizeof word_));
        last_ = weight;
        if (++size_ % sizeof word_ == 0) flushWord();
    }
    size_t size() const { return size_; }
    unsigned char last() const { return last_; }
    // Stores the last word, zeros behind the bytes; the hash of them all.
    std::uint64_t finish() {
        if (size_ % sizeof word_ != 0) flushWord();
        return hashFinish(hash_, size_);
    }

  private:
    void flushWord() {
        std::memcpy(out_ + (size_ - 1) / sizeof word_ * sizeof word_, &word_, sizeof word_);
        hash_ = hashWord(hash_, word_);
        word_ = 0;
    }
    char* out_;
    size_t size_ = 0;
    std::uint64_t word_ = 0;
    std::uint64_t hash_ = hash_seed;
    unsigned char last_ = 0;
};

// Folds `text` (shorter than an item's field) into `key` and reads its shape in the same
// pass; returns the hash of the folded text.
std::uint64_t scanItem(std::string_view text, ItemFacts::Folded& key, ItemShape& shape) {
    const unsigned char caret_weight = orderKey('^');
    FoldWriter fold(key.bytes);
    shape = {};
    size_t heading_size = std::string_view::npos;
    size_t part_start = 0;
    int levels = 1;
    bool blank = true; // leading blanks go
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == ' ') {
            if (k == part_start || text[k - 1] == ' ') shape.bad_blanks = true;
            blank = true;
            continue;
        }
        const unsigned char weight = orderKey(static_cast<unsigned char>(c));
        if (weight == caret_weight) {
            if (shape.caret < 0) {
                shape.caret = static_cast<int>(k);
                heading_size = fold.size();
            }
            if (levels < 3) {
                if (k > part_start && text[k - 1] == ' ') shape.bad_blanks = true;
                ++levels;
                part_start = k + 1;
            }
        } else if (blank && fold.size() && fold.last() != caret_weight) {
            fold.put(' ');
        }
        blank = false;
        fold.put(weight);
    }
    if (text.size() > part_start && text.back() == ' ') shape.bad_blanks = true;
    const std::uint64_t hash = fold.finish();
    key.size = fold.size();
    key.heading_size = heading_size == std::string_view::npos ? key.size : heading_size;
    return hash;
}

// A heading's folded text is a prefix of its item's; its hash wants the zeros behind.
std::uint64_t hashOfPrefix(std::string_view fold) {
    char padded[sizeof(ItemFacts::Folded::bytes)] = {};
    if (!fold.empty()) std::memcpy(padded, fold.data(), fold.size());
    return hashPadded(padded, fold.size());
}

} // namespace

HeadingText::HeadingText(const char* item, int caret) {
    std::memcpy(text, item, static_cast<size_t>(caret));
    text[caret] = '\0';
}

ItemFacts::ItemFacts(std::span<const index_item* const> entries)
    : entries_(entries), facts_(entries.size()) {
    const size_t count = entries.size();
    slots_.assign(std::bit_ceil(2 * count + 16), 0);
    mask_ = slots_.size() - 1;
    groups_.reserve(count);
    members_.reserve(count);
    // One pass in the order of the list, reading a few entries ahead of the one placed:
    // the slot a read entry will want is asked for early, so that the table's memory
    // comes while the entries before it are placed.
    std::array<Pending, 2 * prefetch_ahead> ring;
    const size_t ring_mask = ring.size() - 1;
    for (size_t i = 0; i < count + prefetch_ahead; ++i) {
        if (i < count) read(i, ring[i & ring_mask], i > 0 ? ring[(i - 1) & ring_mask].hash : 0);
        if (i >= prefetch_ahead) place(i - prefetch_ahead, ring[(i - prefetch_ahead) & ring_mask]);
    }
}

void ItemFacts::read(size_t i, Pending& pending, std::uint64_t hash_before) {
    const char* item = entries_[i]->description;
    // The same bytes as the entry before: the same facts, a twin.
    if (i > 0 && std::strcmp(entries_[i - 1]->description, item) == 0) {
        pending.hash = hash_before;
        facts_[i] = facts_[i - 1];
        facts_[i].twin = true;
        return;
    }
    const std::string_view text(item);
    ItemShape shape;
    pending.hash = scanItem(text, pending.key, shape);
    __builtin_prefetch(&slots_[pending.hash & mask_]);
    // A twin folds as the entry before it, so only equal hashes need the entry order asked.
    const bool twin = i > 0 && pending.hash == hash_before &&
                      compareItems(entries_[i - 1]->description, item) == 0;
    facts_[i] = {-1, static_cast<unsigned char>(text.size()), static_cast<signed char>(shape.caret),
                 twin, shape.bad_blanks};
}

void ItemFacts::place(size_t i, const Pending& pending) {
    Facts& f = facts_[i];
    if (f.twin) { // the same group, the same first item
        f.near = facts_[i - 1].near;
        return;
    }
    const Folded& key = pending.key;
    const int group = groupOf(pending.hash, {key.bytes, key.size}, static_cast<int>(i));
    const int first = groups_[group].first_item;
    if (first < 0) {
        groups_[group].first_item = static_cast<int>(i);
    } else {
        const char* leader = entries_[first]->description;
        const char* item = entries_[i]->description;
        if (std::strcmp(leader, item) != 0 && compareItems(leader, item) != 0) f.near = first;
    }
    addMember(group, static_cast<int>(i));
    if (f.caret >= 0 && !headingMetBefore(i)) {
        const std::string_view heading(key.bytes, key.heading_size);
        const auto node = static_cast<int>(entries_.size() + i);
        addMember(groupOf(hashOfPrefix(heading), heading, node), node);
    }
}

size_t ItemFacts::slotOf(std::uint64_t hash, std::string_view fold) const {
    for (size_t slot = hash & mask_;; slot = (slot + 1) & mask_) {
        const std::uint64_t held = slots_[slot];
        if (held == 0) return slot;
        if (hashTag(held) != hashTag(hash)) continue;
        // Rare: the same form, or another whose hash shares its high half.
        Folded known;
        ItemShape shape;
        scanItem(nodeText(groups_[static_cast<std::uint32_t>(held) - 1].first_node), known, shape);
        if (std::string_view(known.bytes, known.size) == fold) return slot;
    }
}

std::string_view ItemFacts::nodeText(int node) const {
    const auto count = static_cast<int>(entries_.size());
    return node < count ? item(node) : item(node - count).substr(0, caret(node - count));
}

int ItemFacts::groupOf(std::uint64_t hash, std::string_view fold, int node) {
    const size_t slot = slotOf(hash, fold);
    if (slots_[slot] != 0) return static_cast<int>(static_cast<std::uint32_t>(slots_[slot]) - 1);
    groups_.push_back({-1, -1, node});
    slots_[slot] = std::uint64_t{hashTag(hash)} << 32 | static_cast<std::uint32_t>(groups_.size());
    return static_cast<int>(groups_.size() - 1);
}

void ItemFacts::addMember(int group, int node) {
    Group& g = groups_[group];
    members_.push_back({node, g.members});
    g.members = static_cast<int>(members_.size() - 1);
}

bool ItemFacts::headingMetBefore(size_t entry) const {
    if (entry == 0) return false;
    const Facts& before = facts_[entry - 1];
    const size_t size = before.caret >= 0 ? before.caret : before.size;
    return size == static_cast<size_t>(facts_[entry].caret) &&
           std::memcmp(entries_[entry]->description, entries_[entry - 1]->description, size) == 0;
}

bool ItemFacts::names(std::string_view text) const {
    // Texts equal in the entry order fold alike and are as long.
    if (text.size() >= sizeof(index_item::description)) return false;
    Folded key;
    ItemShape shape;
    const std::uint64_t hash = scanItem(text, key, shape);
    const std::uint64_t held = slots_[slotOf(hash, {key.bytes, key.size})];
    if (held == 0) return false;
    char wanted[sizeof(index_item::description)];
    std::memcpy(wanted, text.data(), text.size());
    wanted[text.size()] = '\0';
    const Group& group = groups_[static_cast<std::uint32_t>(held) - 1];
    const size_t count = entries_.size();
    for (int m = group.members; m >= 0; m = members_[m].next) {
        const auto node = static_cast<size_t>(members_[m].node);
        if (node < count) {
            if (compareItems(entries_[node]->description, wanted) == 0) return true;
        } else {
            const size_t entry = node - count;
            const HeadingText heading(entries_[entry]->description, facts_[entry].caret);
            if (compareItems(heading.text, wanted) == 0) return true;
        }
    }
    return false;
}

} // namespace kestralo
