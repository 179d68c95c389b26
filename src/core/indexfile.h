// The index file format: an 8-byte signature, the most recent entry, then one record
// of the two texts per entry in list order. Reading and writing without the screen.
#pragma once

#include "collation.h"
#include "dosfs.h"
#include "entry.h"
#include "list_change.h"
#include "long_indexfile.h"
#include "store.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kestralo {

// "ELORVAN" and a zero byte; only the letters are compared on reading.
inline constexpr char file_signature[8] = {'E', 'L', 'O', 'R', 'V', 'A', 'N', '\0'};
inline constexpr int signature_bytes = 8;
inline constexpr int header_bytes = signature_bytes + record_bytes; // signature and recent

enum ReadResult {
    read_done,      // the whole of it was read
    read_short,     // the file ended too soon
    read_foreign,   // the signature is not ours
    read_no_memory, // a record could not be allocated; what was read so far stays
    read_cut_short  // every whole record was read, and a piece shorter than one was left
};

// The 66 bytes of a record: each text in code page 437, zero bytes after it to the end of
// its field; false when a text has no code page 437 form or is too long for its field.
bool packRecord(const Entry* rec, unsigned char* out);
// Whether the entry's texts fit a record of the classic file.
bool fitsRecord(const Entry& rec);
// The texts of a record's 66 bytes into `rec`, each cut at the end of its field.
void unpackRecord(const unsigned char* packed, Entry& rec);

// The two layouts of an index file: the classic one of fixed code page 437 records, and
// the long one of UTF-8 entries of any length up to the entry's limits, with the index's
// settings.
// What the head of an index file says: its layout and the settings of its order (the
// defaults for a classic file).
struct LongEntries;
struct IndexHead {
    IndexFormat format = IndexFormat::classic;
    OrderSettings settings;
    ReferenceSettings references;
    // Of a long file, read whole with its head: its entries, until readRecord and
    // appendRecords or linkRecords take them.
    std::shared_ptr<LongEntries> entries;
};

// Opens an index file for reading only; null when it does not exist or cannot be read.
FilePtr openIndex(const char* dosname);
// Reads the signature, and for the long layout the settings behind it, into `head`:
// read_done, read_short or read_foreign. A long file is read whole here (and refused as
// foreign when it does not read as a whole), when `head` is given; readRecord and
// appendRecords or linkRecords, given the same head, then take its entries. Without a
// head, or with that of a classic file, they read classic records from the stream.
ReadResult readSignature(std::FILE* fp, IndexHead* head = nullptr);
// Reads the next whole record into the texts of `rec`, a text without a terminator cut
// at the end of its field, the links left alone; false (and `rec` untouched) when fewer
// than 66 bytes are left.
bool readRecord(std::FILE* fp, Entry* rec, IndexHead* head = nullptr);
// Appends the remaining whole records to the list, merging nothing, and leaves the list
// in the entry order: records out of order are sorted stably, so equal texts keep their
// file order. A trailing piece shorter than a record is no entry: read_cut_short says it
// was there. `total`, when given, counts the entries appended.
ReadResult appendRecords(std::FILE* fp, EntryList& list, int* total = nullptr,
                         IndexHead* head = nullptr);
// Inserts the remaining whole records in their sorted places, merging duplicates as
// data entry does one after the other, a trailing piece as appendRecords. `total`, when
// given, counts the records that became entries of their own; `changes`, when given,
// receives each insertion and merge (see linkAll).
ReadResult linkRecords(std::FILE* fp, EntryList& list, int* total = nullptr,
                       IndexHead* head = nullptr, std::vector<ListChange>* changes = nullptr);

enum WriteResult {
    write_done,
    write_cannot_open, // nothing written, the old file as it was
    write_failed       // a write, the flush or the rename failed; the old file as it was
};

// What an index file is written with besides its entries: the settings of its order, and
// where to say which layout was written.
struct IndexWrite {
    OrderSettings settings;
    ReferenceSettings references;
    IndexFormat* written = nullptr; // when given, receives the layout written
};

// Replaces the file with the signature, `recent` and every entry from `first`: the classic
// layout when every entry fits it and all the settings are the defaults, else the long one.
// `saved`, when given, receives the stamp of the file written.
WriteResult writeIndex(const char* dosname, const Entry* first, const Entry* recent,
                       FileStamp* saved = nullptr, const IndexWrite& how = {});
// The same for a path of this system, taken as it is.
WriteResult writeIndexPath(const std::string& path, const Entry* first, const Entry* recent,
                           const IndexWrite& how = {});
// The same into a replacement the caller opened (with what it expects of the file); why
// it failed is in `file.failure`.
WriteResult writeIndexInto(ReplaceFile& file, const Entry* first, const Entry* recent,
                           const IndexWrite& how = {});
// The classic layout alone: write_failed, and nothing replaced, when an entry does not fit
// it; `misfit`, when given, receives that entry's place in the list (1 for the first).
WriteResult writeClassicIndexPath(const std::string& path, const Entry* first, const Entry* recent,
                                  long* misfit = nullptr);

} // namespace kestralo
