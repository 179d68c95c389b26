// The plain exports: the formatted lines, the lossless tab-separated form and CSV.
#include "indexlines.h"
#include "item_text.h"
#include "lines.h"
#include "reference_lines.h"
#include "writers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestralo {

std::string byteText(unsigned char byte) {
    return std::string(1, static_cast<char>(byte));
}

const ByteMap<4>& plainMap() {
    static const auto map = ByteMap<4>::of(byteText);
    return map;
}

namespace {

constexpr size_t text_columns = line_width;
constexpr size_t turnover_indent = 2; // further in than the entry's own level

// The references that fit `room` bytes of a line: those before the last blank at or
// before that byte, the blanks before the break left out, and with `within` set a
// blank inside a reference counts too; 0 when none fits. The end of the references is no
// break: the last line holds the leader.
size_t breakWithin(std::string_view references, size_t room, bool within) {
    for (size_t blank = references.rfind(' ', room); blank != std::string_view::npos;) {
        size_t end = blank;
        while (end > 0 && references[end - 1] == ' ') --end;
        if (end == 0) return 0;
        if (within || references[end - 1] == ',') return end;
        blank = references.rfind(' ', end - 1);
    }
    return 0;
}

// The references of an entry whose head (its indent and text, `column` columns) and
// references do not fit one line with a leader: as many as fit behind the head and a
// blank, then turnover lines two columns in from the entry's own `indent`, each broken at
// a blank, and on the last line the leader and the rest, ending in the last column.
char* putTurnedOver(ExportBytes& out, char* at, const ByteMap<4>& glyphs, size_t indent,
                    size_t column, std::string_view references) {
    const size_t turnover = indent + turnover_indent;
    // Columns are characters; the breaks are found among the bytes of as many.
    auto bytes_of = [&](size_t columns) { return bytesOfChars(references, columns); };
    for (bool head = true; column + charCount(references) >= text_columns; head = false) {
        // The references break after their commas; the head line takes whole references
        // or none. A reference longer than a turnover line, which no field holds, breaks at
        // its blanks, and a word longer than a line stands whole on one of its own.
        size_t end;
        if (head) {
            end = column + 1 < text_columns
                      ? breakWithin(references, bytes_of(text_columns - column - 1), false)
                      : 0;
        } else {
            end = breakWithin(references, bytes_of(text_columns - column), false);
            if (end == 0) end = breakWithin(references, bytes_of(text_columns - column), true);
            if (end == 0) end = breakWithin(references, references.find(' '), true);
            if (end == 0) break;
        }
        at = out.room(at, glyphs.room(end) + turnover + 2);
        if (end > 0) {
            if (head) at = put(at, ' ');
            at = glyphs.put(at, references.substr(0, end));
            references.remove_prefix(end);
        }
        while (!references.empty() && references.front() == ' ') references.remove_prefix(1);
        at = put(at, '\n');
        std::memset(at, ' ', turnover);
        at += turnover;
        column = turnover;
    }
    at = out.room(at, text_columns + glyphs.room(references.size()));
    at = put(at, leaderDots(column, charCount(references)));
    return glyphs.put(at, references);
}

// The text of a level at `indent`, broken at its blanks onto lines of their own two columns
// further in where it is longer than a line; a word longer than a line stands whole. Returns
// the column behind the text on its last line.
char* putWrapped(ExportBytes& out, char* at, const ByteMap<4>& glyphs, size_t indent,
                 std::string_view text, size_t& column) {
    const size_t turnover = indent + turnover_indent;
    column = indent;
    for (;;) {
        const size_t room = text_columns - column;
        size_t end = text.size();
        if (charCount(text) > room) {
            const size_t fits = bytesOfChars(text, room);
            end = text.rfind(' ', fits);
            if (end == std::string_view::npos || end == 0) end = text.find(' ', fits);
            if (end == std::string_view::npos) end = text.size();
        }
        const std::string_view piece = text.substr(0, end);
        at = out.room(at, glyphs.room(piece.size()) + turnover + 1);
        at = glyphs.put(at, piece);
        column += charCount(piece);
        text.remove_prefix(end);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        if (text.empty()) return at;
        at = put(at, '\n');
        std::memset(at, ' ', turnover);
        at += turnover;
        column = turnover;
    }
}

} // namespace

