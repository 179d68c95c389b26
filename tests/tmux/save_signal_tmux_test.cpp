// An ending signal that comes while Save rewrites a file in place waits for the rewrite:
// the program ends only once the new contents are whole under every name.
#include "tmux_harness.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

using kestralo::test::runCommand;
using kestralo::test::Tmux;

namespace {

namespace fs = std::filesystem;

std::string record(const char* item, int pages) {
    char bytes[66] = {};
    std::snprintf(bytes, 36, "%s", item);
    std::snprintf(bytes + 36, 30, "%d", pages);
    return std::string(bytes, sizeof bytes);
}

// An index of `count` entries "Entry 0000001" and on, after the most recent entry `first`
// and the entries `first` when it is given.
std::string largeIndex(int count, const char* first) {
    std::string bytes("ELORVAN\0", 8);
    bytes += first ? record(first, 1) : std::string(66, '\0');
    if (first) bytes += record(first, 1);
    for (int i = 1; i <= count; ++i) {
        char item[36];
        std::snprintf(item, sizeof item, "Entry %07d", i);
        bytes += record(item, i);
    }
    return bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TerminalSaveSignal, TermSignalDuringARewriteInPlaceWaitsUntilItIsWhole) {
    Tmux t;
    constexpr int count = 300000;
    std::ofstream(t.directory / "BOOK.IDX", std::ios::binary) << largeIndex(count, nullptr);
    fs::create_hard_link(t.directory / "BOOK.IDX", t.directory / "LINKED.IDX");
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("DISK FILES"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries: 300000", 60000)) << t.capture();
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    // One entry more, first of all: every record of the file moves.
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    t.type("Aardvark");
    t.keys({"Enter"});
    t.type("1");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries: 300001")) << t.capture();
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("SAVE"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Existing file will be replaced."));
    const int pid = t.pid();
    ASSERT_GT(pid, 0);
    t.keys({"Enter"});

    // The saved copy is there from before the first byte is rewritten until after the last.
    const fs::path copy = t.directory / ".kestralo-saved-BOOK.IDX";
    bool copy_seen = false;
    for (int waited = 0; waited < 60000 && !copy_seen; ++waited) {
        copy_seen = fs::exists(copy);
        if (!copy_seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(copy_seen) << "the rewrite in place kept no saved copy\n" << t.capture();
    runCommand("kill -TERM " + std::to_string(pid));
    EXPECT_EQ(t.waitExit(60000), 128 + SIGTERM);
    const std::string expected = largeIndex(count, "Aardvark");
    EXPECT_TRUE(readFile(t.directory / "BOOK.IDX") == expected);
    EXPECT_TRUE(readFile(t.directory / "LINKED.IDX") == expected);
    EXPECT_FALSE(fs::exists(copy));
}

} // namespace
