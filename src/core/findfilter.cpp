#include "findfilter.h"

#include "bytes16.h"
#include "store.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kestralo {

QuickTest makeQuickTest(const unsigned char* weights, std::size_t length) {
    QuickTest q{};
    q.length = length;
    for (std::size_t k = 0; k < 2 && k < length; ++k) {
        // The ASCII byte of that weight stands for all its forms; a weight of a byte from
        // 0x80 on alone (a Greek letter, a sign) is that byte's.
        int byte = 0;
        for (int c = 255; c > 0; --c)
            if (orderKey(static_cast<unsigned char>(c)) == weights[k] && (byte >= 0x80 || !byte))
                byte = c;
        bool letter = byte >= 'a' && byte <= 'z';
        q.spread[k] = letter ? 0x20 : 0;
        q.lower[k] = static_cast<unsigned char>(byte);
    }
    for (int c = 0x80; c < 0x100; ++c) {
        const char byte = static_cast<char>(c);
        unsigned char own[2];
        const std::size_t count = primaryWeights({&byte, 1}, own);
        const bool two = length > 1;
        unsigned char& marks = q.high[c - 0x80];
        if (own[count - 1] == weights[0] || (!two && own[0] == weights[0])) marks |= high_first;
        if (two && own[0] == weights[1]) marks |= high_second;
        if (two && count == 2 && own[0] == weights[0] && own[1] == weights[1]) marks |= high_both;
    }
    return q;
}

namespace {

// The test reads the two fields as the 66 bytes at the start of a record (the ones
// after each terminator included): the item text in bytes 0 to 35, the references in
// 36 to 65, the first 64 of them with vector loads and the last two one by one.
constexpr int item_bytes = sizeof(Entry::description);
constexpr int vector_bytes = 64;
static_assert(offsetof(Entry, description) == 0);
static_assert(offsetof(Entry, references) == item_bytes && item_bytes == 36);
static_assert(item_bytes + sizeof(Entry::references) == record_bytes);
static_assert(record_bytes == vector_bytes + 2);

unsigned classify(uint64_t starts, unsigned tail_starts) {
    constexpr uint64_t item_bits = (uint64_t{1} << item_bytes) - 1;
    unsigned hits = 0;
    if (starts & item_bits) hits |= hit_item;
    if ((starts & ~item_bits) || tail_starts) hits |= hit_references;
    return hits;
}

// Bits of the bytes below 0x80 that stand for letter k, and of the bytes from 0x80 on.
struct Marks {
    uint64_t letter, high;
};

Marks marks64(const unsigned char* bytes, const QuickTest& n, int k) {
    const Bytes16 spread = Bytes16::every(n.spread[k]);
    const Bytes16 lower = Bytes16::every(n.lower[k]);
    Marks m{0, 0};
    for (int offset = 0; offset < vector_bytes; offset += 16) {
        const Bytes16 v = Bytes16::load(bytes + offset);
        m.letter |= static_cast<uint64_t>((v | spread).equal(lower).mask()) << offset;
        m.high |= static_cast<uint64_t>(v.mask()) << offset;
    }
    return m;
}

// The bytes from 0x80 on, marked by what they may stand for.
struct HighMarks {
    uint64_t first = 0, second = 0, both = 0;
};

HighMarks highMarks(const unsigned char* bytes, uint64_t high, const QuickTest& n) {
    HighMarks h;
    for (; high; high &= high - 1) {
        const int i = std::countr_zero(high);
        const unsigned marks = n.high[bytes[i] - 0x80];
        const uint64_t bit = uint64_t{1} << i;
        if (marks & high_first) h.first |= bit;
        if (marks & high_second) h.second |= bit;
        if (marks & high_both) h.both |= bit;
    }
    return h;
}

} // namespace

unsigned mayHold(const Entry& rec, const QuickTest& n) {
    if (n.length == 0) return hit_item | hit_references;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    auto has = [&](int i, int k, unsigned mark) {
        return bytes[i] >= 0x80 ? (n.high[bytes[i] - 0x80] & mark) != 0
                                : (bytes[i] | n.spread[k]) == n.lower[k];
    };
    const Marks m = marks64(bytes, n, 0);
    const HighMarks h = m.high ? highMarks(bytes, m.high, n) : HighMarks{};
    const uint64_t first = m.letter | h.first;
    if (n.length == 1) return classify(first, has(64, 0, high_first) || has(65, 0, high_first));
    // A start at i needs the second letter at i + 1, unless byte i holds both; byte 64 comes
    // from the tail, and a start at byte 65 can only be a ligature.
    auto holds_both = [&](int i) {
        return bytes[i] >= 0x80 && (n.high[bytes[i] - 0x80] & high_both) != 0;
    };
    const bool tail_starts =
        (has(64, 0, high_first) && has(65, 1, high_second)) || holds_both(64) || holds_both(65);
    if (!first && !h.both && !tail_starts) return 0;
    const uint64_t second = marks64(bytes, n, 1).letter | h.second;
    const uint64_t starts =
        (first & ((second >> 1) | (static_cast<uint64_t>(has(64, 1, high_second)) << 63))) | h.both;
    return classify(starts, tail_starts);
}

} // namespace kestralo