bool writeText(ExportBytes& out, const ExportInput& in) {
    const ByteMap<4>& glyphs = plainMap();
    char* at = out.start();
    auto put_line = [&](size_t indent, std::string_view text, std::string_view references) {
        at = out.room(at, indent);
        std::memset(at, ' ', indent);
        size_t head;
        at = putWrapped(out, at + indent, glyphs, indent, text, head);
        const size_t columns = charCount(references);
        if (references.empty()) {
        } else if (head + columns < text_columns) {
            at = out.room(at, glyphs.room(references.size()) + text_columns + 1);
            at = put(at, leaderDots(head, columns));
            at = glyphs.put(at, references);
        } else {
            at = putTurnedOver(out, at, glyphs, indent, head, references);
        }
        at = out.room(at, 1);
        at = put(at, '\n');
    };
    if (in.references.layout == Layout::run_in) {
        // A paragraph per heading, broken at its blanks, without leaders.
        LayoutWalk walk(in, plain_format, nullptr);
        for (LayoutLine line; walk.next(line);) put_line(0, line.body, {});
        out.finish(at);
        return true;
    }
    ReferenceLineWalk walk(in.entries, in.references.writing, plain_format);
    std::string text;
    for (ReferenceLine line; walk.next(line);) {
        const size_t indent = level_indent * static_cast<size_t>(line.level);
        if (line.see_also) {
            put_line(indent, line.references, {});
        } else if (line.lead == ". " || line.lead == " ") {
            // A see alone runs on from the text: "Regiomontanus. See Müller, Johannes".
            text = line.text;
            text += line.lead;
            text += line.references;
            put_line(indent, text, {});
        } else {
            put_line(indent, line.text, line.references);
        }
    }
    out.finish(at);
    return true;
}

namespace {

// The texts of the lossless form: tab, line break, carriage return and backslash
// escaped, and the other control bytes and the delete byte as their numbers; the bytes
// of UTF-8 as they are.
const ByteMap<4>& tsvMap() {
    static const auto map = ByteMap<4>::of([](unsigned char byte) {
        static const char hex[] = "0123456789abcdef";
        switch (byte) {
        case '\t': return std::string("\\t");
        case '\n': return std::string("\\n");
        case '\r': return std::string("\\r");
        case '\\': return std::string("\\\\");
        }
        if (byte < 0x20 || byte == 0x7F)
            return std::string{'\\', 'x', hex[byte >> 4], hex[byte & 15]};
        return byteText(byte);
    });
    return map;
}

// Room for an entry's line: both texts, each byte at its longest, a tab and a line break.
size_t tsvLineRoom(const Entry& rec) {
    return ByteMap<4>::room(rec.description.size() + rec.references.size()) + 2;
}

} // namespace

bool writeTsv(ExportBytes& out, const ExportInput& in) {
    const ByteMap<4>& map = tsvMap();
    char* at = out.start();
    auto put_entry = [&](const Entry* rec) {
        at = out.room(at, tsvLineRoom(*rec));
        at = map.put(at, rec->description);
        at = put(at, '\t');
        at = map.put(at, rec->references);
        at = put(at, '\n');
    };
    const std::string_view language =
        in.settings.language.empty() ? tsv_no_collation : std::string_view(in.settings.language);
    at = out.room(at, 64 + language.size());
    at = put(at, tsv_signature);
    at = put(at, '\n');
    at = put(at, tsv_settings);
    at = put(at, '\t');
    at = put(at, sortRuleName(in.settings.sort_rule));
    at = put(at, '\t');
    at = put(at, language);
    at = put(at, "\nrecent\t");
    put_entry(in.recent);
    for (const Entry* rec = in.entries.begin(); rec; rec = in.entries.after(rec)) put_entry(rec);
    out.finish(at);
    return true;
}

