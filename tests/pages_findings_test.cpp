// The findings a pages text has of itself: what data entry asks a second store for, in the
// words check reports them in.
#include "pages_findings.h"

#include <gtest/gtest.h>

using namespace kestralo;

TEST(PagesFindings, TheFirstFindingOfAPagesTextInCheckWords) {
    struct Case {
        const char* pages;
        int last_page;
        const char* finding; // null: none
    };
    const Case cases[] = {
        {"12, 15", 0, nullptr},
        {"", 0, nullptr},
        {"xii, 3-7, 102-4, see also charts", 0, nullptr},
        {"see Nowhere", 0, nullptr}, // a target that is no heading yet is no finding here
        {"abc", 0, "reference \"abc\" is no page number, roman numeral, range or see / see also"},
        {"3, 10-8", 0, "range \"10-8\" ends before it starts"},
        {"xii-5", 0, "range \"xii-5\" runs from roman into arabic numerals"},
        {"150", 100, "reference \"150\" is beyond the last page, 100"},
        {"150", 0, nullptr},
        {"12, 12", 0, "reference 12 repeated"},
        {"40, 3", 0, "references out of ascending order: 3 after a later page"},
        {"5; see charts", 0, "both page references and a see reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        const auto finding = firstPagesFinding(c.pages, c.last_page);
        if (c.finding)
            EXPECT_EQ(finding, c.finding);
        else
            EXPECT_FALSE(finding) << *finding;
    }
}
