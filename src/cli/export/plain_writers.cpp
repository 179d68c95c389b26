// The plain exports: the formatted lines, the lossless tab-separated form and CSV.
#include "cp437.h"
#include "indexlines.h"
#include "lines.h"
#include "writers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kestralo {

std::string glyphText(unsigned char byte) {
    std::string utf8;
    appendUtf8(utf8, cp437_to_unicode[byte]);
    return utf8;
}

const ByteMap<4>& glyphMap() {
    static const auto map = ByteMap<4>::of(glyphText);
    return map;
}

namespace {

constexpr size_t text_columns = line_width;
constexpr size_t turnover_indent = 2; // further in than the entry's own level

// The references that fit `room` columns of a line: those before the last blank at or
// before that column, the blanks before the break left out, and with `within` set a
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
    for (bool head = true; column + references.size() >= text_columns; head = false) {
        // The references break after their commas; the head line takes whole references
        // or none. A reference longer than a turnover line, which no field holds, breaks at
        // its blanks, and a word longer than a line stands whole on one of its own.
        size_t end;
        if (head) {
            end = column + 1 < text_columns
                      ? breakWithin(references, text_columns - column - 1, false)
                      : 0;
        } else {
            end = breakWithin(references, text_columns - column, false);
            if (end == 0) end = breakWithin(references, text_columns - column, true);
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
    at = put(at, leaderDots(column, references.size()));
    return glyphs.put(at, references);
}

} // namespace

bool writeText(ExportBytes& out, const ExportInput& in) {
    const ByteMap<4>& glyphs = glyphMap();
    char* at = out.start();
    IndexLineWalk walk(in.entries);
    for (IndexLine line; walk.next(line);) {
        const size_t indent = 5 * static_cast<size_t>(line.level);
        const size_t head = indent + line.text.size();
        at = out.room(at, indent + glyphs.room(line.text.size()) + text_columns + 1);
        std::memset(at, ' ', indent);
        at = glyphs.put(at + indent, line.text);
        if (line.references.empty()) {
        } else if (head + line.references.size() < text_columns) {
            at = out.room(at, glyphs.room(line.references.size()) + text_columns + 1);
            at = put(at, leaderDots(head, line.references.size()));
            at = glyphs.put(at, line.references);
        } else {
            at = putTurnedOver(out, at, glyphs, indent, head, line.references);
        }
        at = out.room(at, 1);
        at = put(at, '\n');
    }
    out.finish(at);
    return true;
}

namespace {

// The texts of the lossless form: tab, line break, carriage return and backslash
// escaped, and control bytes and the two glyphs that read back as other bytes (the
// house of 0x7F and the no-break space of 0xFF) as their numbers.
const ByteMap<4>& tsvMap() {
    static const auto map = ByteMap<4>::of([](unsigned char byte) {
        static const char hex[] = "0123456789abcdef";
        switch (byte) {
        case '\t': return std::string("\\t");
        case '\n': return std::string("\\n");
        case '\r': return std::string("\\r");
        case '\\': return std::string("\\\\");
        }
        if (byte < 0x20 || byte == 0x7F || byte == 0xFF)
            return std::string{'\\', 'x', hex[byte >> 4], hex[byte & 15]};
        return glyphText(byte);
    });
    return map;
}

char* putTsvText(const ByteMap<4>& map, char* at, const char* text) {
    for (; *text; ++text) at = map.put(at, static_cast<unsigned char>(*text));
    return at;
}

// Room for an entry's line: both texts, each byte at its longest, a tab and a line break.
constexpr size_t tsv_line_room =
    ByteMap<4>::room(sizeof(Entry::description) + sizeof(Entry::references)) + 2;

} // namespace

bool writeTsv(ExportBytes& out, const ExportInput& in) {
    const ByteMap<4>& map = tsvMap();
    char* at = out.start();
    auto put_entry = [&](const Entry* rec) {
        at = out.room(at, tsv_line_room);
        at = putTsvText(map, at, rec->description);
        at = put(at, '\t');
        at = putTsvText(map, at, rec->references);
        at = put(at, '\n');
    };
    at = out.room(at, 64);
    at = put(at, tsv_signature);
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
        [](unsigned char byte) { return byte == '"' ? std::string("\"\"") : glyphText(byte); });
    return map;
}

struct CsvMaps {
    const ByteMap<4>& plain = glyphMap();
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

bool writeCsv(ExportBytes& out, const ExportInput& in) {
    const CsvMaps maps;
    char* at = out.room(out.start(), 64);
    at = put(at, "heading,subheading,subsubheading,references\r\n");
    IndexLineWalk walk(in.entries);
    for (IndexLine line; walk.next(line);) {
        if (line.made) continue;
        size_t bytes = line.references.size();
        for (int level = 0; level <= line.level; ++level) bytes += line.path[level].size();
        at = out.room(at, ByteMap<4>::room(bytes + 2 * (max_levels + 1)) + max_levels + 2);
        for (int level = 0; level < max_levels; ++level) {
            if (level <= line.level) at = putCsvField(maps, at, line.path[level]);
            at = put(at, ',');
        }
        at = putMostlyQuotedCsvField(maps, at, line.references);
        at = put(at, "\r\n");
    }
    out.finish(at);
    return true;
}

} // namespace kestralo
