// The entry list: emptying and freeing records, the entry order, sorted insertion
// with merging, and removal.
#pragma once

#include "entry.h"
#include "entry_index.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace kestralo {

// The entries in the entry order, their number, and beside them the first entry of each
// leading weight (orderKey of the first byte), where the letter jump lands, and the same
// entries in blocks, where a new text's place is searched. Only the functions below change
// a list.
struct EntryList {
    Entry* first = nullptr;
    Entry* last = nullptr;
    int size = 0;
    std::array<Entry*, 256> lead{};
    OrderIndex index;
};

void clearEntry(Entry* rec);
// Frees every entry and leaves the list empty.
void freeList(EntryList& list);
// Copies the two texts of `from`, not its links.
void copyTexts(Entry& to, const Entry& from);

// An item text in a field of its own size, as a record holds it: the text ends at its first
// zero byte, or before the field's last byte. The bytes behind its end are read, all of
// them defined, but they do not count.
using ItemField = std::span<const char, sizeof(Entry::description)>;

// The entry order of two item texts, negative, zero or positive like strcmp. A letter sorts
// with its base letter whatever its case or accent (ß as SS, æ and Æ as AE), the caret
// before every other byte, the rest by byte. Texts equal in that order are told apart by
// their accents, the plain letter first ("cafe" < "café"), never by case: "café" and
// "CAFÉ" compare equal and merge. The whole fields are read sixteen bytes at a time.
int compareItems(ItemField a, ItemField b);

// The same order for any texts ended by a zero byte, worked out one weight at a time as
// the order is defined, with none of the quick paths of compareItems: the plain twin that
// the tests hold compareItems to.
int compareItemsByWeights(const char* a, const char* b);

// The primary weight of each byte: 0 for the terminator, 1 for the caret, and one weight
// for all the forms of a letter.
extern const std::array<unsigned char, 256> order_weight;
inline unsigned char orderKey(unsigned char c) {
    return order_weight[c];
}

// The primary weights of a text, one a letter and two for a ligature, as find matches them;
// returns how many it wrote to `out`, which holds twice the text's length.
std::size_t primaryWeights(std::string_view text, unsigned char* out);

// The same weights up to the first caret: the heading's. Where two texts' heading weights
// differ, read as runs padded with zeros, the entry order is theirs; where they are equal,
// accents in the heading may still decide before anything behind the caret does.
std::size_t headingWeights(std::string_view text, unsigned char* out);

// The leading weight of an entry: what `EntryList::lead` is indexed by.
inline unsigned char leadOf(const Entry* rec) {
    return orderKey(static_cast<unsigned char>(rec->description[0]));
}
// The first entry whose leading weight is `weight` or more; null when there is none.
Entry* firstFrom(const EntryList& list, unsigned char weight);

// Puts `rec` in its sorted place behind the entries that sort before it; an entry of
// the same text whose references leave room for the new ones takes them instead (the
// first such in the list), and `rec` is freed and set to that entry. 1 when `rec`
// became an entry of its own, 0 when it merged. The place is searched in the index; a
// list whose index is lost is walked from the first entry of the text's leading weight.
int link(EntryList& list, Entry*& rec);
// The same insertion; a list without its index is walked from behind `hint` (an entry of
// the list, or null for the head). The result equals link's: entries before the first one
// whose text does not sort before the new one are skipped either way.
int linkFrom(EntryList& list, Entry*& rec, Entry* hint);
// Two references fields fit one field behind ", " when their lengths add up to less
// than this.
inline constexpr std::size_t joined_room = 28;
// Appends the references of `rec` to those of `current` behind ", " when the two fit
// one field (an empty pair takes no separator); false, and nothing changed, when not.
bool mergeInto(Entry* current, const Entry* rec);
// Removes and frees `toss`; returns the entry that takes its place (the one after it,
// or the new tail when it was the tail), null when the list became empty.
Entry* unlinkEntry(EntryList& list, Entry* toss);
// Appends `rec` at the tail without comparing texts; the caller keeps the order.
void appendRecord(EntryList& list, Entry* rec);
// Fills the two texts of `rec` from their packed form, the fields side by side as an index
// file holds them, each text cut to its field.
inline void unpackTexts(const unsigned char* packed, Entry& rec) {
    static_assert(offsetof(Entry, references) == sizeof rec.description);
    static_assert(sizeof rec.description + sizeof rec.references == record_bytes);
    std::memcpy(rec.description, packed, record_bytes);
    rec.description[sizeof rec.description - 1] = '\0';
    rec.references[sizeof rec.references - 1] = '\0';
}

// Fills records that lie side by side from `packed`, their two texts as an index file holds
// them (record_bytes each, the fields side by side), each text cut to its field, and appends
// them in that order as appendRecord one by one would. `in_order` stays true only while they
// follow the list's last entry and each other in the entry order; once false, it is not
// checked again.
void appendRun(EntryList& list, std::span<Entry> run, const unsigned char* packed, bool& in_order);
// Links `rec` into the list right behind `previous` (null: at the head), without
// comparing texts; the caller keeps the order. Behind an entry other than the tail, the
// index looks for `previous` by its text.
void insertBehind(EntryList& list, Entry* previous, Entry* rec);
// The same where the caller knows the index's place of the entry behind `previous` (end
// at the tail); returns the place of the entry behind `rec`.
IndexPlace insertBehindAt(EntryList& list, Entry* previous, Entry* rec, IndexPlace following);

// Every heap record of the list comes from here, so tests can make allocation fail.
Entry* newRecord();
void freeRecord(Entry* rec);
// Up to `wanted` new records side by side, their texts and links unset, for a caller that
// fills every one; empty when memory (or a test's allowance) is out. Each counts as one
// allocation (see store_testing.h).
std::span<Entry> newRecords(int wanted);
// Records handed out and not yet freed.
long liveRecords();
// Gives the memory of freed records back to the system once no record is live, and that
// of the order indexes' blocks once no index holds one; until then an emptied index
// keeps it for the next one.
void releaseRecordMemory();

} // namespace kestralo
