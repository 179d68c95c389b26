// What the real terminal hands the program: Alt keys in a form, a long paste into a
// full field, and terminals the program cannot draw on.
#include "case_names.h"
#include "tmux_harness.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
                         [](const auto& info) { return kestralo::test::testName(info.param); });

} // namespace
