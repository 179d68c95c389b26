// The real program in a real terminal: an index saved under a new name, the program
// started again in the same directory, the file picked from the directory list.
#include "tmux_harness.h"

#include "file_bytes.h"
#include "files_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using kestralo::test::Directory;
using kestralo::test::enterEntries;
using kestralo::test::indexBytes;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

namespace fs = std::filesystem;

using kestralo::test::readFile;

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Saves under a name typed into the cleared field.
void saveAs(Tmux& t, const std::string& name) {
    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("SAVE"));
    t.keys({"M-x"});
    t.type(name);
    t.keys({"Enter"});
}

void loadTyped(Tmux& t, const std::string& name) {
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("DISK FILES"));
    t.keys({"M-x"});
    t.type(name);
    t.keys({"Enter"});
}

TEST(TerminalFiles, LongNamesSavedListedAndLoaded) {
    Directory dir;
    const std::string chapter1 = indexBytes("one|1", {"one|1"});
    const std::string annex_name = "annex-of-the-book-with-longname.idx"; // 35 characters
    writeFile(dir.path / "CHAPTER1.IDX", chapter1);
    writeFile(dir.path / annex_name, indexBytes("annex|5", {"annex|5"}));
    Tmux t(TmuxOptions{.directory = dir.path});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    enterEntries(t, {"pear|9"});

    // A new long name is a new file: no question, and chapter 1 untouched.
    saveAs(t, "chapter12-final");
    ASSERT_TRUE(t.waitFor("═ CHAPTER12-FINAL.IDX ═"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    saveAs(t, "notes.v2.idx");
    ASSERT_TRUE(t.waitFor("═ NOTES.V2.IDX ═"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(readFile(dir.path / "CHAPTER1.IDX"), chapter1);
    EXPECT_EQ(readFile(dir.path / "CHAPTER12-FINAL.IDX"), indexBytes("pear|9", {"pear|9"}));
    EXPECT_EQ(readFile(dir.path / "NOTES.V2.IDX"), indexBytes("pear|9", {"pear|9"}));

    // 32 characters and ".IDX" do not fit: refused, and the name stays.
    saveAs(t, "book-index-thirty-six-long-names");
    ASSERT_TRUE(t.waitFor("Invalid file name."));
    t.keys({"Space"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_NE(t.line(3).find("═ NOTES.V2.IDX ═"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 4);

    // The long name is cut in its slot, proposed whole, and loads.
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("DISK FILES"));
    EXPECT_EQ(t.line(12).find("║│ annex-of-the-book-with-» "), 0u) << t.line(12);
    EXPECT_NE(t.line(7).find("File :  " + annex_name), std::string::npos) << t.line(7);
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("═ ANNEX-OF-THE-BOOK-WITH-LONGNAME.IDX ═"));
    ASSERT_TRUE(t.waitFor("Total Entries:    1"));

    // Merged and saved under its own name: the file of that name, whatever its case.
    t.keys({"u"});
    ASSERT_TRUE(t.waitFor("UTILITIES MENU"));
    t.keys({"m"});
    ASSERT_TRUE(t.waitFor("MERGE"));
    t.keys({"M-x"});
    t.type("Chapter12-Final.idx");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    2"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("File :  ANNEX-OF-THE-BOOK-WITH-LONGNAME.IDX"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Existing file will be replaced."));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(readFile(dir.path / annex_name), indexBytes("annex|5", {"annex|5", "pear|9"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 4);

    // Typed in any case, a long name loads its file.
    loadTyped(t, "NOTES.V2.IDX");
    ASSERT_TRUE(t.waitFor("═ NOTES.V2.IDX ═"));
    loadTyped(t, "chapter12-final.idx");
    ASSERT_TRUE(t.waitFor("═ CHAPTER12-FINAL.IDX ═"));
    ASSERT_TRUE(t.waitFor("Total Entries:    1"));

    // The disk listing proposes the whole base name with ".TXT".
    t.keys({"p"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    t.keys({"d"});
    ASSERT_TRUE(t.waitFor("Title:"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("File :  CHAPTER12-FINAL.TXT"));
    t.keys({"Escape"});
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

// Accented names: UTF-8 on disk, listed and loaded as shown, typed to find a file made
// elsewhere.
TEST(TerminalFiles, AccentedNamesSavedListedAndLoaded) {
    Directory dir;
    writeFile(dir.path / "caf\u00e9.idx", indexBytes("caf\x82|2", {"caf\x82|2"}));
    Tmux t(TmuxOptions{.directory = dir.path});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    ASSERT_TRUE(enterEntries(t, {"pear|9"}));
    saveAs(t, "M\u00fcller");
    ASSERT_TRUE(t.waitFor("\u2550 M\u00fcLLER.IDX \u2550"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(readFile(dir.path / "M\xc3\xbcLLER.IDX"), indexBytes("pear|9", {"pear|9"}));

    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("DISK FILES"));
    EXPECT_EQ(t.line(12).find("\u2551\u2502 caf\u00e9.idx "), 0u) << t.line(12);
    EXPECT_EQ(t.line(13).find("\u2551\u2502 M\u00fcLLER.IDX "), 0u) << t.line(13);
    EXPECT_NE(t.line(7).find("File :  caf\u00e9.idx"), std::string::npos) << t.line(7);
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("\u2550 CAF\u00e9.IDX \u2550"));
    ASSERT_TRUE(t.waitFor("Total Entries:    1"));
    loadTyped(t, "m\u00fcller.idx");
    ASSERT_TRUE(t.waitFor("\u2550 M\u00fcLLER.IDX \u2550"));
    loadTyped(t, "CAF\u00e9");
    ASSERT_TRUE(t.waitFor("\u2550 CAF\u00e9.IDX \u2550"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 2);
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

// One entry typed into an index that then counts `total` entries.
void addEntry(Tmux& t, const std::string& item, const std::string& pages, int total) {
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    t.type(item);
    t.keys({"Enter"});
    t.type(pages);
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    " + std::to_string(total)));
    t.keys({"Escape"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
}

// Two programs on one index: the second save is warned that the first changed the file.
TEST(TerminalFiles, TwoProgramsOnOneIndex) {
    Directory dir;
    writeFile(dir.path / "BOOK.IDX", indexBytes("old|1", {"old|1"}));
    Tmux a(TmuxOptions{.directory = dir.path});
    Tmux b(TmuxOptions{.directory = dir.path});
    for (Tmux* t : {&a, &b}) {
        ASSERT_TRUE(t->waitFor("MAIN MENU"));
        t->keys({"l"});
        ASSERT_TRUE(t->waitFor("File :  BOOK.IDX"));
        t->keys({"Enter"});
        ASSERT_TRUE(t->waitFor("═ BOOK.IDX ═"));
        ASSERT_TRUE(t->waitFor("MAIN MENU"));
    }
    addEntry(a, "alpha", "2", 2);
    a.keys({"s"});
    ASSERT_TRUE(a.waitFor("File :  BOOK.IDX"));
    a.keys({"Enter"});
    ASSERT_TRUE(a.waitFor("WARNING: Existing file will be replaced."));
    a.keys({"Enter"});
    ASSERT_TRUE(a.waitFor("MAIN MENU"));
    const std::string saved_by_a = indexBytes("alpha|2", {"alpha|2", "old|1"});
    EXPECT_EQ(readFile(dir.path / "BOOK.IDX"), saved_by_a);

    addEntry(b, "beta", "3", 2);
    b.keys({"s"});
    ASSERT_TRUE(b.waitFor("File :  BOOK.IDX"));
    b.keys({"Enter"});
    ASSERT_TRUE(b.waitFor("WARNING: File changed by someone else since it was loaded."));
    EXPECT_NE(b.line(25).find("Esc = keep it  Enter = replace it"), std::string::npos);
    b.keys({"Escape"});
    ASSERT_TRUE(b.waitFor("MAIN MENU"));
    EXPECT_EQ(readFile(dir.path / "BOOK.IDX"), saved_by_a);

    a.keys({"q"});
    EXPECT_EQ(a.waitExit(), 0);
    b.keys({"q"});
    ASSERT_TRUE(b.waitFor("File not saved."));
    b.keys({"Enter"});
    EXPECT_EQ(b.waitExit(), 0);
}

// A user whom the directory does not let make files saves over the file it may write.
TEST(TerminalFiles, UserSavesInADirectoryThatTakesNoNewFile) {
    if (geteuid() != 0) GTEST_SKIP() << "making another user's directory takes root";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    Directory dir;
    writeFile(dir.path / "BOOK.IDX", indexBytes("old|1", {"old|1"}));
    fs::permissions(dir.path / "BOOK.IDX", fs::perms(0666));
    fs::permissions(dir.path, fs::perms(0555));
    Tmux t(TmuxOptions{.program = "setpriv --reuid=4321 --regid=4321 --clear-groups " +
                                  std::string(KESTRALO_BINARY),
                       .directory = dir.path});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"l"});
    ASSERT_TRUE(t.waitFor("File :  BOOK.IDX"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("═ BOOK.IDX ═"));
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    addEntry(t, "new", "2", 2);
    t.keys({"s"});
    ASSERT_TRUE(t.waitFor("File :  BOOK.IDX"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("WARNING: Existing file will be replaced."));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(t.capture().find("Cannot open file."), std::string::npos);
    EXPECT_EQ(readFile(dir.path / "BOOK.IDX"), indexBytes("new|2", {"new|2", "old|1"}));

    // A new file cannot be made there, and that is said.
    saveAs(t, "other");
    ASSERT_TRUE(t.waitFor("Cannot open file."));
    t.keys({"Space"});
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);
    t.keys({"q"}); // the index was saved
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalFiles, SaveQuitStartAgainAndLoad) {
    Directory dir;
    {
        Tmux t(TmuxOptions{.directory = dir.path});
        ASSERT_TRUE(t.waitFor("MAIN MENU"));
        ASSERT_TRUE(enterEntries(t, {"pear|9", "Apple|3, 7"}));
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
