// The shape of an item as it is stored, and the level moves of the entry form's keys.
#include "item_shape.h"

#include <gtest/gtest.h>

using namespace kestralo;

TEST(ItemShape, CleaningDropsBlanksAtLevelEndsAndJoinsRuns) {
    struct Case {
        const char* typed;
        const char* stored;
        bool empty_level;
    };
    // The last column is judged on the cleaned text. "a^  ^b" has a level of blanks only, which
    // cleaning empties, so it counts as an empty level. A wholly blank text becomes "" and does
    // not count: without a caret there is no level to be missing.
    const Case cases[] = {
        {"maps", "maps", false},
        {"  maps  ", "maps", false},
        {"maps ^ portolan", "maps^portolan", false},
        {"maps^  portolan   charts ", "maps^portolan charts", false},
        {" a ^ b ^ c ^ d ", "a^b^c^d", false},
        {"Mercator@Mercator,  Gerardus", "Mercator@Mercator, Gerardus", false},
        {"", "", false},
        {"    ", "", false},
        {"^maps", "^maps", true},
        {"maps^", "maps^", true},
        {"maps ^ ", "maps^", true},
        {"a^^b", "a^^b", true},
        {"a^  ^b", "a^^b", true},
        {"^", "^", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(cleanItem(c.typed), c.stored);
        EXPECT_EQ(hasEmptyLevel(cleanItem(c.typed)), c.empty_level);
    }
}

// The text is kept up to and including its last caret. An item without one is itself the path, so
// "maps" gives "maps^", ready for a sub-entry.
TEST(ItemShape, CarriedPathKeepsTheLevelsAboveTheLast) {
    EXPECT_EQ(carriedPath("maps"), "maps^");
    EXPECT_EQ(carriedPath("maps^portolan"), "maps^");
    EXPECT_EQ(carriedPath("maps^portolan^Catalan"), "maps^portolan^");
    EXPECT_EQ(carriedPath("a^b^c^d"), "a^b^c^");
    EXPECT_EQ(carriedPath("Café^crème"), "Café^");
}

// Levels from the third on keep their place, so flipping twice gives the first text back. With
// fewer than two levels there is nothing to swap and the result holds no value.
TEST(ItemShape, FlipSwapsTheFirstTwoLevelsOnly) {
    EXPECT_EQ(flippedLevels("maps^portolan"), "portolan^maps");
    EXPECT_EQ(flippedLevels("maps^portolan^Catalan^1375"), "portolan^maps^Catalan^1375");
    EXPECT_EQ(flippedLevels("Müller, Johannes^Tabulae"), "Tabulae^Müller, Johannes");
    EXPECT_EQ(flippedLevels(flippedLevels("a^b^c").value()), "a^b^c");
    EXPECT_FALSE(flippedLevels("maps"));
    EXPECT_FALSE(flippedLevels(""));
}
