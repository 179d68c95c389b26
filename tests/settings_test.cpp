// The Settings box of the Utilities menu: what it shows, how each step re-sorts the list,
// and the settings saved with the index, read back by Load, shown by About and put back
// to the defaults by Clear.
#include "collation.h"
#include "files_fixture.h"
#include "long_indexfile.h"
#include "screen.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using Strings = std::vector<std::string>;
using SettingsBox = FilesTest;

// The box's rows: the label from column 16, the value in a field of 30 from column 35.
constexpr int label_column = 16, value_column = 35, value_width = 30;
constexpr int rule_row = 9, language_row = 10, last_page_row = 15;

std::string padded(const std::string& text) {
    return text + std::string(value_width - characterCount(text), ' ');
}

// Enter presses on the language row that step from the root order to `language`.
int stepsTo(const std::string& language) {
    const std::vector<std::string>& known = collationLanguages();
    const auto at = std::find(known.begin(), known.end(), language);
    EXPECT_NE(at, known.end()) << language;
    return static_cast<int>(at - known.begin()) + 1;
}

// From the main menu into the box.
void openSettings(HeadlessBackend& keys) {
    keys.type("u").type("s");
}

// The About box's last line as the snapshot saw it, where the settings stand from column
// 18, without the blanks after them.
std::string aboutSettings(const Snapshot& shot) {
    std::istringstream screen(shot.screen);
    std::string line;
    for (int row = 1; row <= 15; ++row) std::getline(screen, line);
    const size_t from = line.find("Sort: ");
    if (from == std::string::npos) return line;
    std::string text = line.substr(from, line.find("║", from) - from);
    text.erase(text.find_last_not_of(' ') + 1);
    const int column = characterCount(line.substr(0, from)) + 1;
    if (column != 18) return "at column " + std::to_string(column) + ": " + text;
    return text;
}

TEST_F(SettingsBox, TheBoxShowsTheSettingsOfTheIndex) {
    openSettings(keys);
    run();
    EXPECT_NE(rowText(7).find(" SETTINGS "), std::string::npos);
    EXPECT_EQ(textAt(label_column, rule_row, 15), "Sort rule     :");
    EXPECT_EQ(textAt(label_column, language_row, 15), "Collation     :");
    EXPECT_EQ(textAt(value_column, rule_row, value_width), padded("word by word"));
    EXPECT_EQ(textAt(value_column, language_row, value_width), padded("none (root order)"));
    EXPECT_EQ(attrAt(value_column, rule_row), attr_bar); // the first row chosen
    EXPECT_EQ(attrAt(value_column, language_row), attr_field);
    EXPECT_EQ(textAt(2, 2, 23), "Settings of this index.");
    EXPECT_EQ(rowText(25).substr(1, 51), "Up/Down = choose  Enter/Space = change  Esc = leave");

    // Down and Up choose the row, Up from the first wrapping to the last.
    for (int scan : {key::down, key::up}) {
        keys.keys.clear();
        openSettings(keys);
        keys.ext(scan);
        run();
        EXPECT_EQ(attrAt(value_column, rule_row), attr_field) << scan;
        EXPECT_EQ(attrAt(value_column, scan == key::down ? language_row : last_page_row), attr_bar)
            << scan;
    }

    // Esc leaves without a change: nothing is unsaved.
    keys.keys.clear();
    openSettings(keys);
    keys.ch(key::escape);
    Snapshot left = run();
    EXPECT_NE(rowText(8).find(" UTILITIES MENU "), std::string::npos);
    EXPECT_EQ(left.warnflag, 0);
}

// Word by word a space files before any letter; letter by letter the spaces are left out.
TEST_F(SettingsBox, SteppingTheSortRuleReSortsTheList) {
    enterEntries({"Newark|1", "New York|2", "Newcastle|3"});
    openSettings(keys);
    Snapshot word = run();
    EXPECT_EQ(word.list, (Strings{"New York|2", "Newark|1", "Newcastle|3"}));
    EXPECT_EQ(word.warnflag, 1);

    for (Key step : {Key(key::enter), Key(key::space)}) {
        keys.keys.clear();
        dir.write("BOOK.IDX", indexBytes("Newark|1", {"New York|2", "Newark|1", "Newcastle|3"}));
        load("book");
        openSettings(keys);
        keys.ch(step);
        Snapshot letter = run();
        EXPECT_EQ(letter.list, (Strings{"Newark|1", "Newcastle|3", "New York|2"}));
        EXPECT_EQ(letter.settings.sort_rule, SortRule::letter_by_letter);
        EXPECT_EQ(letter.warnflag, 1); // the change marks the index unsaved
        EXPECT_EQ(letter.invariants, "");
        EXPECT_EQ(textAt(value_column, rule_row, value_width), padded("letter by letter"));
        EXPECT_EQ(textAt(2, 2, 23), "Settings of this index.");
    }

    // A second step brings word by word back.
    keys.keys.clear();
    load("book");
    openSettings(keys);
    keys.ch(key::enter).ch(key::enter);
    Snapshot back = run();
    EXPECT_EQ(back.list, (Strings{"New York|2", "Newark|1", "Newcastle|3"}));
    EXPECT_EQ(back.settings.sort_rule, SortRule::word_by_word);
}

