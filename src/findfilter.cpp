#include "findfilter.h"

#include "store.h"

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestralo {

QuickTest makeQuickTest(const unsigned char* weights, std::size_t length) {
    QuickTest q{};
    q.length = length;
    for (std::size_t k = 0; k < 2; ++k) {
        const unsigned char weight = k < length ? weights[k] : 0;
        // The ASCII byte of that weight stands for all its forms; a weight that only bytes
        // from 0x80 on have gets 0x80, which the test passes as a high byte anyway.
        unsigned char ascii = 0x80;
        for (int c = 1; c < 0x80; ++c)
            if (orderKey(static_cast<unsigned char>(c)) == weight)
                ascii = static_cast<unsigned char>(c);
        bool letter = ascii >= 'a' && ascii <= 'z';
        q.spread[k] = letter ? 0x20 : 0;
        q.lower[k] = ascii;
    }
    return q;
}

namespace {

// The test reads the two fields as the 66 bytes at the start of a record (the ones
// after each terminator included): the item text in bytes 0 to 35, the references in
// 36 to 65, the first 64 of them with vector loads and the last two one by one.
constexpr int item_bytes = sizeof(index_item::description);
constexpr int vector_bytes = 64;
static_assert(offsetof(index_item, description) == 0);
static_assert(offsetof(index_item, references) == item_bytes && item_bytes == 36);
static_assert(item_bytes + sizeof(index_item::references) == record_bytes);
static_assert(record_bytes == vector_bytes + 2);

unsigned classify(uint64_t starts, unsigned tail_starts) {
    constexpr uint64_t item_bits = (uint64_t{1} << item_bytes) - 1;
    unsigned hits = 0;
    if (starts & item_bits) hits |= hit_item;
    if ((starts & ~item_bits) || tail_starts) hits |= hit_references;
    return hits;
}

// Where the bytes of a record stand for the needle's first two letters, and where they are
// from 0x80 on: such a byte may be a form of any letter, or a ligature holding both.
struct Marks {
    uint64_t first, second, high;
};

#if defined(__SSE2__)
Marks marks64(const unsigned char* bytes, const QuickTest& n) {
    const __m128i spread0 = _mm_set1_epi8(static_cast<char>(n.spread[0]));
    const __m128i lower0 = _mm_set1_epi8(static_cast<char>(n.lower[0]));
    const __m128i spread1 = _mm_set1_epi8(static_cast<char>(n.spread[1]));
    const __m128i lower1 = _mm_set1_epi8(static_cast<char>(n.lower[1]));
    Marks m{0, 0, 0};
    auto bits = [](__m128i v) {
        return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    };
    for (int offset = 0; offset < 64; offset += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
        m.high |= bits(v) << offset;
        m.first |= bits(_mm_cmpeq_epi8(_mm_or_si128(v, spread0), lower0)) << offset;
        m.second |= bits(_mm_cmpeq_epi8(_mm_or_si128(v, spread1), lower1)) << offset;
    }
    m.first |= m.high;
    m.second |= m.high;
    return m;
}
#else
Marks marks64(const unsigned char* bytes, const QuickTest& n) {
    Marks m{0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        const uint64_t high = bytes[i] >= 0x80;
        m.high |= high << i;
        m.first |= (high | ((bytes[i] | n.spread[0]) == n.lower[0])) << i;
        m.second |= (high | ((bytes[i] | n.spread[1]) == n.lower[1])) << i;
    }
    return m;
}
#endif

} // namespace

unsigned mayHold(const index_item& rec, const QuickTest& n) {
    if (n.length == 0) return hit_item | hit_references;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    auto high = [&](int i) { return bytes[i] >= 0x80; };
    auto at = [&](int i, int k) { return high(i) || (bytes[i] | n.spread[k]) == n.lower[k]; };
    const Marks m = marks64(bytes, n);
    if (n.length == 1) return classify(m.first, at(64, 0) || at(65, 0));
    // A start at i needs the second letter at i + 1, unless byte i is high; byte 64 comes
    // from the tail.
    uint64_t starts =
        m.first & ((m.second >> 1) | (static_cast<uint64_t>(at(64, 1)) << 63) | m.high);
    return classify(starts, (at(64, 0) && (at(65, 1) || high(64))) || high(65));
}

} // namespace kestralo
