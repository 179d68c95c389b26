// Long entries in the real terminal: letters of several scripts typed and pasted, an item
// of three levels with a long pages text; saved, loaded, found, browsed and printed; and
// what an item refuses.
#include "file_bytes.h"
#include "long_indexfile.h"
#include "tmux_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using kestralo::test::readFile;
using kestralo::test::Tmux;
using kestralo::test::writeDiskListing;

namespace {

const std::string mercator = "Mercator, Gerardus^projection^conformality of";

// Page numbers 100 to 157, then 1000 and 1001: 300 characters.
std::string longPages() {
    std::string pages;
    for (int page = 100; page <= 157; ++page) pages += std::to_string(page) + ", ";
    return pages + "1000, 1001";
}

enum class Input { typed, pasted };

void put(Tmux& t, const std::string& text, Input how) {
    if (how == Input::typed)
        t.type(text);
    else
        t.paste(text);
}

std::string totalText(int total) {
    char text[32];
    std::snprintf(text, sizeof text, "Total Entries: %4d", total);
    return text;
}

// In data entry: the item, Enter, the pages, Enter, then the count the status line is to
// show.
::testing::AssertionResult addEntry(Tmux& t, const std::string& item, const std::string& pages,
                                    Input how, int total) {
    put(t, item, how);
    t.keys({"Enter"});
    put(t, pages, how);
    t.keys({"Enter"});
    // The count may stand already (a merge): wait for the form to be empty again.
    if (!t.waitFor(totalText(total)) || !t.waitFor("Item :                     "))
        return ::testing::AssertionFailure() << item << "\n" << t.capture();
    return ::testing::AssertionSuccess();
}

// Save from the main menu under `name`, a new file; the long format is announced.
::testing::AssertionResult saveLong(Tmux& t, const std::string& name) {
    t.keys({"s"});
    if (!t.waitFor("SAVE")) return ::testing::AssertionFailure() << t.capture();
    t.keys({"M-x"});
    t.type(name);
    t.keys({"Enter"});
    if (!t.waitFor("Saved in the long format, which older programs cannot read."))
        return ::testing::AssertionFailure() << t.capture();
    t.keys({"Enter"});
    if (!t.waitFor("MAIN MENU")) return ::testing::AssertionFailure() << t.capture();
    return ::testing::AssertionSuccess();
}

// Load from the main menu; the count of entries it is to show.
::testing::AssertionResult load(Tmux& t, const std::string& name, int total) {
    t.keys({"l"});
    if (!t.waitFor("LOAD")) return ::testing::AssertionFailure() << t.capture();
    t.keys({"M-x"});
    t.type(name);
    t.keys({"Enter"});
    if (!t.waitFor(totalText(total)) || !t.waitFor("MAIN MENU"))
        return ::testing::AssertionFailure() << t.capture();
    return ::testing::AssertionSuccess();
}

kestralo::LongRead readLong(const std::filesystem::path& path) {
    const std::string bytes = readFile(path);
    return kestralo::readLongIndex(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// The entries of a file as "item|pages" texts.
std::vector<std::string> texts(const std::vector<kestralo::StoredEntry>& entries) {
    std::vector<std::string> out;
    for (const kestralo::StoredEntry& entry : entries)
        out.push_back(entry.item + "|" + entry.pages);
    return out;
}

// A long file in the list order, written as Save writes one.
void writeLong(const std::filesystem::path& path, const std::vector<kestralo::StoredEntry>& list) {
    kestralo::StoredIndex index;
    index.recent = list.back();
    index.entries = list;
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(kestralo::writeLongIndex(fp, index), kestralo::LongWriteResult::done);
    std::fclose(fp);
}

// The sample index in the root order: the Latin letters first, then Greek, then Cyrillic;
// an item filed by a sort form of its own; the three levels of Mercator each an entry of
// its own.
std::vector<kestralo::StoredEntry> sampleList() {
    return {{"Gaulle@de Gaulle, Charles", "7"},
            {"Łódź", "1"},
            {"Mercator, Gerardus", "12"},
            {"Mercator, Gerardus^projection", "40"},
            {mercator, longPages()},
            {"Œuvres", "3"},
            {"São Paulo", "4"},
            {"Ἀθῆναι", "5"},
            {"Москва", "6"}};
}

// The text of a pane line from screen column `col` on; box characters take more than one
// byte.
std::string fromColumn(const std::string& line, int col) {
    size_t at = 0;
    for (int c = 1; c < col && at < line.size(); ++c) do
            ++at;
        while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
    return line.substr(at);
}

// The first `count` lines of the browse display, each from its first column to its last.
std::vector<std::string> browseRows(const Tmux& t, int count) {
    std::vector<std::string> rows;
    std::istringstream screen(t.capture());
    std::string line;
    for (int row = 1; row < 4 + count && std::getline(screen, line); ++row) {
        if (row < 4) continue;
        std::string text = fromColumn(line, 6);
        const std::string end = "    ║";
        if (text.ends_with(end)) text.resize(text.size() - end.size());
        rows.push_back(text);
    }
    return rows;
}

bool waitAt(const Tmux& t, int row, int col, const std::string& text) {
    for (int waited = 0; waited < 5000; waited += 20) {
        if (fromColumn(t.line(row), col).starts_with(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int beeps(const std::filesystem::path& output) {
    const std::string bytes = readFile(output);
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\a'));
}

// Bells within a tone's length of the last one are one sound: a test that counts them
// lets that time pass before the next refusal.
void pastBell() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Waits until the program has beeped `count` times in all; the count it reached.
int waitBeeps(const std::filesystem::path& output, int count) {
    int heard = beeps(output);
    for (int waited = 0; heard < count && waited < 3000; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        heard = beeps(output);
    }
    return heard;
}

// Each text typed key by key, then pasted again: the paste merges into the typed entry.
TEST(TerminalLongEntries, TypedAndPastedEntriesAreSavedAndLoadedBack) {
    const std::string items[] = {"São Paulo", "Łódź", "Œuvres", "Ἀθῆναι", "Москва", mercator};
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    int total = 0;
    for (int i = 0; i < 6; ++i) {
        const std::string pages = i == 5 ? longPages() : std::to_string(i + 1);
        ASSERT_TRUE(addEntry(t, items[i], pages, Input::typed, ++total));
    }
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(addEntry(t, items[i], std::to_string(i + 11), Input::pasted, total));
    // The LAST ENTRY box cuts the long entry.
    EXPECT_NE(t.capture().find("conformality of 100, 101, 102, 103, 104» "), std::string::npos)
        << t.capture();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(saveLong(t, "world"));

    const kestralo::LongRead read = readLong(t.directory / "WORLD.IDX");
    ASSERT_EQ(read.result, kestralo::LongReadResult::done);
    const std::vector<std::string> expected = {
        "Łódź|2, 12",   mercator + "|" + longPages() + ", 16",
        "Œuvres|3, 13", "São Paulo|1, 11",
        "Ἀθῆναι|4, 14", "Москва|5, 15",
    };
    EXPECT_EQ(texts(read.index.entries), expected);
    EXPECT_EQ(read.index.recent, (kestralo::StoredEntry{mercator, longPages() + ", 16"}));
    EXPECT_EQ(read.index.settings.sort_rule, kestralo::SortRule::word_by_word);
    EXPECT_EQ(read.index.settings.language, "");

    // Cleared and loaded back: the same entries, in the same order.
    t.keys({"c"});
    ASSERT_TRUE(t.waitFor("Total Entries:    0"));
    ASSERT_TRUE(load(t, "world", 6));
    EXPECT_NE(t.line(3).find(" WORLD.IDX "), std::string::npos);
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Display Raw"));
    const char* rows[] = {
        "Łódź . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 2, 12",
        "Mercator, Gerardus^projection^conformality of 100, 101, 102, 103, 104»",
        "Œuvres . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 3, 13",
        "São Paulo. . . . . . . . . . . . . . . . . . . . . . . . . . . . 1, 11",
        "Ἀθῆναι . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 4, 14",
        "Москва . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 5, 15",
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(fromColumn(t.line(4 + i), 6).starts_with(rows[i])) << t.capture();
    t.keys({"Escape", "q"});
    EXPECT_EQ(t.waitExit(), 0); // nothing unsaved: Quit asks nothing
}

// The match box shows a long item cut in its 36 cells as the editor shows it once Enter
// edits the match.
TEST(TerminalLongEntries, FindMatchesLettersAsTheRootOrderFoldsThem) {
    Tmux t;
    writeLong(t.directory / "WORLD.IDX", sampleList());
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(load(t, "world", 9));
    struct Search {
        const char* typed;
        std::string item_field;  // its 36 cells
        std::string pages_field; // the start of its 30
    };
    const Search searches[] = {
        {"lodz", "Łódź" + std::string(32, ' '), "1 "},
        {"москва", "Москва" + std::string(30, ' '), "6 "},
        {"conformality", "Mercator, Gerardus^projection^confo»", "100, 101, 102, 103, 104, 105,»"},
    };
    for (const Search& search : searches) {
        t.keys({"f"});
        ASSERT_TRUE(t.waitFor("Enter or change search string.")) << t.capture();
        t.keys({"M-x"});
        t.type(search.typed);
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Match found.")) << search.typed << "\n" << t.capture();
        EXPECT_TRUE(waitAt(t, 8, 26, search.item_field)) << search.typed << "\n" << t.capture();
        EXPECT_TRUE(waitAt(t, 11, 26, search.pages_field)) << search.typed << "\n" << t.capture();
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("EDIT/DELETE")) << t.capture();
        EXPECT_TRUE(waitAt(t, 8, 26, search.item_field)) << search.typed << "\n" << t.capture();
        t.keys({"Tab"});
        EXPECT_TRUE(waitAt(t, 11, 26, search.pages_field)) << search.typed << "\n" << t.capture();
        t.keys({"Escape"});
        ASSERT_TRUE(t.waitFor("Match found.")) << t.capture();
        t.keys({"Escape"});
        ASSERT_TRUE(t.waitFor("MAIN MENU"));
    }
}

TEST(TerminalLongEntries, RawBrowseShowsTheCaretsFormattedIndentsEachLevel) {
    Tmux t;
    writeLong(t.directory / "WORLD.IDX", sampleList());
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(load(t, "world", 9));
    const std::vector<std::string> raw = {
        "Gaulle@de Gaulle, Charles. . . . . . . . . . . . . . . . . . . . . . 7",
        "Łódź . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 1",
        "Mercator, Gerardus . . . . . . . . . . . . . . . . . . . . . . . . .12",
        "Mercator, Gerardus^projection. . . . . . . . . . . . . . . . . . . .40",
        "Mercator, Gerardus^projection^conformality of 100, 101, 102, 103, 104»",
        "Œuvres . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 3",
        "São Paulo. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 4",
        "Ἀθῆναι . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 5",
        "Москва . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 6",
    };
    // Formatted, a level shows its shown text, without its sort form.
    std::vector<std::string> formatted = raw;
    formatted[0] = "de Gaulle, Charles . . . . . . . . . . . . . . . . . . . . . . . . . 7";
    formatted[3] = "     projection. . . . . . . . . . . . . . . . . . . . . . . . . . .40";
    formatted[4] = "          conformality of 100, 101, 102, 103, 104, 105, 106, 107, 108»";
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Display Raw"));
    EXPECT_EQ(browseRows(t, 9), raw);
    t.keys({"IC"});
    ASSERT_TRUE(t.waitFor("Display Formatted"));
    EXPECT_EQ(browseRows(t, 9), formatted);
}

TEST(TerminalLongEntries, DiskListingWrapsTheLongEntry) {
    Tmux t;
    writeLong(t.directory / "WORLD.IDX", sampleList());
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(load(t, "world", 9));
    t.keys({"p"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    ASSERT_TRUE(writeDiskListing(t, "list.txt"));
    std::istringstream file(readFile(t.directory / "LIST.TXT"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        ASSERT_TRUE(line.ends_with('\r'));
        line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    // The title, the entries and the page number; the long entry's references wrap after
    // their commas onto turnover lines two columns deeper than its level, the leader on the
    // last.
    const std::vector<std::string> expected = {
        "       * * WORLD.IDX * *",
        "     de Gaulle, Charles . . . . . . . . . . . . . . . . . . . . . . . . . 7",
        "     Łódź . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 1",
        "     Mercator, Gerardus . . . . . . . . . . . . . . . . . . . . . . . . .12",
        "          projection. . . . . . . . . . . . . . . . . . . . . . . . . . .40",
        "               conformality of 100, 101, 102, 103, 104, 105, 106, 107, 108,",
        "                 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,",
        "                 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130,",
        "                 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141,",
        "                 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152,",
        "                  . . . . . . . . . . . 153, 154, 155, 156, 157, 1000, 1001",
        "     Œuvres . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 3",
        "     São Paulo. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 4",
        "     Ἀθῆναι . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 5",
        "     Москва . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 6",
        "                                      (1)",
    };
    EXPECT_EQ(lines, expected);
}

// A fifth level is refused when the entry is stored; a 256th character, a CJK character
// and an emoji as they are typed or pasted, each with a beep, the rest of a paste arriving.
TEST(TerminalLongEntries, WhatAnItemRefuses) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    const auto output = t.directory / "output";
    t.recordOutput(output);
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));

    t.type("a^b^c^d^e");
    t.keys({"Enter"});
    t.type("1");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("An item has four levels at most."));
    EXPECT_TRUE(t.waitFor("Total Entries:    0"));
    EXPECT_EQ(waitBeeps(output, 1), 1);
    t.keys({"Space"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    EXPECT_TRUE(waitAt(t, 8, 26, "a^b^c^d^e ")); // kept to be put right
    EXPECT_TRUE(waitAt(t, 11, 26, "1 "));

    // 256 characters pasted: the last is refused, and so is one typed after them.
    pastBell();
    t.keys({"M-x"});
    t.paste(std::string(254, 'x') + "yz");
    const std::string field_end = "«" + std::string(33, 'x') + "y ";
    ASSERT_TRUE(waitAt(t, 8, 26, field_end)) << t.capture();
    EXPECT_EQ(waitBeeps(output, 2), 2);
    pastBell();
    t.type("w");
    EXPECT_EQ(waitBeeps(output, 3), 3);
    EXPECT_TRUE(waitAt(t, 8, 26, field_end)) << t.capture();
    t.keys({"Enter", "M-x"});
    t.type("2");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    1"));

    // A CJK character typed, then an emoji in a paste: each refused, the rest arrives.
    pastBell();
    t.type("中");
    EXPECT_EQ(waitBeeps(output, 4), 4);
    pastBell();
    t.paste("Kraków😀 Wawel");
    ASSERT_TRUE(waitAt(t, 8, 26, "Kraków Wawel ")) << t.capture();
    EXPECT_EQ(waitBeeps(output, 5), 5);
    t.keys({"Enter"});
    t.type("3");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    2"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(saveLong(t, "refused"));

    const kestralo::LongRead read = readLong(t.directory / "REFUSED.IDX");
    ASSERT_EQ(read.result, kestralo::LongReadResult::done);
    const std::vector<std::string> expected = {"Kraków Wawel|3", std::string(254, 'x') + "y|2"};
    EXPECT_EQ(texts(read.index.entries), expected);
}

} // namespace
