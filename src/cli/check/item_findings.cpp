#include "item_findings.h"

#include "bytes8.h"
#include "folded_hash.h"
#include "store.h"

#include <array>
#include <bit>
#include <cstring>

namespace kestralo {

namespace {

// How many entries ahead the pass asks for the slot it will read.
constexpr size_t prefetch_ahead = 8;

// The mark of a slot that holds a group rather than one node.
constexpr std::uint32_t group_bit = 0x80000000u;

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

// Word by word, each read as it was written: most items part in their first word.
bool sameWords(const ItemFacts::ItemWords& a, const ItemFacts::ItemWords& b) {
    for (size_t j = 0; j < a.size(); ++j)
        if (a[j] != b[j]) return false;
    return true;
}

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

// The bytes of a word that equal `byte`, one bit each, the lowest byte's lowest.
unsigned bytesEqual(std::uint64_t word, unsigned char byte) {
    return Bytes8::maskOf(Bytes8(word).equal(byte));
}

// Reads an item from its record, where its field and the one behind give whole words to
// read; the terminator is found a word at a time and the bytes behind it cleared. The size.
size_t readItemWords(const char* description, ItemFacts::ItemWords& word) {
    static_assert(sizeof word <= sizeof(Entry::description) + sizeof(Entry::references));
    std::memcpy(word.data(), description, sizeof word);
    size_t size = 0;
    size_t j = 0;
    for (; j < word.size(); ++j) {
        if (const std::uint64_t ends = Bytes8(word[j]).zeros()) {
            const auto at = static_cast<int>(Bytes8::firstPlace(ends));
            size += static_cast<size_t>(at);
            word[j] &= at ? ~std::uint64_t{0} >> (64 - 8 * at) : 0;
            break;
        }
        size += sizeof(std::uint64_t);
    }
    for (++j; j < word.size(); ++j) word[j] = 0;
    return size;
}

// What each byte gives the folded text where blanks stand alone: its weight, a blank for
// a blank.
const std::array<unsigned char, 256>& foldBytes() {
    static const std::array<unsigned char, 256> bytes = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 256; ++c) table[c] = orderKey(static_cast<unsigned char>(c));
        table[' '] = ' ';
        return table;
    }();
    return bytes;
}

