// The import formats: each reader turns a file's bytes into entries to add, in the
// order of the file, and reports what is wrong with them as `FILE:LINE[:COLUMN]: message`.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

struct ImportEntry {
    std::string item;       // code page 437 bytes
    std::string references; // code page 437 bytes
};

struct ImportResult {
    std::vector<ImportEntry> entries;
    std::optional<ImportEntry> recent; // the tsv form's most recent entry
    int errors = 0;
};

// Where a reader reports: the file's name and the error stream; counts the errors.
struct ImportSource {
    const char* name;
    std::FILE* err;
    ImportResult& result;
    void error(int line, int column, const char* format, ...) const
        __attribute__((format(printf, 4, 5)));
    // Converts a text that starts in `column` of `line` and checks that it fits `limit`
    // bytes; the errors are reported.
    std::string text(std::string_view utf8, int line, int column, bool escapes, size_t limit,
                     const char* what) const;
    // Adds an entry after checking its item.
    void add(std::string item, std::string references, int line) const;
};

void readTsv(std::string_view bytes, const ImportSource& source);
void readCsv(std::string_view bytes, const ImportSource& source);
void readMakeindex(std::string_view bytes, const ImportSource& source);

inline constexpr size_t item_limit = 35, references_limit = 29;

} // namespace kestralo
