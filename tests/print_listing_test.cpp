// The listings and their page layout, written to a captured printer job.
#include "filters.h"
#include "harness.h"
#include "messages.h"
#include "print.h"
#include "print_support.h"
#include "printer.h"
#include "printer_testing.h"
#include "store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kestralo::test {
namespace {

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    EXPECT_TRUE(current.empty()) << "output does not end with a line feed";
    return lines;
}

// Pages of exactly `pagesize` lines; fails the test when the output is not whole pages.
std::vector<std::vector<std::string>> splitPages(const std::string& bytes, int pagesize) {
    std::vector<std::string> lines = splitLines(bytes);
    EXPECT_EQ(lines.size() % pagesize, 0u) << lines.size() << " lines at " << pagesize;
    std::vector<std::vector<std::string>> pages;
    for (size_t i = 0; i + pagesize <= lines.size(); i += pagesize)
        pages.emplace_back(lines.begin() + i, lines.begin() + i + pagesize);
    return pages;
}

std::string footer(int page) {
    std::string number = "(" + std::to_string(page) + ")";
    return std::string(5 + (70 - number.size()) / 2, ' ') + number;
}

// Head, foot and blank lines of one page, as the layout requires.
void expectPageFrame(const std::vector<std::string>& page, int number) {
    const int p = static_cast<int>(page.size());
    for (int l = 1; l <= 6; ++l) EXPECT_EQ(page[l - 1], "") << "page " << number << " line " << l;
    EXPECT_EQ(page[p - 8], "") << "page " << number;
    EXPECT_EQ(page[p - 7], footer(number));
    for (int l = p - 5; l <= p; ++l)
        EXPECT_EQ(page[l - 1], "") << "page " << number << " line " << l;
}

struct Listing : ::testing::Test {
    Console console;
    PrinterCapture capture;
    EntryList list;

    Listing() { setPrinterCapture(&capture); }
    ~Listing() override {
        setPrinterCapture(nullptr);
        freeList(list);
    }
    void entries(const std::vector<std::string>& items) { buildList(list, items); }
    // The bytes one listing sends to the printer.
    template <typename Run> std::string job(Run run) {
        std::FILE* fp = openPrinter("", 66);
        EXPECT_NE(fp, nullptr);
        run(fp);
        EXPECT_EQ(closePrinter(fp), 1);
        return capture.jobs.back();
    }
    std::string lines(const char* name, int pagesize, LineStyle style) {
        return job([&](std::FILE* fp) { printLines(fp, list.first, name, pagesize, style); });
    }
    std::string byPage(const char* page, const char* name, int pagesize) {
        return job([&](std::FILE* fp) { printPage(fp, list.first, page, name, pagesize); });
    }
    std::string byItem(const char* text, const char* name, int pagesize) {
        return job([&](std::FILE* fp) { printItem(fp, list.first, text, name, pagesize); });
    }
};

std::vector<std::string> numbered(int n) {
    std::vector<std::string> items;
    char item[32];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(item, sizeof item, "Item %05d|%d", i, i);
        items.push_back(item);
    }
    return items;
}

TEST_F(Listing, FormattedExampleIsTwoPagesWithContinuation) {
    entries({std::begin(fruit_entries), std::end(fruit_entries)});
    EXPECT_EQ(lines("BOOK.IDX", 20, LineStyle::formatted), fruit_listing_p20);
    EXPECT_EQ(textAt(2, 2, 29), "Sending item #   6 to printer");
    EXPECT_EQ(textAt(2, 25, 31), "Press any key to stop printing.");
    EXPECT_EQ(attrAt(2, 2), 0x70);
}

// Six-digit item numbers in the progress and five-digit page numbers in the foot,
// shown in full.
TEST_F(Listing, LongListingCountsInFull) {
    entries(numbered(123456));
    const int pagesize = 20; // six entries a page
    auto pages = splitPages(lines("", pagesize, LineStyle::raw), pagesize);
    ASSERT_EQ(pages.size(), 20576u);
    expectPageFrame(pages.back(), 20576);
    const auto& page = pages.back();
    EXPECT_EQ(page[11].substr(0, 16), "     Item 123456"); // the last text line
    EXPECT_EQ(page[11].substr(page[11].size() - 7), ".123456");
    EXPECT_EQ(textAt(2, 2, 32), "Sending item #123456 to printer.");
}

