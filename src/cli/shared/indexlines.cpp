#include "indexlines.h"

#include "bytes8.h"
#include "filters.h"
#include "store.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kestralo {

ItemLevels itemLevels(std::string_view item) {
    ItemLevels levels;
    // One pass over the bytes: an item is too short for a library search to pay.
    size_t start = 0;
    for (size_t i = 0; i < item.size() && levels.count < max_levels - 1; ++i) {
        if (item[i] != '^') continue;
        levels.part[levels.count++] = item.substr(start, i - start);
        start = i + 1;
    }
    levels.part[levels.count++] = item.substr(start);
    return levels;
}

char letterGroup(std::string_view heading) {
    // The letter of each leading weight, worked out once: every heading asks.
    static const auto letters = [] {
        std::array<char, 256> table{};
        for (char letter = 'Z'; letter >= 'A'; --letter)
            table[orderKey(static_cast<unsigned char>(letter))] = letter;
        return table;
    }();
    if (heading.empty()) return 0;
    return letters[orderKey(static_cast<unsigned char>(heading[0]))];
}

namespace {

// Whether two texts whose bytes are the same up to a pair that differs, `x` and `y` (0 for
// the end of a text), surely differ in the entry order: they do when the two weigh
// differently and neither is a ligature, since equal texts have the same weights letter
// by letter. False where only the full comparison can tell.
const std::array<bool, 256> one_weight = [] {
    std::array<bool, 256> table{};
    unsigned char weights[2];
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        table[byte] = primaryWeights(std::string_view(&c, 1), weights) == 1;
    }
    return table;
}();

bool differAt(unsigned char x, unsigned char y) {
    return one_weight[x] && one_weight[y] && orderKey(x) != orderKey(y);
}

// Two parts of items (each shorter than an item) in the entry order. Only parts that
// part on bytes of the same weight are copied out to be compared in full.
bool samePart(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < common && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return true;
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
    if (differAt(x, y)) return false;
    char p[sizeof(Entry::description)] = {}, q[sizeof(Entry::description)] = {};
    std::memcpy(p, a.data(), std::min(a.size(), sizeof p - 1));
    std::memcpy(q, b.data(), std::min(b.size(), sizeof q - 1));
    return compareItems(p, q) == 0;
}

// Words of eight bytes (bytes8.h): what tells apart the texts of records fastest.
// The eight bytes of a field at `start`, the first the lowest.
template <size_t size> Bytes8 wordAt(const char (&text)[size], size_t start) {
    static_assert(size >= sizeof(std::uint64_t));
    return Bytes8::load(text + start);
}

using PartSpans = IndexLineWalk::PartSpans;

// Where the levels of an item lie, read eight bytes at a time for its carets and its end.
PartSpans partsOf(const char (&item)[sizeof(Entry::description)]) {
    std::uint64_t packed = 0;
    int count = 0;
    auto add = [&](size_t start, size_t end) {
        packed |= (start | (end - start) << 8) << 16 * count++;
    };
    auto spans = [&] { return PartSpans{packed | static_cast<std::uint64_t>(count) << 48}; };
    size_t start = 0;
    for (size_t at = 0; at < sizeof item; at += 8) {
        // The last word overlaps the one before: its bytes seen already are left out.
        const size_t word_start = std::min(at, sizeof item - 8);
        const std::uint64_t unseen = ~std::uint64_t{0} << 8 * (at - word_start);
        const Bytes8 word = wordAt(item, word_start);
        const std::uint64_t end = word.firstZero() & unseen;
        std::uint64_t carets = word.equal('^') & unseen;
        if (end) carets &= (end & (~end + 1)) - 1; // those before the end
        for (; carets && count < max_levels - 1; carets &= carets - 1) {
            const size_t caret = word_start + Bytes8::firstPlace(carets);
            add(start, caret);
            start = caret + 1;
        }
        if (end) {
            add(start, word_start + Bytes8::firstPlace(end));
            return spans();
        }
    }
    const ItemLevels levels = itemLevels(item);
    for (int level = 0; level < levels.count; ++level) {
        const auto part_start = static_cast<size_t>(levels.part[level].data() - item);
        add(part_start, part_start + levels.part[level].size());
    }
    return spans();
}