namespace {

// The bytes that make a field of RFC 4180 need quotes: a comma, a quote or a line break.
constexpr auto needs_quotes = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {',', '"', '\r', '\n'}) table[c] = true;
    return table;
}();

// The glyphs of a quoted field: a quote in it doubled.
const ByteMap<4>& quotedCsvMap() {
    static const auto map = ByteMap<4>::of(
        [](unsigned char byte) { return byte == '"' ? std::string("\"\"") : byteText(byte); });
    return map;
}

struct CsvMaps {
    const ByteMap<4>& plain = plainMap();
    const ByteMap<4>& quoted = quotedCsvMap();
};

// One field, quoted where it must be; needs room(size + 2) of the maps. It is written
// plain while its bytes are looked at, and once more quoted in the few fields that need it.
char* putCsvField(const CsvMaps& maps, char* at, std::string_view bytes) {
    char* const start = at;
    bool quote = false;
    for (unsigned char byte : bytes) {
        at = maps.plain.put(at, byte);
        quote |= needs_quotes[byte];
    }
    if (!quote) return at;
    at = put(start, '"');
    at = maps.quoted.put(at, bytes);
    return put(at, '"');
}

// The same for a field that mostly needs quotes, as references do when there are two or
// more: written quoted behind room for the opening quote, and moved into that room when
// it needs none, which leaves the same bytes, as it holds no quote to double.
char* putMostlyQuotedCsvField(const CsvMaps& maps, char* at, std::string_view bytes) {
    char* const start = at;
    bool quote = false;
    at = start + 1;
    for (unsigned char byte : bytes) {
        at = maps.quoted.put(at, byte);
        quote |= needs_quotes[byte];
    }
    if (quote) {
        *start = '"';
        return put(at, '"');
    }
    std::memmove(start, start + 1, static_cast<size_t>(at - start - 1));
    return at - 1;
}

} // namespace

namespace {

// The columns of levels: heading, subheading, subsubheading.
constexpr int csv_levels = 3;

} // namespace

bool writeCsv(ExportBytes& out, const ExportInput& in) {
    const CsvMaps maps;
    char* at = out.room(out.start(), 64);
    at = put(at, "heading,subheading,subsubheading,references\r\n");
    // The see also stays in the references column, and styles and the levels of targets are
    // written as a pages text holds them: import reads the column back as it was.
    WritingSettings settings = in.references.writing;
    settings.see_also = SeeAlsoPlacement::after_pages;
    ReferenceLineWalk walk(in.entries, settings, pages_text_format);
    for (ReferenceLine line; walk.next(line);) {
        if (line.made) continue;
        // The shown texts of the levels; a fourth level shares the third column behind a
        // caret, as import reads it back.
        std::array<std::string_view, csv_levels> columns{};
        std::string deepest;
        for (int level = 0; level <= line.level && level < csv_levels; ++level)
            columns[level] = line.path[level];
        if (line.level >= csv_levels) {
            deepest = line.path[csv_levels - 1];
            for (int level = csv_levels; level <= line.level; ++level) {
                deepest += level_separator;
                deepest += line.path[level];
            }
            columns[csv_levels - 1] = deepest;
        }
        size_t bytes = line.references.size();
        for (const std::string_view column : columns) bytes += column.size();
        at = out.room(at, ByteMap<4>::room(bytes + 2 * (csv_levels + 1)) + csv_levels + 2);
        for (int level = 0; level < csv_levels; ++level) {
            if (level <= line.level) at = putCsvField(maps, at, columns[level]);
            at = put(at, ',');
        }
        at = putMostlyQuotedCsvField(maps, at, line.references);
        at = put(at, "\r\n");
    }
    out.finish(at);
    return true;
}

} // namespace kestralo
