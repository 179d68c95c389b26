// The real program in a real terminal: an index saved under a new name, the program
// started again in the same directory, the file picked from the directory list.
#include "tmux_harness.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using kestralo::test::enterEntries;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

namespace fs = std::filesystem;

struct Directory {
    fs::path path;
    Directory() {
        char pattern[] = "/tmp/kestralo-files-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Directory() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

TEST(TerminalFiles, SaveQuitStartAgainAndLoad) {
    Directory dir;
    {
        Tmux t(TmuxOptions{.directory = dir.path});
        ASSERT_TRUE(t.waitFor("MAIN MENU"));
        enterEntries(t, {"pear|9", "Apple|3, 7"});
        t.keys({"s"});
        ASSERT_TRUE(t.waitFor("SAVE"));
        t.type("book");
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("═ BOOK.IDX ═"));
        ASSERT_TRUE(t.waitFor("MAIN MENU"));
        t.keys({"q"}); // saved: no question
        EXPECT_EQ(t.waitExit(), 0);
    }
    EXPECT_EQ(fs::file_size(dir.path / "BOOK.IDX"), 74u + 66u * 2);

    Tmux t(TmuxOptions{.directory = dir.path});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_NE(t.line(3).find("═ EMPTY ═"), std::string::npos);
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("DISK FILES"));
    EXPECT_EQ(t.line(12).find("║│ BOOK.IDX"), 0u); // column 4, the first row of the list
    EXPECT_NE(t.line(7).find("File :  BOOK.IDX"), std::string::npos); // the first file proposed
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("═ BOOK.IDX ═"));
    ASSERT_TRUE(t.waitFor("Total Entries:    2"));
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Apple"));
    std::string screen = t.capture();
    size_t apple = screen.find("Apple"), pear = screen.find("pear");
    ASSERT_NE(pear, std::string::npos);
    EXPECT_LT(apple, pear);
    EXPECT_NE(screen.find("3, 7"), std::string::npos);
    EXPECT_NE(t.line(3).find("═ BOOK.IDX ═"), std::string::npos);
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

} // namespace
