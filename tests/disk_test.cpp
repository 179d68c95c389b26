#include "disk.h"
#include "editor.h"
#include "files_fixture.h"
#include "messages.h"
#include "screen.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

struct NameCase {
    const char* typed;
    int accepted;
    const char* result; // the text after addExtension
};

const NameCase name_cases[] = {
    {"book", 1, "BOOK.IDX"},
    {"c:\\books\\chapters", 1, "C:\\BOOKS\\CHAPTERS.IDX"},
    // The name part is kept whole, base name and extension alike.
    {"chapter12", 1, "CHAPTER12.IDX"},
    {"chapter12-final.idx", 1, "CHAPTER12-FINAL.IDX"},
    {"notes.v2.idx", 1, "NOTES.V2.IDX"},
    {"notes.text", 1, "NOTES.TEXT"},
    {"ab.c", 1, "AB.C"},
    {"index.", 1, "INDEX."},
    {".idx", 1, ".IDX"},
    {"\\longfilename", 1, "\\LONGFILENAME.IDX"},
    {"a:\\b\\c.d.e.f", 1, "A:\\B\\C.D.E.F"},
    {"books.old\\index", 1, "BOOKS.OLD\\INDEX.IDX"}, // a period of the path is no extension
    {"my book", 1, "MY BOOK.IDX"},
    {"a*?", 1, "A*?.IDX"},
    {"a:", 0, "A:"},
    {"c:\\books\\", 0, "C:\\BOOKS\\"},
    {"", 0, ""},
    // The slash ends a path prefix as the backslash does.
    {"books/chapters", 1, "BOOKS/CHAPTERS.IDX"},
    {"c:/books/", 0, "C:/BOOKS/"},
    {"c:\\x/y.txt", 1, "C:\\X/Y.TXT"},
    // 35 characters fit, ".IDX" included; one more is refused and left as typed.
    {"abcdefghijklmnopqrstuvwxyz-012345", 0, "abcdefghijklmnopqrstuvwxyz-012345"},
    {"abcdefghijklmnopqrstuvwxyz-01234", 0, "abcdefghijklmnopqrstuvwxyz-01234"},
    {"abcdefghijklmnopqrstuvwxyz-0123", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123.IDX"},
    {"abcdefghijklmnopqrstuvwxyz-0123.idx", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123.IDX"},
    {"a/abcdefghijklmnopqrstuvwxyz-0123.i", 1, "A/ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123.I"},
    // A control character names no file anyone could type.
    {"a\tb", 0, "a\tb"},
    {"x\x1b[2J", 0, "x\x1b[2J"},
    {"del\x7f.idx", 0, "del\x7f.idx"},
};

TEST(AddExt, TableOfNames) {
    for (const NameCase& c : name_cases) {
        char buffer[36] = {};
        std::strcpy(buffer, c.typed);
        EXPECT_EQ(addExtension(buffer), c.accepted) << c.typed;
        if (c.result) {
            EXPECT_STREQ(buffer, c.result) << c.typed;
        }
        EXPECT_LE(std::strlen(buffer), 35u) << c.typed;
    }
}

using Requester = FilesTest;

TEST_F(Requester, TitlesAndDirectoryListForLoadAndMerge) {
    dir.write("A.IDX", "");
    const struct {
        FileRequest request;
        const char* title;
    } modes[] = {{FileRequest::load, " LOAD "},
                 {FileRequest::save, " SAVE "},
                 {FileRequest::merge, " MERGE "}};
    for (const auto& m : modes) {
        char name[36] = "OLD.IDX";
        keys.ch(key::escape);
        EXPECT_EQ(getFilename(name, {13, 5}, m.request, editor), 0);
        EXPECT_STREQ(name, "OLD.IDX");
        EXPECT_NE(rowText(5).find(m.title), std::string::npos) << m.title;
        EXPECT_EQ(textAt(18, 7, 6), "File :");
        EXPECT_EQ(textAt(2, 2, 25), "Enter or change filename.");
        EXPECT_EQ(rowText(25).substr(1, 30), "Esc = cancel  Enter = continue");
        bool listed = rowText(11).find("DISK FILES") != std::string::npos;
        EXPECT_EQ(listed, m.request != FileRequest::save) << m.title;
    }
    EXPECT_EQ(keys.beeps(), 0);
}

TEST_F(Requester, AcceptedNameReplacesOwnersName) {
    char name[36] = "old";
    keys.type("x").ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::save, editor), 1);
    EXPECT_STREQ(name, "OLDX.IDX"); // the proposal with the cursor after it, then "x"
    std::strcpy(name, "OLD.IDX");
    keys.ext(key::alt_x).type("c:\\books\\index").ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::save, editor), 1);
    EXPECT_STREQ(name, "C:\\BOOKS\\INDEX.IDX");
}