// Swedish files Å after Z; the root order puts it with A.
TEST_F(SettingsBox, SteppingTheLanguageReSortsTheList) {
    enterEntries({"Zebra|1", "Ångström|2", "Apple|3"});
    openSettings(keys);
    keys.ext(key::down);
    keys.ch(key::enter);
    Snapshot first = run();
    EXPECT_EQ(first.settings.language, collationLanguages().front());
    EXPECT_EQ(textAt(value_column, language_row, value_width),
              padded(collationLanguages().front()));

    keys.keys.clear();
    enterEntries({"Zebra|1", "Ångström|2", "Apple|3"});
    openSettings(keys);
    Snapshot root = run();
    EXPECT_EQ(root.list, (Strings{"Ångström|2", "Apple|3", "Zebra|1"}));

    keys.keys.clear();
    enterEntries({"Zebra|1", "Ångström|2", "Apple|3"});
    openSettings(keys);
    keys.ext(key::down);
    for (int i = stepsTo("sv"); i > 0; --i) keys.ch(key::enter);
    Snapshot swedish = run();
    EXPECT_EQ(swedish.list, (Strings{"Apple|3", "Zebra|1", "Ångström|2"}));
    EXPECT_EQ(swedish.settings.language, "sv");
    EXPECT_EQ(swedish.settings.sort_rule, SortRule::word_by_word);
    EXPECT_EQ(swedish.warnflag, 1);
    EXPECT_EQ(swedish.invariants, "");
    EXPECT_EQ(textAt(value_column, language_row, value_width), padded("sv"));

    // Past the last language the steps begin again at the root order.
    keys.keys.clear();
    enterEntries({"Zebra|1", "Ångström|2", "Apple|3"});
    openSettings(keys);
    keys.ext(key::down);
    for (size_t i = collationLanguages().size() + 1; i > 0; --i) keys.ch(key::space);
    Snapshot round = run();
    EXPECT_EQ(round.settings.language, "");
    EXPECT_EQ(round.list, (Strings{"Ångström|2", "Apple|3", "Zebra|1"}));
}

// About's last line holds the longest settings within the margin of its other lines.
TEST_F(SettingsBox, AboutShowsTheSettingsWithinItsBox) {
    openSettings(keys);
    keys.ch(key::enter).ch(key::escape).type("a");
    Snapshot shot = run();
    // Columns 18 to 65, as the lines above.
    constexpr int about_width = 48;
    EXPECT_EQ(aboutSettings(shot), "Sort: letter by letter   Collation: none");

    // The longest language tag ICU has fits too.
    const std::vector<std::string>& known = collationLanguages();
    const auto longest = std::max_element(known.begin(), known.end(),
                                          [](auto& a, auto& b) { return a.size() < b.size(); });
    keys.keys.clear();
    openSettings(keys);
    keys.ch(key::enter).ext(key::down);
    for (int i = stepsTo(*longest); i > 0; --i) keys.ch(key::enter);
    keys.ch(key::escape).type("a");
    Snapshot tagged = run();
    EXPECT_EQ(aboutSettings(tagged), "Sort: letter by letter   Collation: " + *longest);
    EXPECT_LE(characterCount(aboutSettings(tagged)), about_width);
}

// The settings go into the file; Load puts them in force again and About shows them;
// Clear puts the defaults back.
TEST_F(SettingsBox, AreSavedWithTheIndexAndReadBackByLoad) {
    enterEntries({"Zebra|1", "Ångström|2", "New York|3", "Newark|4"});
    openSettings(keys);
    keys.ch(key::enter).ext(key::down);
    for (int i = stepsTo("sv"); i > 0; --i) keys.ch(key::enter);
    keys.ch(key::escape).ch(key::escape);
    keys.type("s").type("book").ch(key::enter).ch(key::enter); // the long format's message
    keys.type("u").type("a");
    Snapshot saved = run();
    ASSERT_TRUE(saved.taken);
    EXPECT_EQ(saved.warnflag, 0);
    EXPECT_EQ(aboutSettings(saved), "Sort: letter by letter   Collation: sv");
    const std::string bytes = dir.read("BOOK.IDX");
    const LongRead read = readLongIndex(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(read.result, LongReadResult::done);
    EXPECT_EQ(read.index.settings.sort_rule, SortRule::letter_by_letter);
    EXPECT_EQ(read.index.settings.language, "sv");
    const Strings order = {"Newark|4", "New York|3", "Zebra|1", "Ångström|2"};
    EXPECT_EQ(saved.list, order);

    // Cleared: the defaults, in the box and in About.
    keys.keys.clear();
    load("book");
    keys.type("c").type("u").type("a");
    Snapshot cleared = run();
    EXPECT_EQ(cleared.settings.sort_rule, SortRule::word_by_word);
    EXPECT_EQ(cleared.settings.language, "");
    EXPECT_EQ(aboutSettings(cleared), "Sort: word by word   Collation: none");
    keys.keys.clear();
    load("book");
    keys.type("c");
    openSettings(keys);
    run();
    EXPECT_EQ(textAt(value_column, rule_row, value_width), padded("word by word"));
    EXPECT_EQ(textAt(value_column, language_row, value_width), padded("none (root order)"));

    // Loaded in a fresh run: the settings in force and the list in their order.
    keys.keys.clear();
    load("book");
    keys.type("u").type("a");
    Snapshot loaded = run();
    EXPECT_EQ(loaded.settings.sort_rule, SortRule::letter_by_letter);
    EXPECT_EQ(loaded.settings.language, "sv");
    EXPECT_EQ(loaded.list, order);
    EXPECT_EQ(loaded.warnflag, 0);
    EXPECT_EQ(aboutSettings(loaded), "Sort: letter by letter   Collation: sv");

    // Entries added after the load take their place in that order.
    keys.keys.clear();
    load("book");
    enterEntries({"Ärlig|5", "Newcastle|6"});
    Snapshot added = run();
    EXPECT_EQ(added.list, (Strings{"Newark|4", "Newcastle|6", "New York|3", "Zebra|1", "Ångström|2",
                                   "Ärlig|5"}));
}

} // namespace