TEST_F(Listing, LastEntryOnLastTextLineMakesNoEmptyPage) {
    entries(numbered(6)); // lines 7 to 12 of a 20-line page, no title
    auto pages = splitPages(lines("", 20, LineStyle::formatted), 20);
    ASSERT_EQ(pages.size(), 1u);
    expectPageFrame(pages[0], 1);
    EXPECT_EQ(pages[0][11].substr(0, 15), "     Item 00006");

    // The same with a seventh entry starts page 2 with it.
    freeList(list);
    entries(numbered(7));
    pages = splitPages(lines("", 20, LineStyle::formatted), 20);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1][6].substr(0, 15), "     Item 00007");
    EXPECT_EQ(pages[1][7], "");
}

TEST_F(Listing, OneEntryWithAndWithoutTitle) {
    entries({"Apple|12"});
    auto pages = splitPages(lines("MY BOOK", 20, LineStyle::formatted), 20);
    ASSERT_EQ(pages.size(), 1u);
    expectPageFrame(pages[0], 1);
    EXPECT_EQ(pages[0][6], "       * * MY BOOK * *");
    EXPECT_EQ(pages[0][7], "");
    EXPECT_EQ(pages[0][8].substr(0, 10), "     Apple");
    for (int l = 10; l <= 12; ++l) EXPECT_EQ(pages[0][l - 1], "");

    pages = splitPages(lines("", 20, LineStyle::formatted), 20);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][6].substr(0, 10), "     Apple");
    EXPECT_EQ(pages[0][7], "");
}

TEST_F(Listing, RawStyleKeepsCaretsAndContinues) {
    entries({std::begin(fruit_entries), std::end(fruit_entries)});
    auto pages = splitPages(lines("BOOK.IDX", 20, LineStyle::raw), 20);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0][10],
              "     Fruit^apples . . . . . . . . . . . . . . . . . . . . . . . . . . . . 7");
    EXPECT_EQ(pages[1][6], "     Fruit (continued...)");
    EXPECT_EQ(pages[1][7].substr(0, 16), "     Fruit^plums");
}

