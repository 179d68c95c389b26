// The raw and the formatted line of an entry.
#include "harness.h"
#include "lines.h"
#include "store.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

std::string leader(int from, int to) { // positions from..to of the dotted leader
    std::string out;
    for (int i = from; i <= to; ++i) out += (i % 2) ? '.' : ' ';
    return out;
}

struct LineCase {
    std::vector<std::string> list; // the entry under test is the last one
    std::string raw, formatted;
};

TEST(Lines, RawAndFormatted) {
    const LineCase cases[] = {
        // Odd head: the leader starts with a full stop; even references end it with one.
        {{"Apple|12, 15"}, "Apple" + leader(5, 63) + "12, 15", "Apple" + leader(5, 63) + "12, 15"},
        // Even head, odd references.
        {{"Pear|7"}, "Pear" + leader(4, 68) + "7", "Pear" + leader(4, 68) + "7"},
        {{"Fig|"}, "Fig", "Fig"},
        {{"Fruit^apples|7"},
         "Fruit^apples" + leader(12, 68) + "7",
         "     apples" + leader(11, 68) + "7"},
        {{"Fruit^|3"}, "Fruit^" + leader(6, 68) + "3", "     " + leader(5, 68) + "3"},
        {{"Fruit^|"}, "Fruit^", "     "},
        {{"Apple|" + std::string(20, '1'), "APPLE|" + std::string(15, '2')},
         "APPLE" + leader(5, 54) + std::string(15, '2'),
         "   ''               " + leader(20, 54) + std::string(15, '2')},
        {{"Apple|1", "Banana|2"}, "Banana" + leader(6, 68) + "2", "Banana" + leader(6, 68) + "2"},
        {{std::string(35, 'x') + "|" + std::string(29, '9')},
         std::string(35, 'x') + leader(35, 40) + std::string(29, '9'),
         std::string(35, 'x') + leader(35, 40) + std::string(29, '9')},
    };
    for (const LineCase& c : cases) {
        EntryList list;
        test::buildList(list, c.list);
        Entry* last = list.last;
        char raw[81], formatted[81];
        makeRawLine(last, raw);
        makeFormattedLine(last, formatted);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(formatted, c.formatted);
        if (last->references[0]) {
            EXPECT_EQ(std::string(raw).size(), 70u);
            EXPECT_EQ(std::string(formatted).size(), 70u);
        }
        freeList(list);
    }
}

TEST(Lines, FirstEntryNeverDittoed) {
    EntryList list;
    test::buildList(list, {"APPLE|1", "apple|" + std::string(28, '2')});
    char line[81];
    makeFormattedLine(list.first, line);
    EXPECT_EQ(std::string(line).substr(0, 5), "APPLE");
    makeFormattedLine(list.last, line);
    EXPECT_EQ(std::string(line).substr(0, 5), "   ''");
    freeList(list);
}

// A sub-entry is an orphan unless its heading, or a sub-entry of that heading, comes
// right before it; headings match as the entry order has them, case aside.
TEST(Lines, OrphanHeading) {
    const struct {
        std::vector<std::string> list; // the entry under test is the last one
        const char* heading;           // null: not an orphan
    } cases[] = {
        {{"Fruit|3", "Fruit^apples|7"}, nullptr},
        {{"fruit|3", "FRUIT^apples|7"}, nullptr},
        {{"Fruit^apples|7", "Fruit^pears|9"}, nullptr},
        {{"Fig|1", "Fruit^apples|7"}, "Fruit"},
        {{"Fig^dried|1", "Fruit^apples|7"}, "Fruit"},
        {{"Vienna^Kaffeehauskultur|1"}, "Vienna"},
        {{"Cafe|1", "Café^prices|2"}, "Café"},
        {{"Cafe^x|1", "Café^prices|2"}, "Café"},
        {{"Apple|1", "Fruit|3"}, nullptr},
        {{"^loose|1"}, nullptr},
        {{std::string(34, 'h') + "^|1"}, "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> list;
        for (const std::string& entry : c.list) list.push_back(test::cp437(entry));
        EntryList entries;
        test::buildList(entries, list);
        char heading[36] = "unchanged";
        const bool orphan = orphanHeading(entries.last, heading);
        EXPECT_EQ(orphan, c.heading != nullptr) << c.list.back();
        if (c.heading) {
            EXPECT_EQ(heading, test::cp437(c.heading)) << c.list.back();
        }
        freeList(entries);
    }
}

} // namespace
