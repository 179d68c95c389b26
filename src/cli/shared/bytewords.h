// Scans of a text for a few bytes, eight or sixteen bytes at a time (bytes8.h, bytes16.h),
// so that long runs of other bytes are passed over quickly.
#pragma once

#include "bytes16.h"
#include "bytes8.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestralo {

// The first place at or after `from` holding one of the bytes `stops`, or s.size().
template <char... stops> size_t findAny(std::string_view s, size_t from) {
    for (; from + 8 <= s.size(); from += 8) {
        const Bytes8 word = Bytes8::load(s.data() + from);
        const std::uint64_t hits = (word.firstEqual(static_cast<unsigned char>(stops)) | ...);
        if (hits) return from + Bytes8::firstPlace(hits);
    }
    while (from < s.size() && ((s[from] != stops) && ...)) ++from;
    return from;
}

// How many bytes of `s` are `c`: sixteen compared at a time, the counts kept per lane in
// bytes and summed before they could wrap.
inline size_t countByte(std::string_view s, char c) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t size = s.size();
    const Bytes16 wanted = Bytes16::every(static_cast<unsigned char>(c));
    size_t count = 0, i = 0;
    while (i + 16 <= size) {
        Bytes16 lanes;
        for (const size_t end = std::min(size, i + 255 * 16); i + 16 <= end; i += 16)
            lanes = lanes - Bytes16::load(p + i).equal(wanted);
        count += lanes.sum();
    }
    for (; i < size; ++i) count += p[i] == static_cast<unsigned char>(c);
    return count;
}

} // namespace kestralo
