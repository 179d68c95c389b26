// Eight bytes of a text at a time: tests on a 64-bit word that stand for a test of each
// of its bytes, so that long runs of ordinary bytes are passed over a word at a time.
#pragma once

#include "bytes16.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestralo {

inline constexpr uint64_t every_byte = 0x0101010101010101ull;
inline constexpr uint64_t high_bits = 0x8080808080808080ull;

inline uint64_t wordAt(const void* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The high bit of each zero byte of `word`, and of no other.
inline uint64_t zeroBytes(uint64_t word) {
    constexpr uint64_t low_bits = high_bits - every_byte; // 0x7F in every byte
    return ~(((word & low_bits) + low_bits) | word | low_bits);
}

// The same in fewer steps for the first zero byte in memory order, the lowest bit set:
// bits behind it may be set wrongly.
inline uint64_t firstZeroByte(uint64_t word) {
    return (word - every_byte) & ~word & high_bits;
}

// The high bits of bytes of `word` that are not printable ASCII (0x20 to 0x7E), exact for
// the first of them.
inline uint64_t firstUnprintable(uint64_t word) {
    return (word & high_bits) | ((word - every_byte * 0x20) & ~word & high_bits) |
           firstZeroByte(word ^ every_byte * 0x7F);
}

// Whether some byte of a word of ASCII bytes is below `n` (at most 0x80).
inline bool anyBelow(uint64_t word, unsigned n) {
    return ((word - every_byte * n) & ~word & high_bits) != 0;
}

// The first place at or after `from` holding one of the bytes `Stops`, or s.size().
template <char... stops> size_t findAny(std::string_view s, size_t from) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; from + 8 <= s.size(); from += 8) {
            const uint64_t word = wordAt(s.data() + from);
            const uint64_t hits =
                (firstZeroByte(word ^ every_byte * static_cast<unsigned char>(stops)) | ...);
            if (hits) return from + static_cast<size_t>(std::countr_zero(hits)) / 8;
        }
    }
    while (from < s.size() && ((s[from] != stops) && ...)) ++from;
    return from;
}

// How many bytes of `s` are `c`: sixteen compared at a time, the counts kept per lane in
// bytes and summed before they could wrap.
inline size_t countByte(std::string_view s, char c) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t size = s.size();
    size_t count = 0, i = 0;
    while (i + 16 <= size) {
        Bytes16 lanes{};
        for (const size_t end = std::min(size, i + 255 * 16); i + 16 <= end; i += 16) {
            lanes -= reinterpret_cast<Bytes16>(loadBytes16(p + i) == static_cast<unsigned char>(c));
        }
        for (int k = 0; k < 16; ++k) count += lanes[k];
    }
    for (; i < size; ++i) count += p[i] == static_cast<unsigned char>(c);
    return count;
}

} // namespace kestralo
