// The figures of an index: every kind of reference on one small index, twins and
// headings without a main entry, the last page, and the empty index.
#include "harness.h"
#include "merge.h"
#include "statistics.h"
#include "store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;
using namespace kestralo::test;

namespace {

// Every form a pages text takes: pages, roman pages, notes, f. and ff., ranges (one of
// them shortened, one past the last page), bold and italic, see and see also with several
// targets, and parts that are no reference. Two twins, one of them a sub-entry, and a
// heading ("mappae mundi") that only its sub-entry names.
const std::vector<std::string> fixture = {
    "atlases|3, 5\u20139, 12ff., xii",
    "charts|4",
    "charts|7",
    "charts^nautical|60-62",
    "Charts^Nautical|63",
    "charts^nautical^portolan|**64**, *65*",
    "charts^nautical^portolan^Catalan|66; see also mappae mundi",
    "mappae mundi^Hereford|see also Ebstorf; charts",
    "Regiomontanus|see M\u00fcller, Johannes",
    "M\u00fcller, Johannes|xiv, 150",
    "globes|bad, 20-10",
    "\u0141\u00f3d\u017a|200",
    "Mercator@Mercator, Gerardus|101-8, 45n, 149-52",
};

TEST(IndexStatistics, EveryKindOfReference) {
    const std::vector<std::string> figures = {"Entries: 13",
                                              "Headings: 8",
                                              "Sub-entries, level 2: 2",
                                              "Sub-entries, level 3: 1",
                                              "Sub-entries, level 4: 1",
                                              "Page references: 17",
                                              "Ranges: 4",
                                              "See references: 1",
                                              "See also references: 2",
                                              "Highest page: 200"};
    // The last page, and the references beyond it: none when it is not set, the page
    // itself is not beyond it, the end of a range is.
    const struct {
        int last_page;
        const char* beyond;
    } cases[] = {{150, "2"}, {151, "2"}, {152, "1"}, {200, "0"}, {0, "0"}};
    EntryList list;
    buildList(list, fixture);
    sortList(list);
    for (const auto& c : cases) {
        std::vector<std::string> lines = figures;
        lines.push_back(std::string("Beyond the last page: ") + c.beyond);
        EXPECT_EQ(statisticsLines(indexStatistics(list.first, c.last_page)), lines) << c.last_page;
    }
    freeList(list);
}

TEST(IndexStatistics, EmptyIndexAndRomanPagesOnly) {
    const std::vector<std::string> zeros = {"Entries: 0",
                                            "Headings: 0",
                                            "Sub-entries, level 2: 0",
                                            "Sub-entries, level 3: 0",
                                            "Sub-entries, level 4: 0",
                                            "Page references: 0",
                                            "Ranges: 0",
                                            "See references: 0",
                                            "See also references: 0",
                                            "Highest page: 0",
                                            "Beyond the last page: 0"};
    EXPECT_EQ(statisticsLines(indexStatistics(nullptr, 10)), zeros);

    // Roman pages are no arabic page: the highest stays 0, and none is beyond page 1.
    EntryList list;
    buildList(list, {"preface|iv-ix, XII"});
    const IndexStatistics figures = indexStatistics(list.first, 1);
    EXPECT_EQ(figures.page_references, 2u);
    EXPECT_EQ(figures.ranges, 1u);
    EXPECT_EQ(figures.highest_page, 0);
    EXPECT_EQ(figures.beyond_last_page, 0u);
    freeList(list);
}

} // namespace