TEST_F(Requester, RefusedNameShowsInvalidFileNameAndKeepsName) {
    char name[36] = "OLD.IDX";
    keys.ext(key::alt_x).type("a:").ch(key::enter).ch('k');
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::save, editor), 0);
    EXPECT_STREQ(name, "OLD.IDX");
    EXPECT_EQ(keys.beeps(), 1);
    EXPECT_TRUE(keys.keys.empty()); // the wait took the key
    keys.ext(key::alt_x).ch(key::enter).ch('k');
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::merge, editor), 0);
    EXPECT_EQ(textAt(2, 2, 18), "Invalid file name.");
    EXPECT_STREQ(name, "OLD.IDX");
}

TEST_F(Requester, StrRequester) {
    char text[36] = "12";
    keys.type("34").ch(key::enter);
    EXPECT_EQ(strRequester("ENTER PAGE", "Page :", text, {13, 5}, 36, Msg::print_mode, editor),
              static_cast<int>(EditorExit::cr));
    EXPECT_STREQ(text, "1234");
    EXPECT_NE(rowText(5).find(" ENTER PAGE "), std::string::npos);
    EXPECT_EQ(textAt(18, 7, 6), "Page :");
    EXPECT_EQ(textAt(2, 2, 10), "Print mode");

    char lines[4] = "";
    keys.type("1234").ch(key::enter);
    EXPECT_EQ(strRequester("PAGE LENGTH", "Lines:", lines, {13, 5}, 4, Msg::lines_per_page, editor),
              static_cast<int>(EditorExit::cr));
    EXPECT_STREQ(lines, "123");
    EXPECT_EQ(keys.beeps(), 1); // the fourth digit was refused

    keys.type("9").ch(key::escape);
    EXPECT_EQ(strRequester("PAGE LENGTH", "Lines:", lines, {13, 5}, 4, Msg::lines_per_page, editor),
              0);
    EXPECT_STREQ(lines, "123"); // full field: the 9 did not fit either
    char empty[36] = "";
    keys.ch(key::enter);
    EXPECT_EQ(strRequester("ENTER ITEM", "Text :", empty, {13, 5}, 36, Msg::print_mode, editor), 0);
    keys.type("ab").ch(key::escape);
    EXPECT_EQ(strRequester("ENTER ITEM", "Text :", empty, {13, 5}, 36, Msg::print_mode, editor), 0);
    EXPECT_STREQ(empty, "ab");
}

// The directory list of the load requester.
using DirectoryList = FilesTest;

TEST_F(DirectoryList, NoIndexFileProposesCurrentName) {
    dir.write("NOTES.TXT", "x");
    char name[36] = "CURRENT.IDX";
    keys.ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_NE(rowText(11).find(" EMPTY "), std::string::npos);
    EXPECT_EQ(textAt(26, 7, 11), "CURRENT.IDX");
    EXPECT_STREQ(name, "CURRENT.IDX");
    EXPECT_EQ(charAt(2, 11), U'┌'); // single-line border
    EXPECT_EQ(attrAt(2, 11), 0x07);
}

