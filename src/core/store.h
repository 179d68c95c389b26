// The entry list: emptying and freeing records, the entry order, sorted insertion
// with merging, and removal.
#pragma once

#include "collation.h"
#include "entry.h"
#include "entry_index.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace kestralo {

// The entries in the entry order, their number, and beside them the same entries in
// blocks, where a text's place is searched. Only the functions below change a list.
struct EntryList {
    Entry* first = nullptr;
    Entry* last = nullptr;
    int size = 0;
    OrderIndex index;
};

void clearEntry(Entry* rec);
// Frees every entry and leaves the list empty.
void freeList(EntryList& list);
// Copies the two texts of `from`, not its links.
void copyTexts(Entry& to, const Entry& from);

// The order every list is kept in: the index's settings (word by word in the root order
// until set). setEntryOrder returns false, and keeps the order it had, when ICU cannot
// open the collation of `settings`; a list must be sorted again once its order changes.
const ItemOrder& entryOrder();
bool setEntryOrder(const OrderSettings& settings);

// The entry order of two item texts, negative, zero or positive like strcmp: texts that
// differ only in case compare equal and merge.
int compareItems(std::string_view a, std::string_view b);

// The first entry whose heading files at or after `text` at the order's first level (what
// a letter jump lands on); null when there is none.
Entry* firstFrom(const EntryList& list, std::string_view text);

// Puts `rec` in its sorted place behind the entries that sort before it; an entry of
// the same text whose references leave room for the new ones takes them instead (the
// first such in the list), and `rec` is freed and set to that entry. 1 when `rec`
// became an entry of its own, 0 when it merged. The place is searched in the index; a
// list whose index is lost is walked back from its last entry.
int link(EntryList& list, Entry*& rec);
// The same insertion; a list without its index is walked from behind `hint` (an entry of
// the list, or null for the head). The result equals link's.
int linkFrom(EntryList& list, Entry*& rec, Entry* hint);
// Appends the references of `rec` to those of `current` behind ", " when the two fit
// one pages text (an empty pair takes no separator); false, and nothing changed, when not.
bool mergeInto(Entry* current, const Entry* rec);
// Whether pages texts of these lengths (in characters) fit one pages text joined.
bool joinedFits(std::size_t current_chars, std::size_t incoming_chars);
// Removes and frees `toss`; returns the entry that takes its place (the one after it,
// or the new tail when it was the tail), null when the list became empty.
Entry* unlinkEntry(EntryList& list, Entry* toss);
// The same without freeing it: `toss` is the caller's, its links left as they were.
Entry* detachEntry(EntryList& list, Entry* toss);
// The entry that link would merge `rec` into: the first of its text with room for its
// references; null when `rec` would become an entry of its own.
Entry* mergeTarget(const EntryList& list, const Entry* rec);
// Appends `rec` at the tail without comparing texts; the caller keeps the order.
void appendRecord(EntryList& list, Entry* rec);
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
// Up to `wanted` new records side by side, empty texts, for a caller that fills every one;
// empty when memory (or a test's allowance) is out. Each counts as one allocation (see
// store_testing.h).
std::span<Entry> newRecords(int wanted);
// Records handed out and not yet freed.
long liveRecords();
// Gives the memory of freed records back to the system once no record is live, and that
// of the order indexes' blocks once no index holds one; until then an emptied index
// keeps it for the next one.
void releaseRecordMemory();

} // namespace kestralo
