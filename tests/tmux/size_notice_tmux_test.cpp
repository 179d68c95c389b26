// While the terminal is too small the notice shows instead of the screen, and the keys
// typed meanwhile are refused with the refusal beep: none of them acts unseen.
#include "file_bytes.h"
#include "tmux_harness.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using kestralo::test::readFile;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

// Counts BEL bytes in the recorded output, since a beep leaves nothing in the captured screen.
long bells(const std::filesystem::path& output) {
    const std::string bytes = readFile(output);
    return std::count(bytes.begin(), bytes.end(), '\a');
}

// A refused key changes nothing on screen, so there is no text to wait for; a fixed pause gives
// the program time to read the keys and beep.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

// Keys that would store an entry and then clear the index.
void storeAndClear(Tmux& t) {
    // If the keys did act, this would leave an index with no entries; if only the first part
    // acted, "Pears" would remain in it. The callers look for both.
    t.keys({"Enter", "e"});
    t.type("Pears");
    t.keys({"Enter"});
    t.type("42");
    t.keys({"Enter", "Escape", "c", "Enter"});
}

TEST(TerminalTooSmall, KeysTypedWhileTheNoticeShowsAreRefused) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(enterEntries(t, {"Apples|3"}));
    t.resize(40, 10);
    ASSERT_TRUE(t.waitFor("This one has 40 columns")) << t.capture();
    const auto output = t.directory / "output";
    // Recording starts only after the notice is up, so beeps from typing the entry cannot enter
    // the count.
    t.recordOutput(output);
    t.keys({"x"});
    settle();
    EXPECT_EQ(bells(output), 1) << "one key, one refusal beep";
    storeAndClear(t);
    settle();
    // A lower bound: the one beep for "x" is already in the file, so 2 means that at least one of
    // the later keys was refused aloud.
    EXPECT_GE(bells(output), 2);
    t.resize(80, 25);
    ASSERT_TRUE(t.waitFor("MAIN MENU")) << t.capture();
    // The one entry from before must be all there is: 2 would mean that "Pears" was stored, 0 that
    // the index was cleared.
    EXPECT_TRUE(t.waitFor("Total Entries:    1")) << t.capture();
    EXPECT_NE(t.line(2).find("Menu mode"), std::string::npos) << t.capture();
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Display Raw"));
    EXPECT_NE(t.capture().find("Apples"), std::string::npos) << t.capture();
    EXPECT_EQ(t.capture().find("Pears"), std::string::npos) << t.capture();
}

TEST(TerminalTooSmall, AStartInASmallPaneTakesNoKeyUntilItIsLarger) {
    TmuxOptions options;
    options.width = 40;
    options.height = 10;
    Tmux t(options);
    ASSERT_TRUE(t.waitFor("This one has 40 columns")) << t.capture();
    storeAndClear(t);
    t.type("q");
    settle();
    t.resize(80, 25);
    ASSERT_TRUE(t.waitFor("MAIN MENU")) << t.capture();
    EXPECT_TRUE(t.waitFor("Total Entries:    0")) << t.capture();
    EXPECT_NE(t.line(2).find("Menu mode"), std::string::npos) << t.capture();
    // No exit status within 200 ms means that the program still runs. The same key below then ends
    // it, so it was the notice that held it back.
    EXPECT_EQ(t.waitExit(200), -1) << "q was refused too";
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

} // namespace
