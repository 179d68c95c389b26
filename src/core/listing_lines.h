// The lines of a listing that one entry takes: the headings it brings, its own text and
// its references, wrapped to the line width. Texts are UTF-8; a width counts characters
// (code points), each one column.
//
// An entry that fits one line is the line of old: its level's indent, its text, the dotted
// leader and the references ending in the last column. A longer text wraps at spaces (a
// word longer than a line is cut), its turnover lines two columns deeper than its own
// level; the leader and the references go on the last line only. References that do not fit
// beside the text with a leader go on as the text export lays them out: as many whole
// references as fit behind the text and a blank, then turnover lines broken after commas
// (at blanks, or anywhere, where a reference is longer than a line), the last of them
// right-aligned behind the leader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

inline constexpr int line_width = 70;

// Raw lines show the item as written, carets and all, from the first column; formatted
// lines show each level at its indent under the headings above it, an item repeated
// from the entry before as ditto marks.
enum class LineStyle { raw, formatted };

// Columns of indent that each level below the heading adds in a formatted listing, and the
// further columns of a turnover line.
inline constexpr std::size_t level_indent = 5;
inline constexpr std::size_t turnover_indent = 2;
// What a formatted line shows in place of an item that the entry before has too.
inline constexpr std::string_view ditto_marks = "   ''               ";
inline constexpr std::string_view continued_mark = " (continued...)";

// The dots between a head and references of these lengths in a listing line, of any
// length: a blank in every even column, a full stop in every odd one, so that the dots of
// all lines stand in the same columns; none when head and references fill the line.
std::string_view leaderDots(std::size_t head, std::size_t references);

// One entry as the listing shows it.
struct ListingEntry {
    std::vector<std::string> levels; // the text of each level to print, the heading first
    // How many leading levels stand already above this entry, printed with those before it
    // (standingLevels); always fewer than the entry's levels.
    std::size_t standing = 0;
    bool repeats_item = false; // the entry before has the same item
    std::string pages;
};

// One line of an entry and how many levels stand above it: the headings that a page
// opening with this line names again (continuedLines).
struct ListingLine {
    std::string text;
    std::size_t headings_above = 0;
};

// How many of the leading levels of an item stand already when the item before has
// `previous` levels: those the two share (by `same`), the item's own last level never.
template <typename Levels, typename Same>
std::size_t standingLevels(const Levels& previous, const Levels& levels, Same same) {
    std::size_t shared = 0;
    while (shared + 1 < levels.size() && shared < previous.size() &&
           same(previous[shared], levels[shared]))
        ++shared;
    return shared;
}

// The lines of `entry`, each at most `width` characters. Formatted, they are the heading
// line of each level that does not stand yet (an empty heading has none), then the entry's
// own lines; raw, the entry's own lines only. Their number is the lines the entry takes.
std::vector<ListingLine> listingLines(const ListingEntry& entry, LineStyle style, int width);

// The lines that name again the first `headings` levels of `entry` atop a page that opens
// inside their run: formatted, each heading at its indent, " (continued...)" after it; raw,
// the headings joined by carets as the item writes them. Empty headings are left out.
std::vector<std::string> continuedLines(const ListingEntry& entry, LineStyle style,
                                        std::size_t headings, int width);

} // namespace kestralo