TEST_F(DirectoryList, ListsIndexFilesSortedAndProposesTheFirst) {
    dir.write("c.Idx", "");
    dir.write("b.idx", "");
    dir.write("A.IDX", "");
    dir.write("ABCDEFGHIJKLMNOPQRSTUVWXYZ.IDX", "");
    dir.write(std::string(20, 'm') + ".IDX", ""); // 24 characters: fills its slot
    dir.write(std::string(31, 'n') + ".IDX", ""); // 35 characters: fits the buffer
    dir.write(std::string(32, 'o') + ".IDX", ""); // 36: left out
    dir.write(".hidden.idx", "");
    dir.write("notes.txt", "");
    dir.write("IDX", "");
    std::filesystem::create_directory(dir.path / "X.IDX");
    // Names that, typed as shown, would lead to another file or to none.
    dir.write("a.idx", "");     // A.IDX is the file of that name
    dir.write("q:b.idx", "");   // a drive and b.idx
    dir.write("p\\b.idx", "");  // the folder p
    dir.write("t\tab.idx", ""); // a control character
    char name[36] = "CURRENT.IDX";
    keys.ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_NE(rowText(11).find(" DISK FILES "), std::string::npos);
    EXPECT_STREQ(name, "A.IDX");
    EXPECT_EQ(textAt(4, 12, 24), "A.IDX                   ");
    // Cut to its slot, the last column showing that it is cut.
    EXPECT_EQ(textAt(4, 13, 25), "ABCDEFGHIJKLMNOPQRSTUVW» ");
    EXPECT_EQ(textAt(4, 14, 6), "b.idx ");
    EXPECT_EQ(textAt(4, 15, 6), "c.Idx ");
    EXPECT_EQ(textAt(4, 16, 25), std::string(20, 'm') + ".IDX ");
    EXPECT_EQ(textAt(4, 17, 25), std::string(23, 'n') + "» ");
    EXPECT_EQ(textAt(4, 18, 24), std::string(24, ' '));
    EXPECT_EQ(screenText().find("X.IDX"), std::string::npos);
    EXPECT_EQ(screenText().find("hidden"), std::string::npos);
    EXPECT_EQ(screenText().find("b.idx", screenText().find("b.idx") + 1), std::string::npos);
    EXPECT_EQ(textAt(26, 7, 5), "A.IDX");
}

TEST_F(DirectoryList, LongNameIsProposedWholeAndLeadsToItsFile) {
    const std::string on_disk = std::string(27, 'x') + "-end.idx"; // 35 characters
    dir.write(on_disk, "bytes");
    char name[36] = "";
    keys.ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_EQ(textAt(26, 7, 36), on_disk + " "); // whole in the field
    EXPECT_STREQ(name, (std::string(27, 'X') + "-END.IDX").c_str());
    EXPECT_EQ(hostPath(name), on_disk);
}

TEST_F(DirectoryList, AccentedNameIsShownInCodePage437AndLeadsToItsFile) {
    dir.write("caf\u00e9.idx", "bytes");
    dir.write("\u20acuro.idx", ""); // no such character in the code page
    char name[36] = "";
    keys.ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_EQ(textAt(4, 12, 9), "café.idx ");
    EXPECT_EQ(textAt(4, 13, 9), std::string(9, ' '));
    EXPECT_STREQ(name, "CAF\x82.IDX");
    EXPECT_EQ(hostPath(name), "caf\u00e9.idx");
}

TEST_F(DirectoryList, WaitsAfterEvery33rdName) {
    for (int i = 1; i <= 34; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.IDX", i);
        dir.write(name, "");
    }
    char name[36] = "";
    // The script ends at the wait: the full first page is on screen.
    EXPECT_THROW(getFilename(name, {13, 5}, FileRequest::load, editor), ScriptEnd);
    EXPECT_EQ(textAt(4, 12, 7), "F01.IDX");
    EXPECT_EQ(textAt(4, 22, 7), "F11.IDX");
    EXPECT_EQ(textAt(29, 12, 7), "F12.IDX");
    EXPECT_EQ(textAt(54, 22, 7), "F33.IDX");
    EXPECT_EQ(textAt(2, 2, 14), "Disk files... ");
    EXPECT_EQ(rowText(25).substr(1, 26), "Press any key to continue.");

    // After the key the 34th name stands alone on a fresh page.
    keys.ch(' ').ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    EXPECT_STREQ(name, "F01.IDX");
    EXPECT_EQ(textAt(4, 12, 8), "F34.IDX ");
    for (int row = 13; row <= 22; ++row) EXPECT_EQ(textAt(4, row, 74), std::string(74, ' '));
    EXPECT_EQ(textAt(29, 12, 49), std::string(49, ' '));
    EXPECT_EQ(textAt(2, 2, 25), "Enter or change filename.");
    EXPECT_EQ(keys.beeps(), 0);

    // Exactly 33: the same wait, then a blank list while the name is typed.
    std::filesystem::remove(dir.path / "F34.IDX");
    keys.ch(' ').ch(key::enter);
    EXPECT_EQ(getFilename(name, {13, 5}, FileRequest::load, editor), 1);
    for (int row = 12; row <= 22; ++row) EXPECT_EQ(textAt(4, row, 74), std::string(74, ' '));
    EXPECT_NE(rowText(11).find(" DISK FILES "), std::string::npos);
}

} // namespace
