// The folded form of an item, by which check finds items that differ only in accents, case
// or blanks, and the shape read in the same pass. Two ways to it that give the same: the
// plain one byte by byte, and the quick one on an item read as words, which hands an item
// with blanks out of the ordinary to the plain one.
#pragma once

#include "bytes8.h"
#include "entry.h"
#include "folded_hash.h"
#include "store.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestralo {

// The item text with its accents, case and runs of blanks aside, blanks around a caret too;
// each byte gives at most a blank and its weight. Zeros pad it to whole words.
struct FoldedItem {
    char bytes[2 * sizeof(Entry::description) + sizeof(std::uint64_t)];
    size_t size = 0;
    size_t heading_size = 0; // the heading's folded bytes: those before the first caret
};

// Blanks and parts of an item as the report sees them: a heading, a sub-heading and a
// sub-sub-heading, the first two carets parting them, any later caret part of the last.
struct ItemShape {
    int caret = -1;
    bool bad_blanks = false;
};

// An item's bytes as words, zeros behind its end.
using ItemWords = std::array<std::uint64_t, 5>;

// Folds `text` (shorter than an item's field) into `key` and reads its shape in the same
// pass, byte by byte; returns the hash of the folded text (hashPadded of its bytes).
std::uint64_t foldItem(std::string_view text, FoldedItem& key, ItemShape& shape);

// The hash of the first bytes of a folded text, a heading's: as foldItem gives it.
std::uint64_t hashOfFoldedPrefix(std::string_view fold);

// The quick way follows, inline where check reads each entry.

// What each byte gives the folded text where blanks stand alone: its weight, a blank for
// a blank.
inline const std::array<unsigned char, 256>& foldedBytes() {
    static const std::array<unsigned char, 256> bytes = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 256; ++c) table[c] = orderKey(static_cast<unsigned char>(c));
        table[' '] = ' ';
        return table;
    }();
    return bytes;
}

// Reads the item of a record's field, where the field and the one behind give whole words
// to read: the terminator is found a word at a time and the bytes behind it cleared.
// Returns the item's size.
inline size_t readItemWords(const char* description, ItemWords& word) {
    static_assert(sizeof word <= sizeof(Entry::description) + sizeof(Entry::references));
    std::memcpy(word.data(), description, sizeof word);
    size_t size = 0;
    size_t j = 0;
    for (; j < word.size(); ++j) {
        if (const std::uint64_t ends = Bytes8(word[j]).zeros()) {
            const auto at = static_cast<int>(Bytes8::firstPlace(ends));
            size += static_cast<size_t>(at);
            word[j] &= at ? ~std::uint64_t{0} >> (64 - 8 * at) : 0;
            break;
        }
        size += sizeof(std::uint64_t);
    }
    for (++j; j < word.size(); ++j) word[j] = 0;
    return size;
}

// foldItem of the item `words` holds (`text` its record's field, `size` its size from
// readItemWords), quicker: blanks and carets are found a word at a time, and where each
// blank stands alone between two letters the folded item is the item byte for byte, with no
// branch per byte.
inline std::uint64_t foldItemWords(const ItemWords& word, const char* text, size_t size,
                                   FoldedItem& key, ItemShape& shape) {
    const size_t words = (size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    std::uint64_t blanks = 0, carets = 0;
    for (size_t j = 0; j < words; ++j) {
        // One bit a byte, the first byte lowest.
        blanks |= std::uint64_t{Bytes8::maskOf(Bytes8(word[j]).equal(' '))} << (8 * j);
        carets |= std::uint64_t{Bytes8::maskOf(Bytes8(word[j]).equal('^'))} << (8 * j);
    }
    const std::uint64_t last = size ? std::uint64_t{1} << (size - 1) : 0;
    const bool ends_blank = (blanks & 1) || (blanks & last);
    const bool doubled = blanks & (blanks >> 1);
    if (ends_blank || doubled || (blanks & (carets >> 1)) || (blanks & (carets << 1)))
        return foldItem({text, size}, key, shape);
    // No blank stands by a caret, so the first two carets part no blank either.
    shape.caret = carets ? std::countr_zero(carets) : -1;
    shape.bad_blanks = false;
    const auto& fold = foldedBytes();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::uint64_t hash = hash_seed;
    for (size_t j = 0; j < words; ++j) {
        std::uint64_t folded = 0;
        for (size_t b = 0; b < sizeof(std::uint64_t); ++b)
            folded |= std::uint64_t{fold[bytes[j * sizeof folded + b]]} << (8 * b);
        const size_t left = size - j * sizeof(std::uint64_t);
        if (left < sizeof(std::uint64_t)) folded &= (std::uint64_t{1} << (8 * left)) - 1;
        std::memcpy(key.bytes + j * sizeof folded, &folded, sizeof folded);
        hash = hashWord(hash, folded);
    }
    key.size = size;
    key.heading_size = shape.caret >= 0 ? static_cast<size_t>(shape.caret) : size;
    return hashFinish(hash, size);
}

} // namespace kestralo