// Folds an item read as words (`text` its record's field): blanks and carets are found a
// word at a time, and where each blank stands alone between two letters the folded item
// is the item byte for byte, with no branch per byte.
std::uint64_t foldItemWords(const ItemFacts::ItemWords& word, const char* text, size_t size,
                            ItemFacts::Folded& key, ItemShape& shape) {
    const size_t words = (size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    std::uint64_t blanks = 0, carets = 0;
    for (size_t j = 0; j < words; ++j) {
        blanks |= std::uint64_t{bytesEqual(word[j], ' ')} << (8 * j);
        carets |= std::uint64_t{bytesEqual(word[j], '^')} << (8 * j);
    }
    const std::uint64_t last = size ? std::uint64_t{1} << (size - 1) : 0;
    const bool ends_blank = (blanks & 1) || (blanks & last);
    const bool doubled = blanks & (blanks >> 1);
    if (ends_blank || doubled || (blanks & (carets >> 1)) || (blanks & (carets << 1)))
        return scanItem({text, size}, key, shape);
    // No blank stands by a caret, so the first two carets part no blank either.
    shape.caret = carets ? std::countr_zero(carets) : -1;
    shape.bad_blanks = false;
    const auto& fold = foldBytes();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::uint64_t hash = hash_seed;
    for (size_t j = 0; j < words; ++j) {
        std::uint64_t folded = 0;
        for (size_t b = 0; b < sizeof(std::uint64_t); ++b)
            folded |= std::uint64_t{fold[bytes[j * sizeof folded + b]]} << (8 * b);
        const size_t left = size - j * sizeof(std::uint64_t);
        if (left < sizeof(std::uint64_t)) folded &= (std::uint64_t{1} << (8 * left)) - 1;
        std::memcpy(key.bytes + j * sizeof folded, &folded, sizeof folded);
        hash = hashWord(hash, folded);
    }
    key.size = size;
    key.heading_size = shape.caret >= 0 ? static_cast<size_t>(shape.caret) : size;
    return hashFinish(hash, size);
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

ItemFacts::ItemFacts(std::span<const Entry* const> entries)
    : entries_(entries), facts_(entries.size()) {
    const size_t count = entries.size();
    slots_.assign(std::bit_ceil(2 * count + 16), 0);
    mask_ = slots_.size() - 1;
    // One pass in the order of the list, reading a few entries ahead of the one placed:
    // the slot a read entry will want is asked for early, so that the table's memory
    // comes while the entries before it are placed.
    std::array<Pending, 2 * prefetch_ahead> ring;
    const size_t ring_mask = ring.size() - 1;
    for (size_t i = 0; i < count + prefetch_ahead; ++i) {
        if (i + 2 * prefetch_ahead < count) {
            // Both ends of the words read of the item: a record may straddle two lines.
            const char* item = entries[i + 2 * prefetch_ahead]->description;
            __builtin_prefetch(item);
            __builtin_prefetch(item + sizeof(ItemWords) - 1);
        }
        if (i < count) read(i, ring[i & ring_mask], i > 0 ? &ring[(i - 1) & ring_mask] : nullptr);
        if (i >= prefetch_ahead) place(i - prefetch_ahead, ring[(i - prefetch_ahead) & ring_mask]);
    }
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
    __builtin_prefetch(&slots_[pending.hash & mask_]);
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
    const Folded& key = pending.key;
    const size_t slot = slotOf(pending.hash, {key.bytes, key.size});
    if (const int first = firstItem(slots_[slot]); first >= 0) {
        const auto& leader = entries_[first]->description;
        const auto& item = entries_[i]->description;
        if (std::strcmp(leader, item) != 0 && compareItems(leader, item) != 0) f.near = first;
    }
    join(slot, pending.hash, static_cast<int>(i));
    if (f.caret >= 0 && !f.heading_met) {
        const std::string_view heading(key.bytes, key.heading_size);
        const std::uint64_t hash = hashOfPrefix(heading);
        join(slotOf(hash, heading), hash, static_cast<int>(entries_.size() + i));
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
        scanItem(nodeText(firstNode(held)), known, shape);
        if (std::string_view(known.bytes, known.size) == fold) return slot;
    }
}

int ItemFacts::firstNode(std::uint64_t held) const {
    const auto low = static_cast<std::uint32_t>(held);
    if (low == 0) return -1;
    return low & group_bit ? groups_[low & ~group_bit].first_node : static_cast<int>(low - 1);
}

int ItemFacts::firstItem(std::uint64_t held) const {
    const auto low = static_cast<std::uint32_t>(held);
    if (low & group_bit) return groups_[low & ~group_bit].first_item;
    const int node = firstNode(held);
    return node >= 0 && isItem(node) ? node : -1;
}

void ItemFacts::join(size_t slot, std::uint64_t hash, int node) {
    const std::uint64_t tag = std::uint64_t{hashTag(hash)} << 32;
    const auto low = static_cast<std::uint32_t>(slots_[slot]);
    if (low == 0) {
        slots_[slot] = tag | static_cast<std::uint32_t>(node + 1);
        return;
    }
    std::uint32_t group = low & ~group_bit;
    if (!(low & group_bit)) { // a second node: the form becomes a group
        const int first = static_cast<int>(low - 1);
        group = static_cast<std::uint32_t>(groups_.size());
        groups_.push_back({isItem(first) ? first : -1, first, -1});
        slots_[slot] = tag | group_bit | group;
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
    Folded key;
    ItemShape shape;
    const std::uint64_t hash = scanItem(text, key, shape);
    const std::uint64_t held = slots_[slotOf(hash, {key.bytes, key.size})];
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
    const auto low = static_cast<std::uint32_t>(held);
    if (!(low & group_bit)) return false;
    for (int m = groups_[low & ~group_bit].more; m >= 0; m = members_[m].next)
        if (equal(members_[m].node)) return true;
    return false;
}

} // namespace kestralo
