// Import keeps items clean as data entry does, refuses an item with an empty level as one
// of its errors, and leaves an exact restore as it is.
#include "cli_run.h"
#include "harness.h"
#include "indexio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;
using kestralo::test::entriesOf;
using kestralo::test::runCli;
using kestralo::test::TempDir;

// Both inputs go into one output, so the two spellings of the maps item meet there. Blanks beside
// ^ and at the ends go, and a run of blanks inside a level becomes one, so both lines give
// "maps^portolan charts" and their pages 3 and 5 end up in one entry.
TEST(ImportItems, BlanksAreDroppedAsDataEntryDropsThem) {
    TempDir dir;
    dir.write("in.tsv", "kestralo-tsv\t1\n"
                        "  maps ^ portolan   charts \t3\n"
                        "maps^portolan charts\t5\n"
                        "Atlas  of  the world\t1\n");
    dir.write("in.idx", "\\indexentry{ Globes ! celestial }{7}\n");
    const auto r = runCli({"import", "-o", "out.idx", "in.tsv", "in.idx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "out.idx"),
              (std::vector<std::string>{"Atlas of the world|1", "Globes^celestial|7",
                                        "maps^portolan charts|3, 5"}));
}

// The level in "a^ ^b" holds a blank and counts as empty all the same, with the same message as a
// leading or trailing ^. Errors are gathered over the whole input, not stopped at the first.
TEST(ImportItems, AnEmptyLevelIsAnErrorOfItsLine) {
    TempDir dir;
    dir.write("in.csv", "item,references\n"
                        "^maps,1\n"
                        "maps^,2\n"
                        "a^ ^b,3\n"
                        "fine^item,4\n");
    const auto r = runCli({"import", "-o", "out.idx", "in.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "in.csv:2: an item cannot begin or end with ^ or have an empty level\n"
                     "in.csv:3: an item cannot begin or end with ^ or have an empty level\n"
                     "in.csv:4: an item cannot begin or end with ^ or have an empty level\n"
                     "kestralo import: 3 errors; out.idx not written\n");
    // The good line "fine^item" does not get through by itself: one bad line is enough for no
    // output at all.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "out.idx"));
}

// With --exact the blanks stay in the item, where a plain import would make it "maps^portolan".
// The settings and recent lines do not turn into entries.
TEST(ImportItems, AnExactRestoreKeepsItemsAsTheyWere) {
    TempDir dir;
    dir.write("in.tsv", "kestralo-tsv\t1\n"
                        "settings\tword\tnone\n"
                        "recent\t\t\n"
                        " maps  ^ portolan\t3\n");
    const auto r = runCli({"import", "--exact", "-o", "out.idx", "in.tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(entriesOf(dir, "out.idx"), (std::vector<std::string>{" maps  ^ portolan|3"}));
}
