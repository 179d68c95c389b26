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
        const std::string raw = makeRawLine(last), formatted = makeFormattedLine(last);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(formatted, c.formatted);
        if (!last->references.empty()) {
            EXPECT_EQ(raw.size(), 70u);
            EXPECT_EQ(formatted.size(), 70u);
        }
        freeList(list);
    }
}

TEST(Lines, FirstEntryNeverDittoed) {
    EntryList list;
    test::buildList(list, {"APPLE|1", "apple|" + std::string(28, '2')});
    EXPECT_EQ(makeFormattedLine(list.first).substr(0, 5), "APPLE");
    EXPECT_EQ(makeFormattedLine(list.last).substr(0, 5), "   ''");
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
        for (const std::string& entry : c.list) list.push_back(entry);
        EntryList entries;
        test::buildList(entries, list);
        std::string heading = "unchanged";
        const bool orphan = orphanHeading(entries.last, heading);
        EXPECT_EQ(orphan, c.heading != nullptr) << c.list.back();
        if (c.heading) {
            EXPECT_EQ(heading, c.heading) << c.list.back();
        }
        freeList(entries);
    }
}

// Entries too long for a line are cut at its edge with a mark; deeper levels indent further.
TEST(Lines, LongEntriesAndDeepLevels) {
    const LineCase cases[] = {
        {{std::string(80, 'x') + "|1"}, std::string(69, 'x') + "»", std::string(69, 'x') + "»"},
        {{"Mercator, Gerardus|" + std::string(64, '9')},
         "Mercator, Gerardus " + std::string(50, '9') + "»",
         "Mercator, Gerardus " + std::string(50, '9') + "»"},
        {{"mappae mundi", "mappae mundi^Hereford", "mappae mundi^Hereford^Ebstorf|7"},
         "mappae mundi^Hereford^Ebstorf" + leader(29, 68) + "7",
         "          Ebstorf" + leader(17, 68) + "7"},
        {{"Łódź|12"}, "Łódź" + leader(4, 67) + "12", "Łódź" + leader(4, 67) + "12"},
        {{"Mercator@Mercator, Gerardus|3"},
         "Mercator@Mercator, Gerardus" + leader(27, 68) + "3",
         "Mercator, Gerardus" + leader(18, 68) + "3"},
    };
    for (const LineCase& c : cases) {
        EntryList list;
        test::buildList(list, c.list);
        EXPECT_EQ(makeRawLine(list.last), c.raw);
        EXPECT_EQ(makeFormattedLine(list.last), c.formatted);
        freeList(list);
    }
}

} // namespace
