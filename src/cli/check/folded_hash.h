// A quick hash for the tables of check, read a word at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace kestralo {

inline constexpr std::uint64_t hash_seed = 0x9E3779B97F4A7C15u;

// One more word into a hash.
inline std::uint64_t hashWord(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9u;
    return h ^ (h >> 31);
}

// The hash of bytes whose words went in, and their count.
inline std::uint64_t hashFinish(std::uint64_t h, std::size_t size) {
    return hashWord(h, size);
}

// The hash of `size` bytes, which zeros pad to a whole number of words.
inline std::uint64_t hashPadded(const char* bytes, std::size_t size) {
    std::uint64_t h = hash_seed;
    for (std::size_t i = 0; i < size; i += sizeof h) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        h = hashWord(h, word);
    }
    return hashFinish(h, size);
}

// The half of a hash that tells entries of one slot apart; the other half picks the slot.
inline std::uint32_t hashTag(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

} // namespace kestralo
