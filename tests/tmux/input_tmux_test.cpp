// What the real terminal hands the program: Alt keys in a form, a long paste into a
// full field, and terminals the program cannot draw on.
#include "case_names.h"
#include "file_bytes.h"
#include "long_indexfile.h"
#include "tmux_harness.h"

#include "long_indexfile.h"
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <iterator>
#include <map>

using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

using kestralo::test::readFile;

TEST(TerminalInput, AltWithALetterLeavesTheFormAsItIs) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    t.type("Pear");
    t.keys({"M-d"}); // not Esc and then "d" (Display)
    t.type("s");
    t.keys({"Enter"});
    t.type("4");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    1")) << t.capture();
    EXPECT_NE(t.line(19).find("Pears"), std::string::npos) << t.capture();
    EXPECT_TRUE(t.waitFor("Data entry mode"));
}

// Every character past the field's 35 is refused; the refusals neither hold up the
// keys behind them nor sound more than one beep.
TEST(TerminalInput, LongPasteIntoAFullFieldBeepsOnceAndKeepsUp) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    const auto output = t.directory / "output";
    t.recordOutput(output);
    t.paste(std::string(10000, 'a'));
    t.keys({"Escape"});
    // A generous limit: a beep that waits would take minutes here.
    ASSERT_TRUE(t.waitFor("MAIN MENU", 30000)) << t.capture();
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
    const std::string bytes = readFile(output);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 1);
}

// Texts typed key by key and then pasted (with letters decomposed into a base and a
// combining mark) are stored as typed, in NFC; the en dash stays itself, so the index is
// saved in the long format, and says so. A character two columns wide is refused with a
// beep each time and the rest still arrives.
TEST(TerminalInput, AccentedLettersTypedAndPastedAreSavedAsTyped) {
    struct Text {
        const char* typed;
        const char* pasted;
        const char* stored;
    };
    const Text texts[] = {
        {"Café Müller", "Cafe\u0301 Mu\u0308ller", "Café Müller"},
        {"Straße", "Straße", "Straße"},
        {"naïve", "nai\u0308ve", "naïve"},
        {"10–12", "10–12", "10–12"},
        {"中5", "中5", "5"},
    };
    const int n = static_cast<int>(std::size(texts));
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    const auto output = t.directory / "output";
    t.recordOutput(output);
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    for (int i = 0; i < n; ++i) {
        t.type(texts[i].typed);
        t.keys({"Enter"});
        t.type(std::to_string(i + 1));
        t.keys({"Enter"});
        char total[32];
        std::snprintf(total, sizeof total, "Total Entries: %4d", i + 1);
        ASSERT_TRUE(t.waitFor(total)) << texts[i].typed << "\n" << t.capture();
    }
    // Pasted again, each merges with the entry typed before.
    for (int i = 0; i < n; ++i) {
        t.paste(texts[i].pasted);
        t.keys({"Enter"});
        t.paste(std::to_string(i + 1 + n));
        t.keys({"Enter"});
        std::string pages = std::to_string(i + 1) + ", " + std::to_string(i + 1 + n);
        ASSERT_TRUE(t.waitFor(pages)) << texts[i].typed << "\n" << t.capture();
    }
    EXPECT_TRUE(t.waitFor("Total Entries:    5"));
    t.keys({"Escape", "s"});
    ASSERT_TRUE(t.waitFor("SAVE"));
    t.type("book");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Saved in the long format, which older programs cannot read."));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("═ BOOK.IDX ═"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);

    const std::string bytes = readFile(t.directory / "BOOK.IDX");
    const kestralo::LongRead read = kestralo::readLongIndex(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(read.result, kestralo::LongReadResult::done);
    std::map<std::string, std::string> saved; // item -> pages
    for (const kestralo::StoredEntry& e : read.index.entries) saved[e.item] = e.pages;
    ASSERT_EQ(saved.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(saved[texts[i].stored], std::to_string(i + 1) + ", " + std::to_string(i + 1 + n))
            << texts[i].typed;
    const std::string written = readFile(output);
    // The wide sign twice, and the message of the long format.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), 3);
}

class UnusableTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableTerminal, IsRefusedWithOneLine) {
    TmuxOptions options;
    options.term = GetParam();
    options.program += " 2> stderr";
    Tmux t(options);
    EXPECT_EQ(t.waitExit(), 1);
    const std::string message = readFile(t.directory / "stderr");
    EXPECT_EQ(message.rfind("kestralo: ", 0), 0u) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.find('\033'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Terms, UnusableTerminal, ::testing::Values("dumb", "no-such-terminal"),
                         [](const auto& param_info) {
                             return kestralo::test::testName(param_info.param);
                         });

} // namespace
