// Save and Load between the two index file layouts: the classic file kept byte for byte
// while every entry fits it, the long one once an entry does not, announced once.
#include "files_fixture.h"
#include "long_indexfile.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using Strings = std::vector<std::string>;
using LongFiles = FilesTest;

constexpr const char* long_message = "Saved in the long format, which older programs cannot read.";

// Page numbers from 100 on, 300 characters in all.
std::string longPages() {
    std::string pages;
    for (int page = 100; page <= 157; ++page) pages += std::to_string(page) + ", ";
    return pages + "1000, 1001";
}

LongRead readLong(const std::string& bytes) {
    return readLongIndex(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

IndexFormat formatOf(const std::string& bytes) {
    return detectIndexFormat(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// Save from the main menu under the current name, over the file there.
void saveOver(HeadlessBackend& keys) {
    keys.type("s").ch(key::enter).ch(key::enter);
}

// Counts the keys read while the screen shows `text`: a message shown once waits for one.
struct ShownCount {
    const char* text;
    int keys = 0;
    void operator()() {
        if (screenText().find(text) != std::string::npos) ++keys;
    }
};

// Texts at the limits of the classic record (35 characters of item, 29 of pages), letters
// of code page 437, sub-entries and empty pages: loaded and saved, the file is the same.
TEST_F(LongFiles, ClassicIndexLoadedAndSavedIsTheSameFile) {
    const std::string item35(35, 'i'), pages29(29, '9');
    const std::string bytes = indexBytes(cp437("Müller|7"), {
                                                                cp437("Ærø|1"),
                                                                cp437("café|2, 3"),
                                                                cp437("Fruit^äpfel|"),
                                                                item35 + "|" + pages29,
                                                                cp437("Müller|7"),
                                                                cp437("Straße|½"),
                                                            });
    dir.write("BOOK.IDX", bytes);
    // Dated back, so that the save shows in the file's time.
    const auto old_time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(dir.path / "BOOK.IDX", old_time);
    load("book");
    saveOver(keys);
    ShownCount shown{long_message};
    script.each_key = std::ref(shown);
    Snapshot shot = run();
    ASSERT_TRUE(shot.taken);
    EXPECT_EQ(shot.list.size(), 6u);
    EXPECT_EQ(shot.warnflag, 0);
    EXPECT_EQ(shown.keys, 0);
    EXPECT_GT(std::filesystem::last_write_time(dir.path / "BOOK.IDX"), old_time);
    EXPECT_EQ(dir.read("BOOK.IDX"), bytes);
}

// The long file keeps what the classic one cannot: long texts, four levels, any letters,
// and the settings of the index; cleared and loaded again, the index is the same.
TEST_F(LongFiles, LongFileRoundTrip) {
    const std::string mercator = "Mercator, Gerardus^projection^conformality of";
    const Strings typed = {"Łódź|1", mercator + "|" + longPages(), "Ἀθῆναι|5", "a^b^c^d|10–12",
                           std::string(255, 'z') + "|9"};
    typeEntries(keys, typed);
    keys.type("u").type("s").ch(key::enter).ch(key::escape).ch(key::escape); // letter by letter
    keys.type("s").type("world").ch(key::enter).ch(key::enter);
    Snapshot saved = run();
    ASSERT_TRUE(saved.taken);
    EXPECT_EQ(saved.warnflag, 0);
    const LongRead read = readLong(dir.read("WORLD.IDX"));
    ASSERT_EQ(read.result, LongReadResult::done);
    EXPECT_EQ(read.index.settings.sort_rule, SortRule::letter_by_letter);
    EXPECT_EQ(read.index.entries.size(), typed.size());

    keys.type("c"); // nothing unsaved: Clear asks nothing
    load("world");
    Snapshot loaded = run();
    ASSERT_TRUE(loaded.taken);
    EXPECT_EQ(loaded.list, saved.list);
    EXPECT_EQ(loaded.recent, saved.recent);
    EXPECT_EQ(loaded.recent, std::string(255, 'z') + "|9");
    EXPECT_EQ(loaded.settings.sort_rule, SortRule::letter_by_letter);
    EXPECT_EQ(loaded.settings.language, "");
    EXPECT_EQ(loaded.filename, "WORLD.IDX");
    EXPECT_EQ(loaded.warnflag, 0);
    EXPECT_EQ(loaded.invariants, "");
}

// A classic index stays classic while what is added fits it; the first entry that does not
// makes the file long, and only that save says so.
TEST_F(LongFiles, ClassicIndexBecomesLongOnItsFirstLongEntry) {
    dir.write("BOOK.IDX", indexBytes("apple|1", {"apple|1"}));
    load("book");
    enterEntries({"apple|2", "pear|3"});
    saveOver(keys);
    Snapshot classic = run();
    ASSERT_TRUE(classic.taken);
    EXPECT_EQ(dir.read("BOOK.IDX"), indexBytes("pear|3", {"apple|1, 2", "pear|3"}));
    EXPECT_EQ(classic.screen.find(long_message), std::string::npos);

    keys.keys.clear();
    load("book");
    enterEntries({"Łódź|4"});
    saveOver(keys);
    keys.ch(key::enter); // the message's key
    enterEntries({"zebra|5"});
    saveOver(keys);
    ShownCount shown{long_message};
    script.each_key = std::ref(shown);
    Snapshot second = run();
    ASSERT_TRUE(second.taken);
    EXPECT_EQ(shown.keys, 1);
    EXPECT_EQ(second.warnflag, 0);
    const std::string bytes = dir.read("BOOK.IDX");
    ASSERT_EQ(formatOf(bytes), IndexFormat::long_format);
    const LongRead read = readLong(bytes);
    ASSERT_EQ(read.result, LongReadResult::done);
    ASSERT_EQ(read.index.entries.size(), 4u);
    EXPECT_EQ(read.index.entries[2], (StoredEntry{"pear", "3"}));
    EXPECT_EQ(read.index.entries[3], (StoredEntry{"zebra", "5"}));

    // Loaded, the long file saves as a long one, and says nothing.
    keys.keys.clear();
    load("book");
    enterEntries({"fig|6"});
    saveOver(keys);
    ShownCount again{long_message};
    script.each_key = std::ref(again);
    run();
    EXPECT_EQ(again.keys, 0);
    EXPECT_EQ(formatOf(dir.read("BOOK.IDX")), IndexFormat::long_format);
}

// A new index with an entry the classic file cannot hold is announced at its first save.
// The message is longer than the message area: once it is answered, the count's slot
// shows the count alone again.
TEST_F(LongFiles, NewIndexSavedLongIsAnnounced) {
    enterEntries({"Москва|1"});
    keys.type("s").type("new").ch(key::enter);
    Snapshot shot = run();
    EXPECT_NE(shot.screen.find(long_message), std::string::npos);
    EXPECT_EQ(formatOf(dir.read("NEW.IDX")), IndexFormat::long_format);

    keys.keys.clear();
    enterEntries({"Москва|1"});
    keys.type("s").type("new").ch(key::enter).ch(key::enter).ch(key::enter);
    run();
    EXPECT_EQ(rowText(2), " Menu mode" + std::string(50, ' ') + "Total Entries:    1 ");
}

// Merge reads a long file into a classic index: its entries join in the order of the index
// in memory, whose settings stay; the index saves long then.
TEST_F(LongFiles, MergeTakesALongFileInTheOrderOfTheIndex) {
    dir.write("MAIN.IDX", indexBytes("Zebra|1", {"Apple|2", "Zebra|1"}));
    dir.write("OTHER.IDX", longIndexBytes("Ångström|3", {"Apple|4", "Zebra|5", "Ångström|3"},
                                          OrderSettings{SortRule::letter_by_letter, "sv"}));
    load("main");
    keys.type("u").type("m").ext(key::alt_x).type("other").ch(key::enter);
    Snapshot shot = run();
    ASSERT_TRUE(shot.taken);
    EXPECT_EQ(shot.list, (Strings{"Ångström|3", "Apple|2, 4", "Zebra|1, 5"}));
    EXPECT_EQ(shot.settings.sort_rule, SortRule::word_by_word);
    EXPECT_EQ(shot.settings.language, "");
    EXPECT_EQ(shot.warnflag, 1);
    EXPECT_EQ(shot.invariants, "");
}

} // namespace
