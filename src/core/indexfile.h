// The index file format: an 8-byte signature, the most recent entry, then one record
// of the two texts per entry in list order. Reading and writing without the screen.
#pragma once

#include "dosfs.h"
#include "entry.h"
#include "store.h"

#include <cstdio>
#include <string>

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

// The 66 bytes of a record: each text, zero bytes after it to the end of its field.
void packRecord(const Entry* rec, unsigned char* out);

// Opens an index file for reading only; null when it does not exist or cannot be read.
FilePtr openIndex(const char* dosname);
// Reads the signature: read_done, read_short or read_foreign.
ReadResult readSignature(std::FILE* fp);
// Reads the next whole record into the texts of `rec`, a text without a terminator cut
// at the end of its field, the links left alone; false (and `rec` untouched) when fewer
// than 66 bytes are left.
bool readRecord(std::FILE* fp, Entry* rec);
// Appends the remaining whole records to the list, merging nothing, and leaves the list
// in the entry order: records out of order are sorted stably, so equal texts keep their
// file order. A trailing piece shorter than a record is no entry: read_cut_short says it
// was there. `total`, when given, counts the entries appended.
ReadResult appendRecords(std::FILE* fp, EntryList& list, int* total = nullptr);
// Inserts the remaining whole records in their sorted places, merging duplicates as
// data entry does one after the other, a trailing piece as appendRecords. `total`, when
// given, counts the records that became entries of their own.
ReadResult linkRecords(std::FILE* fp, EntryList& list, int* total = nullptr);

enum WriteResult {
    write_done,
    write_cannot_open, // nothing written, the old file as it was
    write_failed       // a write, the flush or the rename failed; the old file as it was
};

// Replaces the file with the signature, `recent` and every entry from `first`.
// `saved`, when given, receives the stamp of the file written.
WriteResult writeIndex(const char* dosname, const Entry* first, const Entry* recent,
                       FileStamp* saved = nullptr);
// The same for a path of this system, taken as it is.
WriteResult writeIndexPath(const std::string& path, const Entry* first, const Entry* recent);
// The same into a replacement the caller opened (with what it expects of the file); why
// it failed is in `file.failure`.
WriteResult writeIndexInto(ReplaceFile& file, const Entry* first, const Entry* recent);

} // namespace kestralo
