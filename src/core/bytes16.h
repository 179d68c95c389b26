// Sixteen bytes side by side, as the vector unit takes them: tests and masks of sixteen
// bytes at once, written portably and compiled to the vector instructions of the machine.
#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestralo {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The place of each byte of sixteen, for masks of the bytes before or after a place.
inline constexpr Bytes16 byte_places = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

inline Bytes16 loadBytes16(const void* at) {
    Bytes16 bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

inline void storeBytes16(void* at, Bytes16 bytes) {
    std::memcpy(at, &bytes, sizeof bytes);
}

// One bit a byte, the first byte lowest, of bytes that are all ones or all zeros (as the
// comparisons of two Bytes16 give).
inline unsigned byteMask(Bytes16 marks) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) mask |= (marks[i] & 1u) << i;
    return mask;
#endif
}

} // namespace kestralo
