// The rows of the Settings box for the references, and their saving with the index.
#include "cli_run.h"
#include "files_fixture.h"
#include "keys.h"
#include "lines.h"
#include "listingout.h"
#include "long_indexfile.h"

#include <gtest/gtest.h>

using namespace kestralo;
using namespace kestralo::test;

namespace {

using ReferenceSettingsBox = FilesTest;

// Utilities, Settings, then Down to the row given.
void openSettingsAt(HeadlessBackend& keys, int row) {
    keys.type("u").type("s");
    for (int i = 0; i < row; ++i) keys.ext(key::down);
}

TEST_F(ReferenceSettingsBox, ShowsEveryRowWithItsDefault) {
    openSettingsAt(keys, 0);
    runProgram(keys);
    const struct {
        int row;
        const char* text;
    } rows[] = {{9, "Sort rule     : word by word"},
                {10, "Collation     : none (root order)"},
                {11, "Range style   : shortened (321-28)"},
                {12, "Join runs     : off (12, 13, 14)"},
                {13, "See also      : after the pages"},
                {14, "Layout        : indented"},
                {15, "Last page     : not set"}};
    for (const auto& r : rows) {
        const std::string label(r.text, 15);
        const std::string value = std::string(r.text).substr(16);
        EXPECT_EQ(textAt(16, r.row, 15), label) << r.row;
        EXPECT_EQ(textAt(35, r.row, static_cast<int>(value.size())), value) << r.row;
    }
    EXPECT_EQ(attrAt(35, 9), 0x4F); // the chosen row
    EXPECT_EQ(attrAt(35, 10), 0x07);
}

TEST_F(ReferenceSettingsBox, StepsAreSavedWithTheIndexAndComeBack) {
    enterEntries({"Apple|3"});
    openSettingsAt(keys, 2);
    keys.ch(key::enter);                                           // range style: whole
    keys.ext(key::down).ch(key::space);                            // join runs: on
    keys.ext(key::down).ch(key::enter);                            // see also: last sub-entry
    keys.ext(key::down).ch(key::enter);                            // layout: run-in
    keys.ext(key::down).ch(key::enter).type("480").ch(key::enter); // last page
    keys.ch(key::escape).ch(key::escape);
    keys.type("s")
        .type("book")
        .ch(key::enter)
        .ch(key::enter); // the name, the long format's message
    keys.type("c");      // Clear: the defaults again
    load("book");
    openSettingsAt(keys, 0);
    runProgram(keys);
    EXPECT_EQ(textAt(35, 11, 15), "whole (321-328)");
    EXPECT_EQ(textAt(35, 12, 10), "on (12-14)");
    EXPECT_EQ(textAt(35, 13, 14), "last sub-entry");
    EXPECT_EQ(textAt(35, 14, 6), "run-in");
    EXPECT_EQ(textAt(35, 15, 3), "480");

    const std::string bytes = dir.read("BOOK.IDX");
    const LongRead read = readLongIndex(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    ASSERT_EQ(read.result, LongReadResult::done);
    EXPECT_EQ(read.index.references.writing.range_style, RangeStyle::whole);
    EXPECT_TRUE(read.index.references.writing.join_runs);
    EXPECT_EQ(read.index.references.writing.see_also, SeeAlsoPlacement::last_sub_entry);
    EXPECT_EQ(read.index.references.layout, Layout::run_in);
    EXPECT_EQ(read.index.references.last_page, 480);
}

// A last page that is no number, or beyond the highest page, is refused with a beep.
TEST_F(ReferenceSettingsBox, LastPageTakesNumbersOnly) {
    openSettingsAt(keys, 6);
    keys.ch(key::enter).type("12a").ch(key::enter);
    keys.ch(key::enter).type("100000").ch(key::enter);
    runProgram(keys);
    EXPECT_EQ(textAt(35, 15, 7), "not set");
    EXPECT_EQ(keys.beeps(), 2);
}

} // namespace

namespace {

// Pages added to an entry whose references end in a cross-reference go ahead of it.
TEST(MergeOfReferences, PagesStayAheadOfCrossReferences) {
    kestralo::EntryList list;
    kestralo::test::buildList(list, {"maps|5, see also charts"});
    kestralo::Entry* rec = kestralo::newRecord();
    rec->description = "Maps";
    rec->references = "14";
    EXPECT_EQ(kestralo::link(list, rec), 0);
    EXPECT_EQ(list.first->references, "5, 14, see also charts");
    rec = kestralo::newRecord();
    rec->description = "maps";
    rec->references = "see atlases";
    EXPECT_EQ(kestralo::link(list, rec), 0);
    EXPECT_EQ(list.first->references, "5, 14, see also charts, see atlases");
    kestralo::freeList(list);
}

} // namespace

namespace {

// The formatted forms write the references in order, the range in the index's style.
TEST(FormattedReferences, InOrderInTheRangeStyleAndASeeRunOn) {
    using kestralo::RangeStyle;
    using kestralo::WritingSettings;
    const struct {
        const char* pages;
        WritingSettings writing;
        const char* written;
        bool run_on;
    } cases[] = {
        {"40, 3, 321-328, 3", {}, "3, 40, 321–28", false},
        {"40, 3, 321-328, 3", {RangeStyle::whole, false, {}}, "3, 40, 321–328", false},
        {"14, xiv, 12", {RangeStyle::shortened, true, {}}, "xiv, 12, 14", false},
        {"see also charts; atlases", {}, "See also atlases; charts", true},
        {"see Müller, Johannes", {}, "See Müller, Johannes", true},
    };
    for (const auto& c : cases) {
        const kestralo::FormattedPages pages = kestralo::formattedPages(c.pages, c.writing);
        EXPECT_EQ(pages.text, c.written) << c.pages;
        EXPECT_EQ(pages.run_on, c.run_on) << c.pages;
    }
    kestralo::EntryList list;
    kestralo::test::buildList(list, {"Regiomontanus|see Müller, Johannes"});
    EXPECT_EQ(kestralo::makeFormattedLine(list.first), "Regiomontanus. See Müller, Johannes");
    kestralo::freeList(list);
}

// A code page 437 printer gets a hyphen for the en dash of a range.
TEST(FormattedReferences, EnDashIsAHyphenInCodePage437) {
    kestralo::ListingEncoder encoder{kestralo::Charset::cp437, "\n", false, {}};
    std::string out;
    encoder.encode("12\xE2\x80\x93", out);
    encoder.encode("14 Caf\xC3\xA9\n", out);
    EXPECT_EQ(out, "12-14 Caf\x82\n");
}

} // namespace

namespace {

// Import writes the reference options into OUT.IDX; export and check then follow the
// index's own settings unless an option names others.
TEST(ReferenceSettingsOfTheTools, AreWrittenByImportAndFollowedByExportAndCheck) {
    kestralo::test::TempDir dir;
    dir.write("in.tsv", "kestralo-tsv\t1\nMaps\t321-328, 60\n");
    const auto imported = kestralo::test::runCli(
        {"import", "--range-style=whole", "--last-page=50", "-o", "out.idx", "in.tsv"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(kestralo::test::runCli({"export", "out.idx"}).out.find("60, 321–328"),
              std::string::npos);
    EXPECT_NE(
        kestralo::test::runCli({"export", "--range-style=short", "out.idx"}).out.find("60, 321–28"),
        std::string::npos);
    const std::string beyond = "is beyond the last page, 50";
    EXPECT_NE(kestralo::test::runCli({"check", "out.idx"}).out.find(beyond), std::string::npos);
    EXPECT_EQ(kestralo::test::runCli({"check", "--last-page=0", "out.idx"}).out.find(beyond),
              std::string::npos);
}

} // namespace
