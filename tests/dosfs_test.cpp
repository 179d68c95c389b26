#include "dosfs.h"
#include "harness.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::TempDir;

namespace {

namespace fs = std::filesystem;

TEST(DosNames, PathsOfThisSystem) {
    TempDir dir;
    fs::create_directories(dir.path / "Books" / "sub");
    dir.write("Books/sub/Index.Idx", "x");
    const struct {
        const char* dosname;
        const char* path;
    } cases[] = {
        {"BOOKS\\SUB\\INDEX.IDX", "Books/sub/Index.Idx"},   // case ignored at every level
        {"C:BOOKS\\SUB\\INDEX.IDX", "Books/sub/Index.Idx"}, // the drive names nothing
        {"c:books/sub/index.idx", "Books/sub/Index.Idx"},
        {"BOOKS/SUB\\NEW.IDX", "Books/sub/NEW.IDX"}, // a new file as it is spelled
        {"NEW\\X.IDX", "NEW/X.IDX"},
        {"\\TMP", "/tmp"},
        {"C:\\TMP", "/tmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(hostPath(c.dosname), c.path) << c.dosname;
    FilePtr fp(dosOpen("books\\SUB\\index.IDX", "rb"));
    ASSERT_TRUE(fp);
    EXPECT_EQ(std::fgetc(fp.get()), 'x');
    EXPECT_EQ(dosOpen("BOOKS", "rb"), nullptr); // a directory opens as no file
}

TEST(ReplaceFile, ReplacesWholeAndFollowsLinks) {
    TempDir dir;
    fs::create_directory(dir.path / "store");
    dir.write("store/REAL.IDX", "old");
    fs::create_symlink("store/REAL.IDX", dir.path / "LINK.IDX");
    {
        ReplaceFile file;
        ASSERT_TRUE(replaceOpen(file, "link.idx"));
        ASSERT_TRUE(replaceWrite(file, "new", 3));
        EXPECT_EQ(dir.read("store/REAL.IDX"), "old"); // untouched until committed
        ASSERT_TRUE(replaceCommit(file));
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "LINK.IDX"));
    EXPECT_EQ(dir.read("store/REAL.IDX"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "store"), {}), 1);
}

TEST(ReplaceFile, AbandonedReplacementLeavesNothing) {
    TempDir dir;
    dir.write("A.IDX", "old");
    {
        ReplaceFile file;
        ASSERT_TRUE(replaceOpen(file, "A.IDX"));
        ASSERT_TRUE(replaceWrite(file, "partial", 7));
    }
    EXPECT_EQ(dir.read("A.IDX"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);
    fs::create_directory(dir.path / "D.IDX");
    ReplaceFile file;
    EXPECT_FALSE(replaceOpen(file, "D.IDX"));
    EXPECT_FALSE(replaceOpen(file, "NODIR\\A.IDX"));
}

} // namespace