// The length of the text of a field of a record, read eight bytes at a time.
template <size_t size> size_t textLength(const char (&text)[size]) {
    for (size_t at = 0; at < size; at += 8) {
        const size_t word_start = std::min(at, size - 8);
        const std::uint64_t end = wordAt(text, word_start).firstZero();
        if (end) return word_start + Bytes8::firstPlace(end);
    }
    return std::strlen(text);
}

// How two items compare: the same or not in the entry order (compareItems gives 0), and
// how many bytes at their front are equal (0 where that was not worked out).
struct ItemMatch {
    bool same;
    size_t shared;
};

// The bytes are compared eight at a time to where they first differ or end, which settles
// most pairs.
ItemMatch matchItems(const char (&a)[sizeof(Entry::description)],
                     const char (&b)[sizeof(Entry::description)]) {
    for (size_t at = 0; at < sizeof a; at += 8) {
        // The last word overlaps the one before, whose bytes are all equal, none zero.
        const size_t start = std::min(at, sizeof a - 8);
        const Bytes8 x = wordAt(a, start), y = wordAt(b, start);
        // The first byte that differs, or that ends the first text.
        const std::uint64_t stop = (x.bits() ^ y.bits()) | x.firstZero();
        if (!stop) continue;
        const size_t i = start + Bytes8::firstPlace(stop);
        if (a[i] == b[i]) return {true, i}; // both end here
        if (differAt(static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i])))
            return {false, i};
        return {compareItems(a, b) == 0, i};
    }
    return {compareItems(a, b) == 0, 0};
}

} // namespace

bool EntrySelection::selects(const Entry* rec) const {
    return (!page || pageMatches(rec, page)) && (!item || itemMatches(rec, item));
}

bool IndexLineWalk::nextEntry() {
    if (!coming_) return false;
    const Entry* rec = coming_;
    coming_ = entries_.after(rec);
    // Its twins follow it: their references join its own, and they give no lines.
    references_ = {rec->references, textLength(rec->references)};
    bool joined = false;
    const size_t shared = shared_;
    for (; coming_; coming_ = entries_.after(coming_)) {
        const Entry* twin = coming_;
        const ItemMatch match = matchItems(rec->description, twin->description);
        shared_ = match.shared;
        if (!match.same) break;
        if (!twin->references[0]) continue;
        if (references_.empty()) {
            references_ = {twin->references, textLength(twin->references)};
            continue;
        }
        if (!joined) joined_.assign(references_);
        joined = true;
        joined_ += ", ";
        joined_ += twin->references;
        references_ = joined_;
    }
    const bool first = parts_.count() == 0;
    const PartSpans parts = partsOf(rec->description);
    // How many of the leading parts the lines above already show. A part in the same place
    // as theirs, within the bytes this item shares with the one above, is theirs byte for
    // byte.
    int shown = 0;
    for (; shown < parts.count() - 1 && shown < parts_.count(); ++shown) {
        const size_t start = parts.start(shown), length = parts.length(shown);
        if (start == parts_.start(shown) && length == parts_.length(shown) &&
            start + length <= shared)
            continue;
        const std::string_view above(head_->description + parts_.start(shown),
                                     parts_.length(shown));
        if (!samePart(above, {rec->description + start, length})) break;
    }
    if (shown == 0) {
        // A new heading: its letter group, or the one before it for a heading that
        // starts with no letter and follows the letters.
        const char letter = letterGroup({rec->description + parts.start(0), parts.length(0)});
        if (letter || first || group_ == 0) group_ = letter;
    }
    parts_ = parts;
    head_ = rec;
    level_ = shown;
    return true;
}

} // namespace kestralo
