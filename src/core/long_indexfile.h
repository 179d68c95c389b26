// The long index file: entries of UTF-8 text of any length the program allows, and the
// order settings of the index, for what the classic file (indexfile.h: code page 437, a
// 35-byte item and 29-byte pages field per record) cannot hold. Also what the two formats
// share: telling them apart, whether an index fits the classic one, and an entry to and
// from a classic record.
//
// The layout, byte by byte (lengths and numbers little-endian):
//   0   8  signature: 'K' 'E' 'S' 'T' 'I' 'D' 'X' 0x1A (the classic one starts "ELORVAN")
//   8   2  version: 1
//  10   1  sort rule: 0 word by word, 1 letter by letter
//  11   1  n, the length of the collation language tag (at most 64; 0 for the root order)
//  12   n  the tag, as collationLanguages() spells it ("de", "sr_Latn")
//   .   1  range style: 0 shortened, 1 whole
//   .   1  runs of pages joined into ranges: 0 no, 1 yes
//   .   1  see-also placement: 0 after the page references, 1 as the last sub-entry
//   .   1  layout of the exports: 0 indented, 1 run-in
//   .   4  the book's last page, 0 when not set (at most 99999)
//   .   .  the most recent entry, as each entry below
//   .   4  the number of entries
//   .   .  each entry in list order:
//            2  the byte length of the item, then the item in UTF-8
//            2  the byte length of the pages, then the pages in UTF-8
// Nothing follows the last entry.
//
// Texts are UTF-8 in NFC without control characters (U+0000 to U+001F, U+007F to U+009F);
// an item holds at most 255 characters (code points), pages at most 1,023. (Data entry
// takes items of four levels at most; one of more, from a classic file, is kept as it is.) The
// reader normalises a text that is not NFC, and refuses a file with any other fault in its texts.
#pragma once

#include "collation.h"
#include "reference_writing.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// One entry: its item and pages, UTF-8 in NFC.
struct StoredEntry {
    std::string item;
    std::string pages;
    bool operator==(const StoredEntry&) const = default;
};

// An index as a file holds it.
struct StoredIndex {
    OrderSettings settings;
    StoredEntry recent;               // the most recent entry (the LAST ENTRY box)
    std::vector<StoredEntry> entries; // in list order
    ReferenceSettings references;
};

inline constexpr unsigned char long_signature[8] = {'K', 'E', 'S', 'T', 'I', 'D', 'X', 0x1A};
inline constexpr std::uint16_t long_version = 1;
inline constexpr std::size_t stored_item_characters = 255;
inline constexpr std::size_t stored_pages_characters = 1023;
inline constexpr std::size_t long_language_tag_bytes = 64;

// Which file the first bytes begin: a classic one (its signature's seven letters, as the
// classic reader compares them), a long one (the whole long signature), or neither. Fewer
// than 8 bytes are neither.
enum class IndexFormat { classic, long_format, foreign };
IndexFormat detectIndexFormat(std::span<const unsigned char> first_bytes);

enum class LongReadResult {
    done,         // the whole file was read
    short_file,   // the bytes ended before the last entry the count promises
    foreign,      // the signature is not the long one
    bad_version,  // a version this program does not read
    bad_settings, // an unknown sort rule, or a language ICU has no collation for
    bad_content   // a text too long, with too many levels, not UTF-8 or with a control
                  // character, or bytes after the last entry
};

struct LongRead {
    LongReadResult result = LongReadResult::short_file;
    // What was read: with a fault, the settings and entries before it.
    StoredIndex index;
    // Where reading stopped: the end of the file when done, else the start of the piece
    // (the length field of a text, say) found at fault.
    std::uint64_t offset = 0;
};

// Reads a long file from its first byte; the bytes themselves, or the stream from where it
// stands (its signature first) to its end. Nothing is allocated for entries whose bytes are
// not there.
LongRead readLongIndex(std::span<const unsigned char> bytes);
LongRead readLongIndex(std::FILE* fp);

enum class LongWriteResult {
    done,
    failed,    // a write to the stream failed
    unstorable // an entry (or the language tag) the reader would refuse; nothing past it
               // was written
};

// Writes the whole file into the stream in one buffered pass; the stream's flush and close
// are the caller's. `unstorable_place`, when given, receives the place of the entry at
// fault: 0 for the recent entry or the settings, 1 for the first of the list.
LongWriteResult writeLongIndex(std::FILE* fp, const StoredIndex& index,
                               std::size_t* unstorable_place = nullptr);

// Whether the reader takes the entry as it is: UTF-8 in NFC, within the limits above, no
// control character.
bool isStorableEntry(const StoredEntry& entry);

// The classic record: the item's bytes in a field of 36, the pages' in one of 30, each text
// ended by a zero byte and zeros to the end of its field.
inline constexpr std::size_t classic_item_bytes = 35, classic_pages_bytes = 29;
inline constexpr std::size_t classic_record_bytes =
    classic_item_bytes + 1 + classic_pages_bytes + 1;
using ClassicRecord = std::span<unsigned char, classic_record_bytes>;
using ClassicRecordBytes = std::span<const unsigned char, classic_record_bytes>;

// Whether the entry has a code page 437 form that reads back as the same text: each
// character one that cp437_to_unicode gives for a byte from 1 to 255, at most 35 of them in
// the item and 29 in the pages. The folds of typing (a dash to '-', curly quotes) change the
// text, so a text with them does not fit.
bool fitsClassic(const StoredEntry& entry);
// Whether the whole index does: every entry, the recent one, and the default settings (word
// by word, the root order).
bool fitsClassic(const StoredIndex& index);
// The place of the first entry of the list that does not fit (1 for the first); 0 when all
// fit. The recent entry and the settings are not looked at.
std::size_t firstEntryNotClassic(const StoredIndex& index);

// `text` in code page 437 in a classic field of `field.size()` bytes, zeros behind it; false,
// and the field as it was, when a character has no glyph there or the text leaves no room
// for the closing zero.
bool toClassicField(std::string_view text, std::span<unsigned char> field);
// The text of a classic field: its bytes up to the first zero, the last byte never, each the
// character cp437_to_unicode gives.
std::string fromClassicField(std::span<const unsigned char> field);

// The entry as a classic record; false, and `out` untouched, when it does not fit.
bool toClassicRecord(const StoredEntry& entry, ClassicRecord out);
// The entry a classic record holds: each text up to its first zero byte (at most 35 and 29
// bytes, as the classic reader cuts it), each byte the character cp437_to_unicode gives.
// Bytes after the zero are not read: a record from another program may hold anything there.
StoredEntry fromClassicRecord(ClassicRecordBytes record);

} // namespace kestralo
