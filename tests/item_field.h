// An item text in a field of its own, as compareItems reads the item of a record.
#pragma once

#include "entry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace kestralo::test {

using ItemBytes = std::array<char, sizeof(Entry::description)>;

// `text` cut to what a field holds, zeros behind it.
inline ItemBytes itemField(std::string_view text) {
    ItemBytes field{};
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size() - 1));
    return field;
}

} // namespace kestralo::test
