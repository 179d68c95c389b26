// A large index in the real terminal: the messages that announce loading and saving
// are on the screen while the work goes on, and the count is shown in full.
#include "file_bytes.h"
#include "tmux_harness.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

using kestralo::test::readFile;
using kestralo::test::Tmux;

namespace {

// An index file of `count` entries "Entry 0000001" to "Entry <count>", in order.
void writeLargeIndex(const std::filesystem::path& path, int count) {
    std::string bytes("ELORVAN\0", 8);
    bytes.append(66, '\0'); // the most recent entry: none
    bytes.reserve(bytes.size() + 66u * count);
    for (int i = 1; i <= count; ++i) {
        char record[66] = {};
        std::snprintf(record, 36, "Entry %07d", i);
        std::snprintf(record + 36, 30, "%d", i);
        bytes.append(record, sizeof record);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(TerminalLargeIndex, LoadingAndSavingAreAnnouncedAndTheCountShownInFull) {
    Tmux t;
    writeLargeIndex(t.directory / "BOOK.IDX", 1234567);
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    // The messages of loading and saving may come and go between two looks at the pane:
    // the bytes the program writes to the terminal hold them all the same.
    t.recordOutput(t.directory / "output.log");
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("DISK FILES"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries: 1234567", 120000)) << t.capture();
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(t.line(2).find("Total Entries: 1234567"), 57u) << t.line(2); // columns 58 to 79
    EXPECT_EQ(t.line(3).rfind("╔", 0), 0u) << t.line(3);                   // the frame's corner
    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("SAVE"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Existing file will be replaced."));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("MAIN MENU", 120000)) << t.capture();
    const std::string output = readFile(t.directory / "output.log");
    EXPECT_NE(output.find("Loading..."), std::string::npos);
    EXPECT_NE(output.find("Please wait."), std::string::npos);
    EXPECT_NE(output.find("Saving..."), std::string::npos);
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

} // namespace