// Text lines 7 to 12 of 20-line pages, no title. A sub-entry whose heading is not in the
// list gets the heading as a line of its own; a page that opens inside a run of sub-entries
// names their heading, whatever entry without a caret came before.
// A listing line up to its dotted leader, or the whole line when it has none.
std::string head(const std::string& line) {
    std::string text = line.substr(0, line.find(". "));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_F(Listing, OrphanSubEntriesKeepTheirHeading) {
    const struct {
        const char* name;
        std::vector<std::string> list;
        LineStyle style;
        std::vector<std::string> page1, page2; // text lines from line 7, leaders cut off
    } cases[] = {
        {"heading line, then continued",
         {"Apple|1", "Banana|2", "Cherry|3", "Fig|4", "Fruit^apples|5", "Fruit^pears|6"},
         LineStyle::formatted,
         {"     Apple", "     Banana", "     Cherry", "     Fig", "     Fruit", "          apples"},
         {"     Fruit (continued...)", "          pears", ""}},
        {"heading on the last line",
         {"Apple|1", "Banana|2", "Cherry|3", "Date|4", "Elder|5", "Fig^dried|6"},
         LineStyle::formatted,
         {"     Apple", "     Banana", "     Cherry", "     Date", "     Elder", "     Fig"},
         {"     Fig (continued...)", "          dried", ""}},
        {"orphan opens a page",
         {"Apple|1", "Banana|2", "Cherry|3", "Date|4", "Elder|5", "Fig|6", "Fruit^apples|7"},
         LineStyle::formatted,
         {"     Apple", "     Banana", "     Cherry", "     Date", "     Elder", "     Fig"},
         {"     Fruit", "          apples", ""}},
        {"list opens with sub-entries",
         {"A^1|1", "A^2|2", "A^3|3", "A^4|4", "A^5|5", "A^6|6", "A^7|7"},
         LineStyle::formatted,
         {"     A", "          1", "          2", "          3", "          4", "          5"},
         {"     A (continued...)", "          6", "          7", ""}},
        {"raw lines need no heading line",
         {"Apple|1", "Banana|2", "Cherry|3", "Date|4", "Fig|5", "Fruit^apples|6", "Fruit^pears|7"},
         LineStyle::raw,
         {"     Apple", "     Banana", "     Cherry", "     Date", "     Fig", "     Fruit^apples"},
         {"     Fruit (continued...)", "     Fruit^pears", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freeList(list);
        entries(c.list);
        auto pages = splitPages(lines("", 20, c.style), 20);
        ASSERT_EQ(pages.size(), 2u);
        for (int p = 0; p < 2; ++p) {
            expectPageFrame(pages[p], p + 1);
            const auto& expected = p == 0 ? c.page1 : c.page2;
            for (size_t l = 0; l < expected.size(); ++l) {
                EXPECT_EQ(head(pages[p][6 + l]), expected[l])
                    << "page " << p + 1 << " line " << 7 + l;
            }
        }
    }
}

// With the "see also" placed as the last sub-entry, it follows the last of the entry's
// sub-entries (theirs first, for sub-entries that head their own), one level below the
// entry, and is named under its heading again when it opens a page; an entry without
// sub-entries keeps it after its pages.
TEST_F(Listing, SeeAlsoAsLastSubEntryFollowsTheSubEntries) {
    const struct {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> page1, page2; // text lines from line 7, leaders cut off
    } cases[] = {
        {"after the sub-entries, nested first",
         {"charts|3", "maps|5, see also charts; atlases", "maps^portolan|12, see also routes",
          "maps^portolan^Catalan|14", "maps^world|20", "routes|7, see also maps"},
         {"     charts", "     maps", "          portolan", "               Catalan",
          "               See also routes", "          world"},
         {"     maps (continued...)", "          See also atlases; charts", "     routes", ""}},
        {"opening a page",
         {"A|1", "B|2", "C|3", "D|4", "maps|5, see also charts", "maps^portolan|12"},
         {"     A", "     B", "     C", "     D", "     maps", "          portolan"},
         {"     maps (continued...)", "          See also charts", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freeList(list);
        entries(c.list);
        WritingSettings writing;
        writing.see_also = SeeAlsoPlacement::last_sub_entry;
        auto pages =
            splitPages(job([&](std::FILE* fp) {
                           printLines(fp, list.first, "", 20, LineStyle::formatted, writing);
                       }),
                       20);
        ASSERT_EQ(pages.size(), 2u);
        for (int p = 0; p < 2; ++p) {
            expectPageFrame(pages[p], p + 1);
            const auto& expected = p == 0 ? c.page1 : c.page2;
            for (size_t l = 0; l < expected.size(); ++l)
                EXPECT_EQ(head(pages[p][6 + l]), expected[l])
                    << "page " << p + 1 << " line " << 7 + l;
        }
        if (c.list.back().starts_with("routes")) {
            EXPECT_TRUE(pages[1][8].ends_with("7, see also maps")) << pages[1][8];
        }
    }
}

// An entry that takes more than one line may be split by a page break: the new page names
// again, with " (continued...)", every heading that stands above the line it opens with.
TEST_F(Listing, LongEntriesSplitAcrossPagesNameTheirHeadings) {
    const std::string sour = "F^a^g^sour ones that keep to spring|3, 17, 22, 40, 41, 52, 60, 99";
    // A line of the listing: its text from column `indent`, the leader, the references.
    const auto dotted = [](size_t indent, const std::string& text, const std::string& refs) {
        std::string line = std::string(5 + indent, ' ') + text;
        for (size_t column = indent + text.size(); column < 70 - refs.size(); ++column)
            line += column % 2 ? '.' : ' ';
        return line + refs;
    };
    const std::string sour_line =
        "                    sour ones that keep to spring 3, 17, 22, 40, 41, 52,";
    const std::string refs_line = dotted(17, "", "60, 99");
    const struct {
        const char* name;
        std::vector<std::string> list;
        std::vector<std::string> page1, page2; // text lines from line 7, in full
    } cases[] = {
        {"the break before the entry's own line",
         {"Apple|1", "Banana|2", "Cherry|3", "Date|4", sour},
         {dotted(0, "Apple", "1"), dotted(0, "Banana", "2"), dotted(0, "Cherry", "3"),
          dotted(0, "Date", "4"), "     F", "          a"},
         {"     F (continued...)", "          a (continued...)", "               g", sour_line,
          refs_line, ""}},
        {"the break inside the entry's turnover lines",
         {"A|1", "B|2", "F|3", sour},
         {dotted(0, "A", "1"), dotted(0, "B", "2"), dotted(0, "F", "3"), "          a",
          "               g", sour_line},
         {"     F (continued...)", "          a (continued...)", "               g (continued...)",
          refs_line, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freeList(list);
        entries(c.list);
        auto pages = splitPages(lines("", 20, LineStyle::formatted), 20);
        ASSERT_EQ(pages.size(), 2u);
        for (int p = 0; p < 2; ++p) {
            expectPageFrame(pages[p], p + 1);
            const auto& expected = p == 0 ? c.page1 : c.page2;
            for (size_t l = 0; l < expected.size(); ++l) {
                EXPECT_EQ(pages[p][6 + l], expected[l]) << "page " << p + 1 << " line " << 7 + l;
            }
        }
    }
}

TEST_F(Listing, EveryPageIsExactlyPageLength) {
    entries(numbered(300));
    for (int pagesize : {20, 66, 132}) {
        SCOPED_TRACE(pagesize);
        const std::string bytes = lines("TITLE", pagesize, LineStyle::formatted);
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        auto pages = splitPages(bytes, pagesize);
        const int per_page = pagesize - 14;
        const size_t expected = (300 + 2 + per_page - 1) / per_page; // the title takes two lines
        ASSERT_EQ(pages.size(), expected);
        int listed = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            expectPageFrame(pages[p], static_cast<int>(p + 1));
            for (int l = 7; l <= pagesize - 8; ++l)
                if (pages[p][l - 1].rfind("     Item ", 0) == 0) ++listed;
        }
        EXPECT_EQ(listed, 300);
    }
}

TEST(PageLayout, FooterShowsEveryPageNumberInFull) {
    for (int page : {1, 12, 100, 123, 1000, 12345}) {
        char* buf = nullptr;
        size_t len = 0;
        std::FILE* fp = open_memstream(&buf, &len);
        printFooter(fp, page);
        std::fclose(fp);
        EXPECT_EQ(std::string(buf, len), "\n" + footer(page) + "\n\n\n\n\n\n\n") << page;
        std::free(buf);
    }
    EXPECT_EQ(footer(1), std::string(38, ' ') + "(1)");
    EXPECT_EQ(footer(100), std::string(37, ' ') + "(100)");
    EXPECT_EQ(footer(1000), std::string(37, ' ') + "(1000)");
}

// ---- Filtered listings ----

TEST_F(Listing, FilteredHeadingsWithAndWithoutTitle) {
    entries({"Apple|12", "Grape|5"});
    auto pages = splitPages(byPage("12", "BOOK.IDX", 66), 66);
    ASSERT_EQ(pages.size(), 1u);
    expectPageFrame(pages[0], 1);
    EXPECT_EQ(pages[0][6], "       * * BOOK.IDX * *");
    EXPECT_EQ(pages[0][7], "       LISTING FOR PAGE: \"12\"");
    EXPECT_EQ(pages[0][8], "");
    EXPECT_EQ(pages[0][9].substr(0, 10), "     Apple");
    EXPECT_EQ(pages[0][10], "");
    EXPECT_EQ(pages[0][11], "       END OF LISTING * * *");

    pages = splitPages(byItem("grape", "", 66), 66);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][6], "       LISTING FOR ITEM: \"grape\"");
    EXPECT_EQ(pages[0][7], "");
    EXPECT_EQ(pages[0][8].substr(0, 10), "     Grape");
}

TEST_F(Listing, NothingFound) {
    entries({"Apple|12"});
    auto pages = splitPages(byPage("99", "", 20), 20);
    ASSERT_EQ(pages.size(), 1u);
    expectPageFrame(pages[0], 1);
    EXPECT_EQ(pages[0][6], "       LISTING FOR PAGE: \"99\"");
    EXPECT_EQ(pages[0][7], "");
    EXPECT_EQ(pages[0][8], "       NO ENTRIES FOUND * * *");
    for (int l = 10; l <= 12; ++l) EXPECT_EQ(pages[0][l - 1], "");
}

// Where the end line lands when the last entry stood on line P - 11 to P - 8 of a
// 20-line page: the heading takes lines 7 and 8, the entries start on line 9.
TEST_F(Listing, EndLinePlacement) {
    struct Case {
        int matches;  // entries listed: the last one on line 8 + matches
        bool more;    // a non-matching entry follows the last match
        size_t pages; // pages of the output
        int end_page; // where the end line stands
        int end_line;
        bool blank_before;
    };
    const Case cases[] = {
        {1, false, 1, 1, 11, true}, // last on P-11: blank P-10, end line P-9
        {2, false, 2, 2, 7, false}, // last on P-10: end line on the next page
        {3, false, 2, 2, 7, false}, // last on P-9
        {4, false, 2, 2, 7, false}, // last on P-8, the list's last entry
        {4, true, 2, 2, 7, false},  // last on P-8, the listing broke the page itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.matches << (c.more ? " more" : ""));
        freeList(list);
        std::vector<std::string> items;
        for (int i = 0; i < c.matches; ++i) items.push_back("Hit " + std::to_string(i) + "|7");
        if (c.more) items.push_back("Zebra|8");
        entries(items);
        auto pages = splitPages(byPage("7", "", 20), 20);
        ASSERT_EQ(pages.size(), c.pages);
        for (size_t p = 0; p < pages.size(); ++p) expectPageFrame(pages[p], int(p) + 1);
        const auto& page = pages[c.end_page - 1];
        EXPECT_EQ(page[c.end_line - 1], "       END OF LISTING * * *");
        if (c.blank_before) {
            EXPECT_EQ(page[c.end_line - 2], "");
        }
        // Nothing but blank lines between the last entry and the foot on page 1.
        for (int l = 9 + c.matches; l <= 12; ++l) {
            if (c.end_page != 1 || l != c.end_line) {
                EXPECT_EQ(pages[0][l - 1], "") << l;
            }
        }
    }
}

// The page filter: a whole number, found case-blind, with digits as the only
// characters that disqualify an occurrence.
TEST_F(Listing, PageFilterCases) {
    struct Case {
        const char* refs;
        const char* page;
        bool listed;
    };
    const Case cases[] = {
        {"12", "12", true},        {"3, 12, 40", "12", true}, {"10-12", "12", true},
        {"112, 120", "12", false}, {"5, 124", "12", false},   {"12a", "12", true},
        {"10-14", "12", true},     {"", "12", false},         {"5, 12", "1", false},
        {"5, 21", "1", false},     {"1, 5", "1", true},       {"IV", "iv", true},
        {"IV, 12", "iv", false},   {"xiv", "iv", true},       {"12, 112", "12", true},
        {"112, 12", "12", true},   {"102-4", "103", true},    {"126-30", "130", true},
        {"xi-xiv", "xii", true},   {"126-30", "131", false},  {"12f.", "13", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.refs << "\" for " << c.page);
        freeList(list);
        entries({std::string("Entry|") + c.refs});
        const std::string out = byPage(c.page, "", 20);
        EXPECT_EQ(out.find("     Entry") != std::string::npos, c.listed);
        EXPECT_EQ(out.find("NO ENTRIES FOUND") == std::string::npos, c.listed);
    }
}

TEST(DoubleCheck, SameLengthAndOverlaps) {
    EXPECT_EQ(holdsWholeNumber("12", "12"), 1);
    EXPECT_EQ(holdsWholeNumber("112, 120", "12"), 0);
    EXPECT_EQ(holdsWholeNumber("1212", "12"), 0);
    EXPECT_EQ(holdsWholeNumber("121, 12", "12"), 1);
    EXPECT_EQ(holdsWholeNumber("111", "11"), 0); // overlapping occurrences all touch a digit
}

TEST_F(Listing, ItemFilterMatchesAnywhereIgnoringCase) {
    entries({"Apple|1", "Banana|2", "Fruit|3", "Fruit^apples|4", "Grape|5", "Happy|6"});
    std::string out;
    int listed = 0;
    out = job([&](std::FILE* fp) { listed = printItem(fp, list.first, "app", "", 66); });
    EXPECT_EQ(listed, 3);
    auto pages = splitPages(out, 66);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][8].substr(0, 10), "     Apple");
    EXPECT_EQ(pages[0][9].substr(0, 17), "     Fruit^apples");
    EXPECT_EQ(pages[0][10].substr(0, 10), "     Happy");
    EXPECT_EQ(pages[0][11], "");
    EXPECT_EQ(pages[0][12], "       END OF LISTING * * *");
    EXPECT_EQ(textAt(2, 2, 29), "Sending item #   3 to printer");
}

TEST_F(Listing, ItemFilterIgnoresAccents) {
    entries({"Apfel|1", "Äpfel|2", "Muller|3", "Müller|4", "Straße|5"});
    const struct {
        std::string text;
        std::vector<std::string> heads; // the entry lines, cut before the leader
    } cases[] = {
        {"muller", {"     Muller", "     Müller"}},
        {"ÄPF", {"     Apfel", "     Äpfel"}},
        {"strasse", {"     Straße"}},
        {"mueller", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int listed = -1;
        auto pages = splitPages(
            job([&](std::FILE* fp) { listed = printItem(fp, list.first, c.text.c_str(), "", 66); }),
            66);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(listed, static_cast<int>(c.heads.size()));
        for (size_t i = 0; i < c.heads.size(); ++i) EXPECT_EQ(head(pages[0][8 + i]), c.heads[i]);
    }
}

TEST_F(Listing, FilteredProgressLeavesMessageLineUntilFirstMatch) {
    entries({"Apple|1"});
    putMessage(Msg::print_mode);
    byItem("zzz", "", 20);
    EXPECT_EQ(textAt(2, 2, 10), "Print mode");
}

// ---- Stopping ----

struct Stop : Listing {
    std::vector<std::string> screens; // the screen at every key the program reads
    Stop() {
        console.keys.before_key = [this] { screens.push_back(screenText()); };
    }
};

TEST_F(Stop, KeyShowsBoxWaitsThenCompletesPage) {
    entries(numbered(10));
    console.keys.keyAfterPolls(3, 'x').ch('y');
    auto pages = splitPages(lines("", 20, LineStyle::formatted), 20);
    ASSERT_EQ(pages.size(), 1u);
    expectPageFrame(pages[0], 1);
    EXPECT_EQ(pages[0][6].substr(0, 15), "     Item 00001");
    EXPECT_EQ(pages[0][7].substr(0, 15), "     Item 00002");
    for (int l = 9; l <= 12; ++l) EXPECT_EQ(pages[0][l - 1], "");
    ASSERT_EQ(screens.size(), 2u); // the stop key, then the key the box waits for
    const std::string& box = screens[1];
    EXPECT_NE(box.find("Print job terminated!!!"), std::string::npos);
    EXPECT_EQ(textAt(18, 10, 23), "Print job terminated!!!");
    EXPECT_EQ(textAt(18, 11, 27), "Printing will stop when the");
    EXPECT_EQ(textAt(18, 12, 24), "printer buffer is empty.");
    EXPECT_EQ(attrAt(18, 10), 0x1E);
    EXPECT_EQ(textAt(37, 8, 9), " MESSAGE ");
    EXPECT_EQ(textAt(2, 25, 26), "Press any key to continue.");
    EXPECT_TRUE(console.keys.keys.empty());
}

TEST_F(Stop, ExtendedKeyStillWaitsForAnotherKey) {
    entries(numbered(10));
    console.keys.keyAfterPolls(1, extendedKey(key::f1)).ch('y');
    auto pages = splitPages(lines("", 20, LineStyle::formatted), 20);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][6], "");
    EXPECT_TRUE(console.keys.keys.empty());
}

TEST_F(Stop, StoppedFilteredListingStillWritesEndLine) {
    entries(numbered(10));
    console.keys.keyAfterPolls(4, 'x').ch('y');
    std::string out = byPage("1", "", 20); // only Item 00001 matches; stopped before Item 00004
    auto pages = splitPages(out, 20);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][8].substr(0, 15), "     Item 00001");
    EXPECT_EQ(pages[0][10], "       END OF LISTING * * *");

    console.keys.keyAfterPolls(1, 'x').ch('y');
    pages = splitPages(byItem("Item", "", 20), 20);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0][8], "       NO ENTRIES FOUND * * *");
}

} // namespace
} // namespace kestralo::test
