// The lines a listing lays out for one entry: one line as ever when it fits, turnover lines
// when it does not, and the headings named again atop a page.
#include "cp437.h"
#include "harness.h"
#include "item_text.h"
#include "lines.h"
#include "listing_lines.h"
#include "store.h"

#include <gtest/gtest.h>

#include <random>

using namespace kestralo;

namespace {

// Columns count from 0 and the odd ones get the full stop, whatever the text before, so the dots
// of lines below each other stand in line. "Apple" fills columns 0 to 4; leader(5, 63) then begins
// and ends with a full stop and leaves 64 to 69 for "12, 15".
std::string leader(int from, int to) { // columns from..to of the dotted leader
    std::string out;
    for (int i = from; i <= to; ++i) out += (i % 2) ? '.' : ' ';
    return out;
}

// Decodes one character at a time until decodeUtf8 takes nothing. Size in bytes would not do for
// the width check, since a Greek letter takes two bytes but one column.
std::size_t characters(std::string_view utf8) {
    std::size_t count = 0;
    char32_t c = 0;
    while (const std::size_t taken = decodeUtf8(utf8, c)) {
        utf8.remove_prefix(taken);
        ++count;
    }
    return count;
}

std::vector<std::string> texts(const std::vector<ListingLine>& lines) {
    std::vector<std::string> out;
    for (const ListingLine& line : lines) out.push_back(line.text);
    return out;
}

// The 59 numbers from 100 to 158 take five characters each with their comma and blank, 295 in all,
// and "159ff" makes 300.
std::string pages300() { // "100, 101, ... 158, 159ff"
    std::string pages;
    for (int n = 100; n <= 158; ++n) pages += std::to_string(n) + ", ";
    return pages + "159ff";
}

const std::string long_heading =
    "The history of the county and its parishes from the earliest records to the end of the "
    "reign of the last king, with maps, plates and a gazetteer of the places named in it, and "
    "a roll of its old houses";

struct LayoutCase {
    const char* name;
    ListingEntry entry;
    LineStyle style;
    std::vector<std::string> lines;
    // One count for each of `lines`: how many of the entry's headings stand above that line. A
    // heading that wraps over three lines has 0 at each of them, and the sub-entry's line behind
    // it has 1. This is the number continuedLines takes when a page breaks before the line.
    std::vector<std::size_t> headings_above;
};

TEST(ListingLines, Layouts) {
    // The case names and the expected breaks below rest on these two lengths, so an edited text
    // fails here first.
    ASSERT_EQ(pages300().size(), 300u);
    ASSERT_EQ(long_heading.size(), 200u);
    // The expected texts follow from a width of 70. "Apple " and the 13 references 100 to 112 fill
    // it exactly: 6 + 64. A turnover line starts two columns deeper, so 13 more references end at
    // 66 and a 14th would need 71. The last line holds 40 characters of references, which leaves
    // columns 2 to 29 to the leader. Each level indents by five more columns, and a leader needs
    // at least two: 66 letters and "12" still share a line, 67 do not.
    const LayoutCase cases[] = {
        {"one line as ever",
         {{"Apple"}, 0, false, "12, 15"},
         LineStyle::formatted,
         {"Apple" + leader(5, 63) + "12, 15"},
         {0}},
        {"a 300-character pages text goes on over turnover lines, the last right-aligned",
         {{"Apple"}, 0, false, pages300()},
         LineStyle::formatted,
         {"Apple 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,",
          "  113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125,",
          "  126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,",
          "  139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,",
          "  " + leader(2, 29) + "152, 153, 154, 155, 156, 157, 158, 159ff"},
         {0, 0, 0, 0, 0}},
        {"a 200-character heading wraps above its sub-entry",
         {{long_heading, "maps"}, 0, false, "3, 17"},
         LineStyle::formatted,
         {"The history of the county and its parishes from the earliest records",
          "  to the end of the reign of the last king, with maps, plates and a",
          "  gazetteer of the places named in it, and a roll of its old houses",
          "     maps" + leader(9, 64) + "3, 17"},
         {0, 0, 0, 1}},
        {"four levels, the heading standing",
         {{"Fruit", "apples", "green", "sour"}, 1, false, "12"},
         LineStyle::formatted,
         {"     apples", "          green", "               sour" + leader(19, 67) + "12"},
         {1, 2, 3}},
        {"four levels repeated: ditto marks in the first column",
         {{"Fruit", "apples", "green", "sour"}, 3, true, "12"},
         LineStyle::formatted,
         {"   ''               " + leader(20, 67) + "12"},
         {3}},
        {"a word longer than the line is cut",
         {{std::string(80, 'x')}, 0, false, "7"},
         LineStyle::formatted,
         {std::string(70, 'x'), "  " + std::string(10, 'x') + leader(12, 68) + "7"},
         {0, 0}},
        {"Greek: a column a character",
         {{"Αριστοτέλης, Μετά τα φυσικά: η πρώτη φιλοσοφία και η ουσία του όντος ως όντος"},
          0,
          false,
          "α΄, β΄, 12"},
         LineStyle::formatted,
         {"Αριστοτέλης, Μετά τα φυσικά: η πρώτη φιλοσοφία και η ουσία του όντος",
          "  ως όντος" + leader(10, 59) + "α΄, β΄, 12"},
         {0, 0}},
        {"Greek on one line",
         {{"Όμηρος"}, 0, false, "12"},
         LineStyle::formatted,
         {"Όμηρος" + leader(6, 67) + "12"},
         {0}},
        {"raw lines wrap from the first column, carets kept",
         {{"Fruit", "apples of the northern orchards, their grafting, pruning and keeping"},
          1,
          false,
          "4, 9"},
         LineStyle::raw,
         {"Fruit^apples of the northern orchards, their grafting, pruning and",
          "  keeping" + leader(9, 65) + "4, 9"},
         {1, 1}},
        {"whole references behind the text, the rest behind the leader",
         {{std::string(60, 'a')}, 0, false, "101, 102, 103"},
         LineStyle::formatted,
         {std::string(60, 'a') + " 101, 102,", "  " + leader(2, 66) + "103"},
         {0, 0}},
        {"a reference longer than a line breaks at its blanks",
         {{std::string(40, 'a')},
          0,
          false,
          "12 ff., see the chapter on the keeping of apples through the winter in cellars and "
          "lofts"},
         LineStyle::formatted,
         {std::string(40, 'a') + " 12 ff.,",
          "  see the chapter on the keeping of apples through the winter in",
          "  " + leader(2, 52) + "cellars and lofts"},
         {0, 0, 0}},
        {"two columns of leader are enough",
         {{std::string(66, 'a')}, 0, false, "12"},
         LineStyle::formatted,
         {std::string(66, 'a') + leader(66, 67) + "12"},
         {0}},
        {"one column is not",
         {{std::string(67, 'a')}, 0, false, "12"},
         LineStyle::formatted,
         {std::string(67, 'a'), "  " + leader(2, 67) + "12"},
         {0, 0}},
        {"a sub-entry's turnover lines stand two columns deeper",
         {{"Fruit", "apples, their grafting, pruning, keeping and the diseases of the trees"},
          1,
          false,
          "5"},
         LineStyle::formatted,
         {"     apples, their grafting, pruning, keeping and the diseases of the",
          "       trees" + leader(12, 68) + "5"},
         {1, 1}},
        {"long references under a ditto stand under the entry's level",
         {{"Fruit", "apples"}, 1, true, pages300().substr(0, 78)},
         LineStyle::formatted,
         {"   '' 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,",
          "       " + leader(7, 56) + "113, 114, 115"},
         {1, 1}},
        {"an empty heading has no line",
         {{"", "loose"}, 0, false, "1"},
         LineStyle::formatted,
         {"     loose" + leader(10, 68) + "1"},
         {1}},
        {"no references, no leader",
         {{"Fruit", ""}, 1, false, ""},
         LineStyle::formatted,
         {"     "},
         {1}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ListingLine> lines = listingLines(c.entry, c.style, line_width);
        EXPECT_EQ(texts(lines), c.lines);
        std::vector<std::size_t> above;
        for (const ListingLine& line : lines) {
            above.push_back(line.headings_above);
            // Measured in characters, as the layout does; the Greek lines are longer than 70 in
            // bytes.
            EXPECT_LE(characters(line.text), 70u) << line.text;
        }
        EXPECT_EQ(above, c.headings_above);
    }
}

TEST(ListingLines, ContinuedLines) {
    // The number passed to continuedLines decides how many headings are named, not the 1 stored in
    // the entry. With 3, the formatted style names Fruit, apples and green on a line each, the raw
    // style joins them with carets on one line, and 0 gives no line.
    const ListingEntry four{{"Fruit", "apples", "green", "sour"}, 1, false, "12"};
    EXPECT_EQ(continuedLines(four, LineStyle::formatted, 3, line_width),
              (std::vector<std::string>{"Fruit (continued...)", "     apples (continued...)",
                                        "          green (continued...)"}));
    EXPECT_EQ(continuedLines(four, LineStyle::raw, 3, line_width),
              (std::vector<std::string>{"Fruit^apples^green (continued...)"}));
    EXPECT_TRUE(continuedLines(four, LineStyle::formatted, 0, line_width).empty());

    // The one heading above is empty, so there is nothing to name, in either style.
    const ListingEntry loose{{"", "loose"}, 1, false, "1"};
    EXPECT_TRUE(continuedLines(loose, LineStyle::formatted, 1, line_width).empty());
    EXPECT_TRUE(continuedLines(loose, LineStyle::raw, 1, line_width).empty());

    // The third line of the wrapped heading is already 67 columns long, so the mark does not fit
    // behind it and takes a turnover line of its own.
    const ListingEntry long_one{{long_heading, "maps"}, 1, false, "3"};
    EXPECT_EQ(continuedLines(long_one, LineStyle::formatted, 1, line_width),
              (std::vector<std::string>{
                  "The history of the county and its parishes from the earliest records",
                  "  to the end of the reign of the last king, with maps, plates and a",
                  "  gazetteer of the places named in it, and a roll of its old houses",
                  "  (continued...)"}));
}

TEST(ListingLines, StandingLevels) {
    using Levels = std::vector<std::string>;
    const auto same = [](const std::string& a, const std::string& b) { return a == b; };
    // The first list is the entry before, the second the entry to be laid out. A and B agree and X
    // differs from C, so two levels stand.
    EXPECT_EQ(standingLevels(Levels{"A", "B", "X"}, Levels{"A", "B", "C", "D"}, same), 2u);
    EXPECT_EQ(standingLevels(Levels{"A"}, Levels{"A", "B"}, same), 1u);
    // Even when both entries are the same, the last level is not counted, so the result stays
    // below the number of levels and the entry still has a line to print.
    EXPECT_EQ(standingLevels(Levels{"A", "B"}, Levels{"A", "B"}, same), 1u); // own level never
    // Counting stops at the first level that differs: the equal B below another heading does not
    // stand.
    EXPECT_EQ(standingLevels(Levels{"Z", "B"}, Levels{"A", "B"}, same), 0u);
    EXPECT_EQ(standingLevels(Levels{}, Levels{"A", "B"}, same), 0u);
}

// The lines of entries that fit one line, made from their records, are those of the
// one-line forms, byte for byte in UTF-8: the heading line of an orphan sub-entry, then its
// line; and the continuation line a page opens with is the one printLines wrote.
TEST(ListingLines, AgreeWithOneLineForms) {
    // The fixed seed gives the same entries in each run, so a failure can be repeated. Adding or
    // removing a call of pick changes all the entries drawn after it.
    std::mt19937 random(20240611);
    const auto pick = [&](int below) { return static_cast<int>(random() % below); };
    // Strings and not chars, because the accented letters take more than one byte in UTF-8. There
    // is no caret among them, so the cases below alone decide where a level begins.
    const std::vector<std::string> letters = {"a", "A", "b", "B", "e", "E", "f", "F", "z", "Z",
                                              " ", "é", "É", "ü", "Ü", "ß", "æ", "Æ", "-", ","};
    const auto word = [&](int most) {
        std::string text;
        for (int n = pick(most + 1); n > 0; --n) text += letters[pick(int(letters.size()))];
        return text;
    };
    const auto references = [&] {
        std::string text;
        // Another reference is added only while the text is shorter than 24, and adds at most five
        // characters, so it ends at 28 or less. With an item of at most 35 characters that leaves
        // room for a leader, and each entry fits on one line as the one-line forms need.
        for (int n = pick(6); n > 0 && text.size() < 24; --n)
            text += (text.empty() ? "" : ", ") + std::to_string(pick(400));
        return text.substr(0, 29);
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> items;
        std::string previous;
        for (int n = 0; n < 30; ++n) {
            std::string item;
            // Most choices build on the item before, so that equal items, shared headings and
            // orphans turn up often; items drawn apart would seldom be related.
            switch (pick(5)) {
            case 0: // the same item, another case
                item = previous;
                // Only the bytes a to z change. The bytes of an accented letter lie outside that
                // range, so the text stays valid UTF-8.
                for (char& c : item)
                    if (c >= 'a' && c <= 'z' && pick(2)) c = static_cast<char>(c - 'a' + 'A');
                break;
            case 1: // another sub-entry of the same heading, or the heading's first
                // Without a caret find gives npos and the whole item before becomes the heading.
                // When that item is empty the new one starts with a caret, which brings in empty
                // headings too.
                item = previous.substr(0, previous.find('^')) + "^" + word(12);
                break;
            case 2: item = word(20) + "^" + word(14); break;
            default: item = word(34); break;
            }
            // A heading of 34 characters with a caret and up to 12 more can pass 35. bytesOfChars
            // turns the character limit into a byte length, so that no accented letter is cut in
            // half.
            item = item.substr(0, bytesOfChars(item, 35));
            items.push_back(item + "|" + references());
            previous = item;
        }
        EntryList list;
        // The list keeps the given order without sorting, so each item stays right behind the one
        // it was made from.
        test::buildList(list, items);
        for (const Entry* rec = list.first; rec; rec = rec->next) {
            SCOPED_TRACE(rec->description);
            std::string heading;
            // The entry is made once for each style, since what stands above it depends on the
            // style: only the formatted listing gives an orphan's heading a line of its own.
            const ListingEntry raw_entry = listingEntry(rec, LineStyle::raw);
            const ListingEntry entry = listingEntry(rec, LineStyle::formatted);

            const std::vector<ListingLine> raw =
                listingLines(raw_entry, LineStyle::raw, line_width);
            EXPECT_EQ(texts(raw), std::vector<std::string>{makeRawLine(rec)});

            std::vector<std::string> formatted;
            const bool orphan = orphanHeading(rec, heading);
            if (orphan) formatted.push_back(heading);
            formatted.push_back(makeFormattedLine(rec));
            const std::vector<ListingLine> lines =
                listingLines(entry, LineStyle::formatted, line_width);
            // An ASSERT, because lines[0] and, for an orphan, lines[1] are read below and must
            // exist.
            ASSERT_EQ(texts(lines), formatted);

            // A page that opens right before the entry.
            std::vector<std::string> continued;
            // An orphan expects no continuation: its heading line is still to come and opens the
            // page itself. Because of the short circuit subEntryHeading is not called then, and
            // `heading` keeps the orphan's heading for the last check.
            if (!orphan && subEntryHeading(rec, heading))
                continued.push_back(heading + " (continued...)");
            EXPECT_EQ(continuedLines(raw_entry, LineStyle::raw, raw[0].headings_above, line_width),
                      continued);
            EXPECT_EQ(
                continuedLines(entry, LineStyle::formatted, lines[0].headings_above, line_width),
                continued);
            // One that opens between an orphan's heading line and its line.
            if (orphan) {
                // lines[0] is the heading line and lines[1] the sub-entry's own. A page that
                // breaks between them has parted the two, so the heading must be named again.
                EXPECT_EQ(continuedLines(entry, LineStyle::formatted, lines[1].headings_above,
                                         line_width),
                          std::vector<std::string>{heading + " (continued...)"});
            }
        }
        freeList(list);
    }
}

} // namespace
