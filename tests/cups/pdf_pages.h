// The text of a printed PDF read back line by line, as it stands on each sheet.
//
// The print service's text filter embeds its font without a map back to Unicode, so a
// text extractor sees only the font's glyph numbers. Ghostscript's text device lists
// every glyph with its place on the sheet; a first job of known characters, sent to the
// same queue, tells which glyph is which character. Each glyph then goes to the row and
// column it stands in, on a grid of the sheet's height in lines and 80 columns.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo::test {

struct Glyph {
    int x = 0, y = 0; // the glyph's origin in points, y from the top of the sheet
    std::string code; // how the text device names the glyph
};
using GlyphPage = std::vector<Glyph>;

// The glyphs of every page, from the text device's listing of them.
inline std::vector<GlyphPage> parseGlyphs(std::string_view listing) {
    std::vector<GlyphPage> pages;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string_view::npos) end = listing.size();
        const std::string_view line = listing.substr(at, end - at);
        at = end + 1;
        if (line.find("<page") != std::string_view::npos) pages.emplace_back();
        const size_t box = line.find("<char bbox=\"");
        const size_t code = line.find(" c=\"");
        const size_t close = line.rfind("\"/>");
        if (box == std::string_view::npos || code == std::string_view::npos ||
            close == std::string_view::npos || close < code || pages.empty())
            continue;
        Glyph g;
        const std::string numbers(line.substr(box + 12, code - box - 12));
        if (std::sscanf(numbers.c_str(), "%d %d", &g.x, &g.y) != 2) continue;
        g.code = std::string(line.substr(code + 4, close - code - 4));
        pages.back().push_back(g);
    }
    return pages;
}

// Which character each glyph is, learned from a page that shows `characters` (UTF-8,
// one line that does not start with a blank) and nothing else.
inline std::map<std::string, std::string> learnGlyphs(const GlyphPage& page,
                                                      std::string_view characters) {
    std::map<std::string, std::string> names;
    size_t i = 0;
    for (const Glyph& g : page) {
        size_t len = 1;
        while (i + len < characters.size() && (characters[i + len] & 0xC0) == 0x80) ++len;
        if (i < characters.size()) names[g.code] = std::string(characters.substr(i, len));
        i += len;
    }
    if (i != characters.size()) names.clear(); // not the page that was sent
    return names;
}

// The lines of a page on a sheet of `width` x `height` points holding `rows` lines of 80
// columns, without trailing blanks; a glyph that is not in `names` shows as "<?code>".
inline std::vector<std::string> pageLines(const GlyphPage& page,
                                          const std::map<std::string, std::string>& names,
                                          double width, double height, int rows) {
    std::vector<std::vector<std::string>> cells;
    for (const Glyph& g : page) {
        // A glyph stands on its line's baseline, below the line's top.
        const int row = static_cast<int>(std::floor(g.y * rows / height));
        const int col = static_cast<int>(std::lround(g.x * 80 / width));
        if (row < 0 || col < 0) continue;
        if (static_cast<int>(cells.size()) <= row) cells.resize(row + 1);
        if (static_cast<int>(cells[row].size()) <= col) cells[row].resize(col + 1, " ");
        auto known = names.find(g.code);
        cells[row][col] = known != names.end() ? known->second : "<?" + g.code + ">";
    }
    cells.resize(std::max<size_t>(cells.size(), rows));
    std::vector<std::string> lines;
    for (const auto& row : cells) {
        std::string line;
        for (const std::string& cell : row) line += cell;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace kestralo::test
