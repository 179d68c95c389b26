// Check on the references as the one reader of pages texts reads them: every form it
// takes, and what a delivered index should not hold in its references.
#include "cli_run.h"
#include "harness.h"

#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::runCli;
using kestralo::test::TempDir;
using kestralo::test::writeIndex;

namespace {

const std::string en = "\xE2\x80\x93";

// One index that shows every finding on references once, beside entries that hold every
// form a pages text takes and are no finding.
void writeFixture() {
    writeIndex("a.idx", {
                            {"Abbey", "xi-xiv, *7*, **8**, 12f., 14 ff., 45n, 45n3, 102" + en +
                                          "4, 141" + en + "44, 1496" + en + "500"},
                            {"Almanacs", "see Calendars"},
                            {"Atlases", "5, see also M\xC3\xBCller, Johannes; Maps^World"},
                            {"Calendars", "see Diaries"},
                            {"Charts", "see Sea charts"},
                            {"Diaries", "3, 2, 3, 10-8, xii-5, 1600"},
                            {"Globes", "4, see Atlases"},
                            {"Maps", "8"},
                            {"Maps^world", "9"},
                            {"M\xC3\xBCller, Johannes", "20"},
                            {"Regiomontanus", "see M\xC3\xBCller, Johannes; Astrolabes"},
                            {"Sea charts", "see Charts"},
                            {"Zodiac", "see also calendars"},
                        });
}

TEST(CheckReferences, ReportsEveryFindingOfTheFixture) {
    TempDir dir;
    writeFixture();
    const std::string findings =
        "a.idx:2: \"Almanacs\": see target \"Calendars\" has only a see reference itself\n"
        "a.idx:5: \"Charts\": see references run in a circle: Charts -> Sea charts -> Charts\n"
        "a.idx:6: \"Diaries\": references out of ascending order: 2 after a later page\n"
        "a.idx:6: \"Diaries\": reference 3 repeated\n"
        "a.idx:6: \"Diaries\": range \"10-8\" ends before it starts\n"
        "a.idx:6: \"Diaries\": range \"xii-5\" runs from roman into arabic numerals\n";
    const std::string beyond =
        "a.idx:6: \"Diaries\": reference \"1600\" is beyond the last page, 1500\n";
    const std::string rest =
        "a.idx:7: \"Globes\": both page references and a see reference\n"
        "a.idx:11: \"Regiomontanus\": see target \"Astrolabes\" is no entry\n"
        "a.idx:13: \"Zodiac\": see target \"calendars\" has only a see reference itself\n";
    const auto r = runCli({"check", "--last-page=1500", "a.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, findings + beyond + rest + "a.idx: 10 findings in 13 entries\n");
    // Without a last page, or with 0, no page is too late.
    for (const char* option : {"--sort=word", "--last-page=0"})
        EXPECT_EQ(runCli({"check", option, "a.idx"}).out,
                  findings + rest + "a.idx: 9 findings in 13 entries\n");
}

// A circle is told once, at its first item, whatever its length; one of a single item too.
// An entry with a sub-entry below it is no dead end, nor is one with pages beside its see.
TEST(CheckReferences, CirclesAndDeadEnds) {
    TempDir dir;
    writeIndex("a.idx", {
                            {"Apes", "see Cats"},
                            {"Birds", "see Birds"},
                            {"Cats", "see Dogs"},
                            {"Dogs", "see Apes"},
                            {"Elk", "see Fish; Gnus"},
                            {"Fish", "see Hares"},
                            {"Fish^cod", "1"},
                            {"Gnus", "see Hares"},
                            {"gnus", "2"},
                            {"Hares", "3"},
                        });
    const auto r = runCli({"check", "a.idx"});
    EXPECT_EQ(r.out,
              "a.idx:1: \"Apes\": see references run in a circle: Apes -> Cats -> Dogs -> Apes\n"
              "a.idx:2: \"Birds\": see references run in a circle: Birds -> Birds\n"
              "a.idx:9: \"gnus\": twin kept apart from the entry before it\n"
              "a.idx: 3 findings in 10 entries\n");
}

TEST(CheckReferences, LastPageMustBeAPageNumber) {
    TempDir dir;
    writeIndex("a.idx", {{"A", "1"}});
    for (const char* option : {"--last-page=", "--last-page=x", "--last-page=-1", "--last-page=12x",
                               "--last-page=9999999999"}) {
        const auto r = runCli({"check", option, "a.idx"});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.err.find("usage: kestralo check"), std::string::npos) << r.err;
    }
}

} // namespace
