#include "exportbytes.h"

#include <algorithm>
#include <iterator>

namespace kestralo {

ExportBytes::ExportBytes(std::size_t expected)
    : data_(std::make_unique_for_overwrite<char[]>(expected)), end_(data_.get() + expected) {}

char* ExportBytes::grow(char* at, std::size_t n) {
    const auto size = static_cast<std::size_t>(at - data_.get());
    const auto capacity = static_cast<std::size_t>(end_ - data_.get());
    const std::size_t wanted = std::max(2 * capacity, size + n);
    auto bigger = std::make_unique_for_overwrite<char[]>(wanted);
    std::memcpy(bigger.get(), data_.get(), size);
    data_ = std::move(bigger);
    end_ = data_.get() + wanted;
    return data_.get() + size;
}

char* putDecimal(char* at, unsigned long value) {
    char digits[20];
    char* first = std::end(digits);
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return put(at, std::string_view(first, static_cast<std::size_t>(std::end(digits) - first)));
}

} // namespace kestralo
