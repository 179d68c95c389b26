// The import formats: each reader turns a file's bytes into entries to add, in the
// order of the file, and reports what is wrong with them as `FILE:LINE[:COLUMN]: message`.
#pragma once

#include "entry.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

inline constexpr size_t item_limit = 35, references_limit = 29;

struct EntryList;

// What the readers found: the entries as records of their own, in the order of the files,
// the tsv form's most recent entry and the errors. The records it still holds are freed
// with it; whoever links them into a list takes them out of `entries`.
struct ImportResult {
    std::vector<Entry*> entries; // null where no record could be had
    std::optional<Entry> recent;
    int errors = 0;
    bool out_of_memory = false; // a record could not be had
    // When given, the records go straight onto the end of this list, in the order of the
    // files, rather than into `entries`: an index restored entry by entry needs no linking,
    // and each record is linked while it is at hand.
    EntryList* in_order = nullptr;

    ImportResult() = default;
    ImportResult(const ImportResult&) = delete;
    ImportResult& operator=(const ImportResult&) = delete;
    ~ImportResult();
};

// Puts `text` in a field of a record, cut where it does not fit; a text that does not fit
// was reported as an error, and such a record is never saved.
template <size_t capacity> void setField(char (&field)[capacity], std::string_view text) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, capacity - n);
}

inline void setTexts(Entry& rec, std::string_view item, std::string_view references) {
    setField(rec.description, item);
    setField(rec.references, references);
}

// Where a reader reports: the file's name and the error stream; counts the errors.
struct ImportSource {
    const char* name;
    std::FILE* err;
    ImportResult& result;
    void error(int line, int column, const char* format, ...) const
        __attribute__((format(printf, 4, 5)));
    // Converts a text that starts in `column` of `line` into `out` (emptied first; a reader
    // keeps it from line to line) and checks that it fits `limit` bytes; the errors are
    // reported. Returns the column just after the text.
    int text(std::string_view utf8, int line, int column, bool escapes, size_t limit,
             const char* what, std::string& out) const;
    // Adds an entry after checking its item.
    void add(std::string_view item, std::string_view references, int line) const;
    // Adds an entry of texts converted and checked already.
    void addChecked(std::string_view item, std::string_view references) const;
    // Adds the entry of two UTF-8 texts at once when both take the quick conversion, fit,
    // and the item is not empty: what text and add would do, with nothing to report. False,
    // and nothing done, when they need the full conversion and its checks.
    bool addQuickly(std::string_view item, std::string_view references, bool escapes) const;
};

void readTsv(std::string_view bytes, const ImportSource& source);
void readCsv(std::string_view bytes, const ImportSource& source);
void readMakeindex(std::string_view bytes, const ImportSource& source);

} // namespace kestralo
