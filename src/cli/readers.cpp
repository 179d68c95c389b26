/*
 * Turns tab-separated and comma-separated text into entries of an item and its references, and
 * holds the reporting that the import readers share. A reader cuts the bytes into fields, passes
 * each through ImportSource::text for conversion and checks, and hands the pair to
 * ImportSource::add. Entries and the error count gather in the ImportResult that the source refers
 * to. After a bad field or line the reading goes on, but a csv quoting error ends it. An entry can
 * be in the result although one of its texts was reported, so the error count tells whether the
 * entries are fit for use.
 */
#include "readers.h"

#include "cp437.h"
#include "utf8text.h"
#include "writers.h"

#include <cstdarg>
#include <cstring>

namespace kestralo {

// A column of 0 means that the message is about the whole line, and leaves the column out. The
// line end is added here, so formats carry none. Being const does not stop it from counting:
// `result` is a reference.
void ImportSource::error(int line, int column, const char* format, ...) const {
    if (column > 0)
        std::fprintf(err, "%s:%d:%d: ", name, line, column);
    else
        std::fprintf(err, "%s:%d: ", name, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
    std::fputc('\n', err);
    ++result.errors;
}

std::string ImportSource::text(std::string_view utf8, int line, int column, bool escapes,
                               size_t limit, const char* what) const {
    // Conversion comes first, so `limit` counts code page 437 bytes, one per character, and not
    // the longer UTF-8. The bytes are returned even after an error, which lets the caller go on
    // and report the other fields too.
    std::vector<MissingChar> missing;
    std::string bytes = toCp437(utf8, column, escapes, missing);
    for (const MissingChar& m : missing)
        error(line, m.column, "character U+%04X is not in code page 437",
              static_cast<unsigned>(m.c));
    if (bytes.size() > limit)
        error(line, column, "%s too long: %zu characters, at most %zu fit", what, bytes.size(),
              limit);
    if (std::memchr(bytes.data(), '\0', bytes.size()))
        error(line, column, "the %s holds a zero byte", what);
    return bytes;
}

void ImportSource::add(std::string item, std::string references, int line) const {
    // A refused entry leaves `entries` at its old size; readMakeindex relies on that to tell
    // whether its entry went in.
    if (item.empty()) {
        error(line, 0, "no item");
        return;
    }
    result.entries.push_back({std::move(item), std::move(references)});
}

namespace {

// The lines of a text, without their line ends (LF or CR LF), each with its number.
template <typename Visit> void forEachLine(std::string_view bytes, Visit visit) {
    int number = 0;
    // A line end at the end of the text opens no further line: "a\nb\n" gives two lines. Empty
    // lines in between are visited, so the numbers stay right.
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line, ++number);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
    // Left in place, the mark would make the first line differ from the tsv signature, and the
    // first csv field from its header name.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

// Into `fields`, which the caller keeps from line to line.
void splitTabs(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    // The fields are one more than the tabs, empty ones included; they are views of the line,
    // valid as long as its bytes.
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

// ---- tsv ----

void readTsv(std::string_view bytes, const ImportSource& source) {
    std::vector<std::string_view> fields;
    forEachLine(withoutByteOrderMark(bytes), [&](std::string_view line, int number) {
        if (number == 1) {
            if (line != tsv_signature)
                source.error(1, 0,
                             "not an index in tab-separated form: the first line is not "
                             "\"kestralo-tsv<TAB>1\"");
            return;
        }
        if (line.empty()) return;
        splitTabs(line, fields);
        const bool recent = number == 2 && fields.size() == 3 && fields[0] == "recent";
        if (recent) fields.erase(fields.begin());
        if (fields.size() != 2) {
            source.error(number, 0, "expected an item and its references, separated by a tab");
            return;
        }
        // "recent" and its tab fill columns 1 to 7, so that item starts in 8. The references start
        // after the item and one tab: for "cat", 1 + 3 + 1 = 5, or 12 on the recent line.
        const int refs_column = (recent ? 8 : 1) + utf8Length(fields[0]) + 1;
        std::string item = source.text(fields[0], number, recent ? 8 : 1, true, item_limit, "item");
        std::string refs =
            source.text(fields[1], number, refs_column, true, references_limit, "references");
        if (recent)
            source.result.recent = ImportEntry{std::move(item), std::move(refs)};
        else
            source.add(std::move(item), std::move(refs), number);
    });
}

// ---- csv ----

namespace {

struct CsvField {
    std::string text;
    int column;
};

// The records of RFC 4180 text: fields split at commas, quoted fields with doubled
// quotes and line breaks inside. `visit` gets each record and the line it starts on;
// false from `bad` stops at a quote that is not closed.
template <typename Visit>
bool forEachRecord(std::string_view bytes, const ImportSource& source, Visit visit) {
    size_t i = 0;
    int line = 1;
    // Moves at line breaks inside quotes as well, since columnAt counts from here.
    size_t line_start = 0;
    auto columnAt = [&](size_t pos) {
        return utf8Length(bytes.substr(line_start, pos - line_start)) + 1;
    };
    while (i < bytes.size()) {
        std::vector<CsvField> record;
        const int record_line = line;
        for (;;) {
            CsvField field;
            field.column = columnAt(i);
            // Only a quote at the very start of a field opens a quoted one; in a"b it is text.
            if (i < bytes.size() && bytes[i] == '"') {
                const int quote_line = line, quote_column = field.column;
                ++i;
                for (;;) {
                    if (i >= bytes.size()) {
                        source.error(quote_line, quote_column, "a quoted field is not closed");
                        return false;
                    }
                    if (bytes[i] == '"') {
                        if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                            field.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (bytes[i] == '\n') {
                        ++line;
                        line_start = i + 1;
                    }
                    field.text += bytes[i++];
                }
                field.column = quote_column + 1;
            } else {
                // A carriage return ends the field only when a line feed follows; alone it is part
                // of the text.
                while (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\n' &&
                       !(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                    field.text += bytes[i++];
            }
            record.push_back(std::move(field));
            // A comma promises another field, so "a," at the end of the text gives two, the second
            // empty.
            if (i < bytes.size() && bytes[i] == ',') {
                ++i;
                continue;
            }
            if (i < bytes.size() && bytes[i] == '\r') ++i;
            if (i < bytes.size() && bytes[i] == '\n') {
                ++i;
                ++line;
                line_start = i;
            } else if (i < bytes.size()) {
                // An unquoted field stops only at a comma, a line end or the end of the text, so
                // this is reached only after a closing quote, as in "a"b.
                source.error(line, columnAt(i), "a quoted field goes on after its closing quote");
                return false;
            }
            break;
        }
        visit(record, record_line);
    }
    return true;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool isHeader(const std::vector<CsvField>& record) {
    static const char* const four[] = {"heading", "subheading", "subsubheading", "references"};
    static const char* const two[] = {"item", "references"};
    auto matches = [&](const char* const* names, size_t n) {
        if (record.size() != n) return false;
        for (size_t k = 0; k < n; ++k)
            if (lowerAscii(record[k].text) != names[k]) return false;
        return true;
    };
    return matches(four, 4) || matches(two, 2);
}

} // namespace

void readCsv(std::string_view bytes, const ImportSource& source) {
    bool first = true;
    forEachRecord(
        withoutByteOrderMark(bytes), source, [&](const std::vector<CsvField>& record, int line) {
            // Only the first record can be the header; the same words further down are an entry.
            const bool header = first && isHeader(record);
            first = false;
            if (header) return;
            if (record.size() == 1 && record[0].text.empty()) return; // a blank line
            if (record.size() != 4 && record.size() != 2) {
                source.error(line, 0,
                             "expected 4 fields (heading, subheading, subsubheading, "
                             "references) or 2 (item, references), found %zu",
                             record.size());
                return;
            }
            const int errors_before = source.result.errors;
            std::string item;
            bool gap = false;
            // The last field is the references, so this takes one field or three. Empty levels may
            // only come last: "a,,,5" gives the item "a", but "a,,c,5" is refused, as "a^c" would
            // move c up a level.
            for (size_t k = 0; k + 1 < record.size(); ++k) {
                std::string part =
                    source.text(record[k].text, line, record[k].column, false, item_limit, "item");
                if (part.empty()) {
                    gap = true;
                    continue;
                }
                if (gap) {
                    source.error(line, record[k].column,
                                 "a sub-heading without the level above it");
                    return;
                }
                if (k) item += '^';
                item += part;
            }
            const CsvField& refs = record.back();
            std::string references =
                source.text(refs.text, line, refs.column, false, references_limit, "references");
            // Parts that fit alone can be too long together: 20 + 1 + 20 = 41. The count from
            // before keeps a part already reported from being reported again here.
            if (item.size() > item_limit && source.result.errors == errors_before) {
                source.error(line, 0, "item too long: %zu characters, at most %zu fit", item.size(),
                             item_limit);
                return;
            }
            source.add(std::move(item), std::move(references), line);
        });
}

} // namespace kestralo
