// The Statistics box of the Utilities menu: the figures of the index in memory with its
// last page, chosen by T or 4, closed by any key.
#include "files_fixture.h"
#include "indexfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using StatisticsBox = FilesTest;

// The box's lines, from column 18 of rows 8 to 18, without the blanks after them.
std::vector<std::string> boxLines() {
    std::vector<std::string> lines;
    for (int row = 8; row <= 18; ++row) {
        std::string text = textAt(18, row, 40);
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
    }
    return lines;
}

TEST_F(StatisticsBox, ShowsTheFiguresOfTheIndexInMemory) {
    std::vector<Entry> recs(4);
    recs[0] = {"Cats", "3-7, 12, xii", nullptr, nullptr};
    recs[1] = {"Cats^Siamese", "40, see also Felines", nullptr, nullptr};
    recs[2] = {"Dogs", "see Hounds", nullptr, nullptr};
    for (int i = 0; i < 2; ++i) recs[i].next = &recs[i + 1];
    IndexWrite how;
    how.references.last_page = 10;
    ASSERT_EQ(writeIndexPath("BOOK.IDX", &recs[0], &recs[3], how), write_done);
    const std::vector<std::string> figures = {"Entries: 3",
                                              "Headings: 2",
                                              "Sub-entries, level 2: 1",
                                              "Sub-entries, level 3: 0",
                                              "Sub-entries, level 4: 0",
                                              "Page references: 4",
                                              "Ranges: 1",
                                              "See references: 1",
                                              "See also references: 1",
                                              "Highest page: 40",
                                              "Beyond the last page: 2"};
    for (const char* choice : {"t", "T", "4"}) {
        keys.keys.clear();
        load("book");
        keys.type("u").type(choice);
        runProgram(keys); // the screen as the box's wait for a key left it
        EXPECT_NE(rowText(6).find(" STATISTICS "), std::string::npos) << choice;
        EXPECT_EQ(boxLines(), figures) << choice;
        EXPECT_EQ(textAt(2, 2, 31), "Figures of the index in memory.");
        EXPECT_EQ(rowText(25).substr(1, 26), "Press any key to continue.");
    }
    // Any key closes it: the menu again, its bar on Statistics.
    keys.keys.clear();
    load("book");
    keys.type("u").type("t").ch('q');
    Snapshot shot = run();
    EXPECT_NE(rowText(8).find(" UTILITIES MENU "), std::string::npos);
    EXPECT_EQ(textAt(32, 13, 19), " 4. Statistics     ");
    EXPECT_EQ(attrAt(32, 13), 0x4F);
    EXPECT_EQ(shot.list.size(), 3u);
    EXPECT_EQ(shot.warnflag, 0);
    EXPECT_EQ(keys.beeps(), 0);
}

TEST_F(StatisticsBox, AnEmptyIndexHasNoFigures) {
    keys.type("u").type("t");
    runProgram(keys);
    EXPECT_EQ(boxLines().front(), "Entries: 0");
    EXPECT_EQ(boxLines().back(), "Beyond the last page: 0");
    EXPECT_EQ(keys.beeps(), 0);
}

} // namespace
