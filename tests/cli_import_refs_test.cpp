// The makeindex import with every reference makeindex writes, and the spreadsheet round
// trip: an index exported as csv and imported again is the same index.
#include "cli_run.h"
#include "harness.h"

#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::runCli;
using kestralo::test::TempDir;
using kestralo::test::writeIndex;

namespace {

const std::string en = "\xE2\x80\x93";

// The pages text of `item` in the index file `name`, as the tsv export gives it.
std::string pagesOf(const char* name, const std::string& item) {
    const std::string tsv = runCli({"export", "--format=tsv", name}).out;
    const size_t at = tsv.find("\n" + item + "\t");
    if (at == std::string::npos) return "(no entry)";
    const size_t start = at + item.size() + 2;
    return tsv.substr(start, tsv.find('\n', start) - start);
}

TEST(MakeindexImport, ReadsStylesRangesAndCrossReferences) {
    TempDir dir;
    dir.write("in.idx", "\\indexentry{Abbey|textbf}{45}\n"
                        "\\indexentry{Abbey|textit}{7}\n"
                        "\\indexentry{Abbey|emph}{ix}\n"
                        "\\indexentry{Abbey|(textbf}{102}\n"
                        "\\indexentry{Abbey|)}{104}\n"
                        "\\indexentry{Abbey|see{M\xC3\xBC"
                        "ller, Johannes}}{1}\n"
                        "\\indexentry{Abbey|(}{12}\n"
                        "\\indexentry{Abbey|)}{15}\n"
                        "\\indexentry{Abbey|hyperpage}{20}\n"
                        "\\indexentry{Abbey|seealso{Fruit!apples}}{1}\n"
                        "\\indexentry{Abbey}{21}\n"
                        "\\indexentry{Fruit|(}{3}\n");
    const auto r = runCli({"import", "-o", "out.idx", "in.idx"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "in.idx:9: warning: the style \"hyperpage\" is not kept: page \"20\" stays "
                     "a plain page\n"
                     "in.idx:12: warning: the range opened here is not closed: page \"3\" stays "
                     "a page\n");
    // The pages stand before the cross-references, however the lines mix them.
    EXPECT_EQ(pagesOf("out.idx", "Abbey"), "**45**, *7*, *ix*, **102-104**, 12-15, 20, 21, see "
                                           "M\xC3\xBCller, Johannes, see also Fruit!apples");
    EXPECT_EQ(pagesOf("out.idx", "Fruit"), "3");
}

TEST(MakeindexImport, RefusesWhatMakeindexRefusesWithItsColumn) {
    TempDir dir;
    dir.write("in.idx", "\\indexentry{a@b@c}{1}\n"
                        "\\indexentry{a!b!c!d!e}{2}\n"
                        "\\indexentry{x!y\"@z@w@v}{3}\n"
                        "\\indexentry{a!b!c!d}{4}\n");
    const auto r = runCli({"import", "-o", "out.idx", "in.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "in.idx:1:16: a second '@' in one level: a level has one sort text\n"
                     "in.idx:2:21: too many levels: 5, at most 4\n"
                     "in.idx:3:21: a second '@' in one level: a level has one sort text\n"
                     "kestralo import: 3 errors; out.idx not written\n");
}

// The README's way through a spreadsheet: export as csv, import the csv; the new index
// exports as the old one does and check finds nothing in it.
TEST(SpreadsheetRoundTrip, GivesBackTheSameIndex) {
    TempDir dir;
    writeIndex("book.idx",
               {
                   {"Atlases", "xi-xiv, *7*, **12" + en + "15**, 45n3, 102" + en + "4, 1496-500"},
                   {"Atlases^world, of the", "12f., 14 ff., see also Globes; Maps^world"},
                   {"Globes", "3, 5"},
                   {"Maps", "8"},
                   {"Maps^world", "9"},
                   {"M\xC3\xBCller, Johannes", "20"},
                   {"Regiomontanus", "see M\xC3\xBCller, Johannes"},
                   {"Say \"hi\"", "1"},
               });
    ASSERT_EQ(runCli({"check", "book.idx"}).status, 0);
    const auto csv = runCli({"export", "--format=csv", "-o", "index.csv", "book.idx"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto imported = runCli({"import", "-o", "new.idx", "index.csv"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (const char* format : {"--format=csv", "--format=text", "--format=makeindex"})
        EXPECT_EQ(runCli({"export", format, "new.idx"}).out,
                  runCli({"export", format, "book.idx"}).out)
            << format;
    EXPECT_EQ(runCli({"check", "new.idx"}).out, "new.idx: 0 findings in 8 entries\n");
}

} // namespace
