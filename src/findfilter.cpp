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

#if defined(__SSE2__)
// Bit i set where byte i stands for needle letter k (both cases of a letter) or is high.
uint64_t marks64(const unsigned char* bytes, const QuickTest& n, int k) {
    const __m128i spread = _mm_set1_epi8(static_cast<char>(n.spread[k]));
    const __m128i lower = _mm_set1_epi8(static_cast<char>(n.lower[k]));
    uint64_t mask = 0;
    for (int offset = 0; offset < 64; offset += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
        // The byte's own top bit marks a high byte, as a match's all-ones does.
        __m128i marked = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, spread), lower), v);
        mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marked))) << offset;
    }
    return mask;
}

// Bit i set where byte i is from 0x80 on.
uint64_t high64(const unsigned char* bytes) {
    uint64_t mask = 0;
    for (int offset = 0; offset < 64; offset += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + offset));
        mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << offset;
    }
    return mask;
}
#else
uint64_t marks64(const unsigned char* bytes, const QuickTest& n, int k) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<uint64_t>(bytes[i] >= 0x80 || (bytes[i] | n.spread[k]) == n.lower[k])
                << i;
    return mask;
}

uint64_t high64(const unsigned char* bytes) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(bytes[i] >= 0x80) << i;
    return mask;
}
#endif

} // namespace

unsigned mayHold(const index_item& rec, const QuickTest& n) {
    if (n.length == 0) return hit_item | hit_references;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&rec);
    auto high = [&](int i) { return bytes[i] >= 0x80; };
    auto at = [&](int i, int k) { return high(i) || (bytes[i] | n.spread[k]) == n.lower[k]; };
    const uint64_t first = marks64(bytes, n, 0);
    if (n.length == 1) return classify(first, at(64, 0) || at(65, 0));
    // A start at i needs the second letter at i + 1, unless byte i is high; byte 64 comes
    // from the tail.
    const bool tail_starts = (at(64, 0) && (at(65, 1) || high(64))) || high(65);
    if (!first && !tail_starts) return 0;
    const uint64_t second = marks64(bytes, n, 1);
    const uint64_t starts =
        first & ((second >> 1) | (static_cast<uint64_t>(at(64, 1)) << 63) | high64(bytes));
    return classify(starts, tail_starts);
}

} // namespace kestralo
