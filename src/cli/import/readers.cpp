/*
 * Turns tab-separated and CSV text into index entries and reports problems as it goes. readTsv and
 * readCsv split the bytes into fields, pass each text through ImportSource::text for conversion
 * and checking, then hand item and references to add, which checks the whole item before
 * addChecked makes the record. An ImportSource is const, but what it finds goes through a
 * reference into one shared ImportResult. A bad line or record is reported and reading goes on,
 * except where broken CSV quoting stops it, so the error count matters even when entries were
 * added.
 */
#include "readers.h"

#include "bytewords.h"
#include "item_shape.h"
#include "item_text.h"
#include "store.h"
#include "tsv_form.h"
#include "utf8text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <initializer_list>

namespace kestralo {

// A column of 0 means the message concerns the whole line, and the column is left out of the
// prefix. The count can go up in a const method because `result` is a reference.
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

void ImportSource::warning(int line, const char* format, ...) const {
    std::fprintf(err, "%s:%d: warning: ", name, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
    std::fputc('\n', err);
}

// Problems are reported but do not stop the caller: `out` is filled and the column returned either
// way, so an entry with a reported text can still be added.
int ImportSource::text(std::string_view utf8, int line, int column, bool escapes, size_t limit,
                       const char* what, std::string& out) const {
    std::vector<TextProblem> problems;
    const int end = readText(utf8, column, escapes, check_characters, problems, out);
    for (const TextProblem& p : problems) {
        switch (p.kind) {
        case TextProblem::malformed:
            error(line, p.column, "invalid UTF-8: byte 0x%02X", static_cast<unsigned>(p.c));
            break;
        case TextProblem::refused:
            error(line, p.column, "character U+%04X cannot stand in an index",
                  static_cast<unsigned>(p.c));
            break;
        case TextProblem::zero: error(line, p.column, "the %s holds a zero byte", what); break;
        }
    }
    // Counts the characters of the converted text, not the bytes of the input. With `unlimited`,
    // the largest size_t, the test can never be true.
    if (const size_t chars = charCount(out); chars > limit)
        error(line, column, "%s too long: %zu characters, at most %zu fit", what, chars, limit);
    return end;
}

// Records linked into `in_order` are not in `entries`, so they are left to that list. Null places
// stand for records that could not be had.
ImportResult::~ImportResult() {
    for (Entry* rec : entries)
        if (rec) freeRecord(rec);
}

// The first check that fails reports one error and drops the entry, so the order of the checks
// decides which message is seen.
void ImportSource::add(std::string_view item, std::string_view references, int line) const {
    // Items are kept clean as data entry keeps them, but for an index restored byte for byte.
    std::string cleaned;
    if (check_characters) {
        cleaned = cleanItem(item);
        // `item` now views `cleaned`, which is declared outside this block so that it lives until
        // the record has its texts.
        item = cleaned;
    }
    // Tested after cleaning, so an item that cleaning leaves with nothing is caught here too.
    if (item.empty()) {
        error(line, 0, "no item");
        return;
    }
    if (const size_t chars = charCount(item); chars > item_limit) {
        error(line, 0, "item too long: %zu characters, at most %zu fit", chars, item_limit);
        return;
    }
    if (const int levels = levelCount(item); levels > max_levels) {
        error(line, 0, "too many levels: %d, at most %d", levels, max_levels);
        return;
    }
    // Skipped in a byte for byte restore, where an item with an empty level is kept as it stands;
    // the limits on length and levels hold in both modes.
    if (check_characters && hasEmptyLevel(item)) {
        error(line, 0, "an item cannot begin or end with ^ or have an empty level");
        return;
    }
    addChecked(item, references);
}

void ImportSource::addChecked(std::string_view item, std::string_view references) const {
    Entry* rec = newRecord();
    if (rec) {
        setTexts(*rec, item, references);
        if (result.in_order) {
            appendRecord(*result.in_order, rec);
            return;
        }
    } else {
        // Reading goes on after this. The null is pushed into `entries` even when `in_order` is
        // given, so whoever walks `entries` must expect it.
        result.out_of_memory = true;
    }
    result.entries.push_back(rec);
}

namespace {

std::string_view withoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

// Into `fields`, which the caller keeps from line to line.
void splitTabs(std::string_view line, std::vector<std::string_view>& fields) {
    // Gives one field more than there are tabs: "a<TAB><TAB>b" becomes "a", "" and "b", and an
    // empty line one empty field. The fields are views into the line, not copies.
    fields.clear();
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

// ---- tsv ----

namespace {

// The settings a line names, "settings<TAB>RULE<TAB>LANG"; nothing when it names none.
std::optional<OrderSettings> settingsOf(const std::vector<std::string_view>& fields) {
    if (fields.size() != 3 || fields[0] != tsv_settings) return std::nullopt;
    // The file has a word of its own for no collation; it is translated here before the settings
    // are parsed.
    const std::string_view language = fields[2] == tsv_no_collation ? "" : fields[2];
    return parseOrderSettings(fields[1], language);
}

} // namespace

void readTsv(std::string_view bytes, const ImportSource& source) {
    bytes = withoutByteOrderMark(bytes);
    std::vector<std::string_view> fields;
    std::string item, refs; // the converted texts of the line
    int number = 0;
    int recent_line = 2; // the line the most recent entry may stand on
    for (size_t at = 0; at < bytes.size();) {
        ++number;
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view line = bytes.substr(at, end - at);
        // May go one past the end when the last line has no line feed, which also ends the loop.
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (number == 1) {
            if (line != tsv_signature)
                source.error(1, 0,
                             "not an index in tab-separated form: the first line is not "
                             "\"kestralo-tsv<TAB>1\"");
            continue;
        }
        // A blank line is skipped but still counted, so line numbers match the file.
        if (line.empty()) continue;
        splitTabs(line, fields);
        if (number == 2 && !fields.empty() && fields[0] == tsv_settings) {
            source.result.settings = settingsOf(fields);
            if (!source.result.settings)
                source.error(number, 0,
                             "expected settings<TAB>word or letter<TAB>a collation or none");
            recent_line = 3;
            continue;
        }
        // The three fields are what tell it apart: "recent<TAB>5" on this line is an ordinary
        // entry whose item is "recent".
        const bool recent = number == recent_line && fields.size() == 3 && fields[0] == "recent";
        // With the marker gone, item and references are fields 0 and 1 for both kinds of line.
        if (recent) fields.erase(fields.begin());
        if (fields.size() != 2) {
            source.error(number, 0, "expected an item and its references, separated by a tab");
            continue;
        }
        // "recent" and its tab take columns 1 to 7, so the item then starts in column 8. The 1
        // added at the end steps over the tab: "Apple" from column 1 ends before column 6, and its
        // references start in 7. The recent entry does not pass through `add`, so its length is
        // checked here.
        const int refs_column = source.text(fields[0], number, recent ? 8 : 1, true,
                                            recent ? item_limit : unlimited, "item", item) +
                                1;
        source.text(fields[1], number, refs_column, true, references_limit, "references", refs);
        if (recent)
            setTexts(source.result.recent.emplace(), item, refs);
        else
            source.add(item, refs, number);
    }
}

// ---- csv ----

namespace {

struct CsvField {
    std::string_view text;
    size_t line_start, at;  // the line it starts on and where its column is counted
    // An offset rather than a view, since `copies` may move its characters as it grows.
    size_t unquoted = npos; // where in the record's copies its text is, for doubled quotes
    static constexpr size_t npos = std::string_view::npos;
};

// The column of `at` on the line that starts at `line_start`: only a problem needs it.
int columnOf(std::string_view bytes, size_t line_start, size_t at) {
    // Counted from 1: with plain ASCII, a line starting at byte 10 and a position at byte 14 give
    // column 5.
    return utf8Length(bytes.substr(line_start, at - line_start)) + 1;
}

// The records of RFC 4180 text: fields split at commas, quoted fields with doubled
// quotes and line breaks inside. `visit` gets each record and the line it starts on;
// false from `bad` stops at a quote that is not closed.
template <typename Visit>
bool forEachRecord(std::string_view bytes, const ImportSource& source, Visit visit) {
    size_t i = 0, line_start = 0;
    int line = 1;
    std::vector<CsvField> record;
    std::string copies; // the texts of the record's quoted fields with doubled quotes
    auto new_line = [&](size_t start) {
        ++line;
        line_start = start;
    };
    while (i < bytes.size()) {
        record.clear();
        copies.clear();
        // Kept apart from `line`, which moves on when a quoted field holds line breaks.
        const int record_line = line;
        for (;;) {
            CsvField field{{}, line_start, i};
            if (i < bytes.size() && bytes[i] == '"') {
                const int quote_line = line;
                const size_t start = ++i;
                for (;;) {
                    const size_t quote = std::min(bytes.find('"', i), bytes.size());
                    // Counts the line breaks between here and the next quote. When there are none
                    // left, find gives npos, which is never below `quote`, and the loop ends.
                    for (size_t lf = bytes.find('\n', i); lf < quote; lf = bytes.find('\n', lf + 1))
                        new_line(lf + 1);
                    if (quote == bytes.size()) {
                        // Uses the field's own line start, as `line_start` may have moved on to a
                        // later line inside the field.
                        source.error(quote_line, columnOf(bytes, field.line_start, field.at),
                                     "a quoted field is not closed");
                        return false;
                    }
                    const bool doubled = quote + 1 < bytes.size() && bytes[quote + 1] == '"';
                    // Once a field has a doubled quote, all its pieces are copied, the last one
                    // included; a field without any stays a view into the input.
                    if (doubled || field.unquoted != CsvField::npos) {
                        if (field.unquoted == CsvField::npos) field.unquoted = copies.size();
                        // Takes one quote of a pair and no closing quote. For "a""b" the first
                        // pass appends a" and the second b, which makes a"b.
                        copies.append(bytes.substr(i, quote + doubled - i));
                    } else {
                        field.text = bytes.substr(start, quote - start);
                    }
                    i = quote + 1 + doubled;
                    if (!doubled) break;
                }
                if (field.unquoted != CsvField::npos)
                    field.text = std::string_view(copies).substr(field.unquoted);
                field.at = start; // the column after the quote
            } else {
                // To a comma or a line end; a CR alone belongs to the field.
                const size_t start = i;
                // Stops at a comma, a line feed or a CR LF pair. A quote inside an unquoted field
                // is an ordinary character.
                while ((i = findAny<',', '\n', '\r'>(bytes, i)) < bytes.size() &&
                       bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                    ++i;
                field.text = bytes.substr(start, i - start);
            }
            record.push_back(field);
            // A comma always promises another field, so "a," at the end of the input gives two
            // fields, the second empty.
            if (i < bytes.size() && bytes[i] == ',') {
                ++i;
                continue;
            }
            if (i < bytes.size() && bytes[i] == '\r') ++i;
            if (i < bytes.size() && bytes[i] == '\n') {
                ++i;
                new_line(i);
            } else if (i < bytes.size()) {
                // Reached only after a quoted field, since an unquoted one runs on to a comma, a
                // line end or the end of the input. The unfinished record is not visited, though
                // earlier ones have been.
                source.error(line, columnOf(bytes, line_start, i),
                             "a quoted field goes on after its closing quote");
                return false;
            }
            break;
        }
        // The copies are complete now: point the fields that were copied at them.
        for (CsvField& f : record)
            if (f.unquoted != CsvField::npos)
                f.text = std::string_view(copies).substr(f.unquoted, f.text.size());
        // The views into `copies` hold until the next record clears it, so `visit` must not keep
        // them.
        visit(record, record_line);
    }
    return true;
}

// Whether a field, blanks around it left out and case ignored, is one of `names`.
bool namedOneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Only the field's letters are lowered, so `names` must be given in lower case: " Pages "
    // matches "pages".
    for (std::string_view name : names) {
        if (text.size() != name.size()) continue;
        size_t k = 0;
        for (; k < text.size(); ++k) {
            char c = text[k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != name[k]) break;
        }
        if (k == text.size()) return true;
    }
    return false;
}

// A first record that names the columns: the export's own, or two columns by the common
// names of an item and of its references.
bool isHeader(const std::vector<CsvField>& record) {
    const auto references = {std::string_view("references"), std::string_view("reference"),
                             std::string_view("pages"),      std::string_view("page"),
                             std::string_view("locators"),   std::string_view("locator")};
    // Every column has to match, so a first record such as "Term,12" is read as data.
    if (record.size() == 4)
        return namedOneOf(record[0].text, {"heading"}) &&
               namedOneOf(record[1].text, {"subheading"}) &&
               namedOneOf(record[2].text, {"subsubheading"}) &&
               namedOneOf(record[3].text, references);
    return record.size() == 2 &&
           namedOneOf(record[0].text,
                      {"item", "items", "heading", "entry", "entries", "term", "terms"}) &&
           namedOneOf(record[1].text, references);
}

} // namespace

void readCsv(std::string_view bytes, const ImportSource& source) {
    bool first = true;
    std::string item, part, references; // kept from record to record
    // The fields carry offsets into this view, so columns must be worked out against it and not
    // against `bytes`, which may still have the mark in front.
    const std::string_view text = withoutByteOrderMark(bytes);
    forEachRecord(text, source, [&](const std::vector<CsvField>& record, int line) {
        const bool header = first && isHeader(record);
        // Cleared by the first record whatever it is, so a header after a blank line is read as
        // data.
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
        auto column = [&](const CsvField& f) { return columnOf(text, f.line_start, f.at); };
        item.clear();
        bool gap = false;
        // Joins all fields but the last into one item. Fruit,Apple,,12 gives "Fruit^Apple", as
        // empty levels at the end are left out; Fruit,,Red,12 is refused, as Red has no level
        // above it.
        for (size_t k = 0; k + 1 < record.size(); ++k) {
            source.text(record[k].text, line, column(record[k]), false, unlimited, "item", part);
            if (part.empty()) {
                gap = true;
                continue;
            }
            if (gap) {
                source.error(line, column(record[k]), "a sub-heading without the level above it");
                return;
            }
            // Any level before this one was not empty, or `gap` would have ended the record, so
            // the ^ always stands between two texts.
            if (k) item += '^';
            item += part;
        }
        const CsvField& refs = record.back();
        source.text(refs.text, line, column(refs), false, references_limit, "references",
                    references);
        source.add(item, references, line);
    });
}

} // namespace kestralo
