/*
 * Moves export bytes to a block of at least twice the size when room runs out, and writes decimals
 * straight into room the caller provides.
 */
#include "exportbytes.h"

#include <algorithm>

namespace kestralo {

ExportBytes::ExportBytes(std::size_t expected)
    : data_(std::make_unique_for_overwrite<char[]>(expected)), end_(data_.get() + expected) {}

// Returns the new place of `at`; other pointers into the old block dangle.
char* ExportBytes::grow(char* at, std::size_t n) {
    const auto size = static_cast<std::size_t>(at - data_.get());
    const auto capacity = static_cast<std::size_t>(end_ - data_.get());
    // Capacity 10, size 8 and n 30 give 38, as doubling would fall short.
    const std::size_t wanted = std::max(2 * capacity, size + n);
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    std::memcpy(bigger.get(), data_.get(), size);
    data_ = std::move(bigger);
    end_ = data_.get() + wanted;
    return data_.get() + size;
}

char* putDecimal(char* at, unsigned long value) {
    // Written from the last digit back, at once in place.
    int digits = 1;
    // Zero still gets one digit.
    for (unsigned long rest = value / 10; rest; rest /= 10) ++digits;
    char* end = at + digits;
    for (char* p = end; p > at; value /= 10) *--p = static_cast<char>('0' + value % 10);
    return end;
}

} // namespace kestralo
