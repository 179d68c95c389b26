// The import formats: each reader turns a file's bytes into entries to add, in the
// order of the file, and reports what is wrong with them as `FILE:LINE[:COLUMN]: message`.
#pragma once

#include "collation.h"
#include "entry.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// The most characters an item and a pages text take.
inline constexpr size_t item_limit = item_max_chars, references_limit = pages_max_chars;
// The limit of a text checked as a whole later: an item is checked once its levels are joined.
inline constexpr size_t unlimited = static_cast<size_t>(-1);

struct EntryList;

// What the readers found: the entries as records of their own, in the order of the files,
// the tsv form's most recent entry and the errors. The records it still holds are freed
// with it; whoever links them into a list takes them out of `entries`.
struct ImportResult {
    std::vector<Entry*> entries; // null where no record could be had
    std::optional<Entry> recent;
    std::optional<OrderSettings> settings; // the tsv form's settings line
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

inline void setTexts(Entry& rec, std::string_view item, std::string_view references) {
    rec.description = item;
    rec.references = references;
}

// Where a reader reports: the file's name and the error stream; counts the errors.
struct ImportSource {
    const char* name;
    std::FILE* err;
    ImportResult& result;
    // Whether characters an item cannot hold are refused, and items cleaned of their extra
    // blanks and refused with an empty level: not when a tsv export is restored byte for byte.
    bool check_characters = true;
    void error(int line, int column, const char* format, ...) const
        __attribute__((format(printf, 4, 5)));
    // A warning, `FILE:LINE: warning: message`: the input is read all the same.
    void warning(int line, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // Reads a text that starts in `column` of `line` into `out` (emptied first; a reader
    // keeps it from line to line) and checks that it fits `limit` characters; the errors
    // are reported. Returns the column just after the text.
    int text(std::string_view utf8, int line, int column, bool escapes, size_t limit,
             const char* what, std::string& out) const;
    // Adds an entry after cleaning and checking its item: not empty, not too long, not too
    // many levels, no empty level.
    void add(std::string_view item, std::string_view references, int line) const;
    // Adds an entry of texts read and checked already.
    void addChecked(std::string_view item, std::string_view references) const;
};

void readTsv(std::string_view bytes, const ImportSource& source);
void readCsv(std::string_view bytes, const ImportSource& source);
void readMakeindex(std::string_view bytes, const ImportSource& source);

} // namespace kestralo
