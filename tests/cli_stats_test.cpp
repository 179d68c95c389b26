// `kestralo check --stats`: the figures of an index on standard output, the bytes as the
// Statistics box shows its lines, with the last page of the index or of the command line.
#include "cli_run.h"
#include "harness.h"
#include "indexfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestralo;
using namespace kestralo::test;

namespace {

// Entries with findings (a reference that is no page, a see target that is no entry):
// the figures are printed all the same and the status is 0.
void writeBook(const char* name, int last_page) {
    std::vector<Entry> recs(4);
    recs[0] = {"Cats", "3-7, 12, xii", nullptr, nullptr};
    recs[1] = {"Cats^Siamese", "40, see also Felines", nullptr, nullptr};
    recs[2] = {"Dogs", "see Hounds, bad", nullptr, nullptr};
    for (int i = 0; i < 2; ++i) recs[i].next = &recs[i + 1];
    IndexWrite how;
    how.references.last_page = last_page;
    ASSERT_EQ(writeIndexPath(name, &recs[0], &recs[3], how), write_done);
}

std::string figures(const char* highest, const char* beyond) {
    return std::string("Entries: 3\nHeadings: 2\nSub-entries, level 2: 1\n"
                       "Sub-entries, level 3: 0\nSub-entries, level 4: 0\n"
                       "Page references: 4\nRanges: 1\nSee references: 1\n"
                       "See also references: 1\nHighest page: ") +
           highest + "\nBeyond the last page: " + beyond + "\n";
}

TEST(CheckStatistics, PrintsTheFiguresAndExitsWithZero) {
    TempDir dir;
    writeBook("own.idx", 10); // its own last page
    writeBook("none.idx", 0);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"check", "--stats", "own.idx"}, figures("40", "2")},
        {{"check", "--stats", "none.idx"}, figures("40", "0")},
        {{"check", "--last-page=5", "--stats", "none.idx"}, figures("40", "3")},
        {{"check", "--stats", "--last-page=0", "own.idx"}, figures("40", "0")},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.status, 0) << c.args[2];
        EXPECT_EQ(r.out, c.out) << c.args[2];
        EXPECT_EQ(r.err, "") << c.args[2];
    }
    // Standard input as well.
    const CliRun piped = runCli({"check", "--stats", "-"}, dir.read("own.idx"));
    EXPECT_EQ(piped.out, figures("40", "2"));
}

TEST(CheckStatistics, FileErrorsAsCheckReportsThem) {
    TempDir dir;
    CliRun r = runCli({"check", "--stats", "missing.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, runCli({"check", "missing.idx"}).err);

    dir.write("text.idx", "not an index\n");
    r = runCli({"check", "--stats", "text.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, runCli({"check", "text.idx"}).err);

    // A piece after the whole records: their figures, the piece named, status 1.
    writeBook("book.idx", 0);
    const std::string whole = dir.read("book.idx");
    dir.write("cut.idx", whole + "x");
    r = runCli({"check", "--stats", "cut.idx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, figures("40", "0"));
    EXPECT_NE(r.err.find("cut.idx: file cut short"), std::string::npos) << r.err;
}

} // namespace
