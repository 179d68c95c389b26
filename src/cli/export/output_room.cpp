/*
 * Supplies the slower halves of two inline functions in the header: room() turns to grow() when
 * the buffer is too short, and putDecimal() to putLongDecimal() from 100 up.
 */
#include "output_room.h"

#include <algorithm>
#include <bit>

namespace kestralo {

ExportBytes::ExportBytes(std::size_t expected)
    : data_(std::make_unique_for_overwrite<char[]>(expected)), end_(data_.get() + expected) {}

char* ExportBytes::grow(char* at, std::size_t n) {
    const auto size = static_cast<std::size_t>(at - data_.get());
    const auto capacity = static_cast<std::size_t>(end_ - data_.get());
    // Doubling keeps repeated growth cheap; size + n wins when one piece needs more. Only the
    // bytes before the cursor are carried over, and older cursors are invalid afterwards.
    const std::size_t wanted = std::max(2 * capacity, size + n);
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    std::memcpy(bigger.get(), data_.get(), size);
    data_ = std::move(bigger);
    end_ = data_.get() + wanted;
    return data_.get() + size;
}

namespace {

constexpr auto powers = [] {
    std::array<unsigned long, 20> p{};
    p[0] = 1;
    for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// The digits of `value` written back from `end`, two at a time.
void putDigitsBefore(char* end, unsigned long value) {
    for (; value >= 100; value /= 100) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(end - 2, digit_pairs + 2 * value, 2);
    else
        end[-1] = static_cast<char>('0' + value);
}

} // namespace

char* putLongDecimal(char* at, unsigned long value) {
    // The number of digits from the number of bits: log10(2) is close to 1233 / 4096.
    const auto guess = static_cast<size_t>(std::bit_width(value) * 1233) >> 12;
    // 1000 has 10 bits, so the guess is 3, and reaching powers[3] makes it 4 digits; 999 has the
    // same guess and stays at 3.
    const size_t digits = value ? guess + (value >= powers[guess]) : 1;
    putDigitsBefore(at + digits, value);
    return at + digits;
}

} // namespace kestralo
