// The --page filter of export: an entry is taken when one of its references covers the
// page, whatever form the reference is typed in; what is no page is a wrong command line.
#include "cli_run.h"
#include "harness.h"

#include <gtest/gtest.h>

using namespace kestralo;
using kestralo::test::runCli;
using kestralo::test::TempDir;
using kestralo::test::writeIndex;

namespace {

const std::string en = "\xE2\x80\x93";

TEST(PageFilter, TakesEveryReferenceThatCoversThePage) {
    TempDir dir;
    writeIndex("a.idx", {
                            {"Atlases", "12" + en + "15"},
                            {"Charts", "126" + en + "30"},
                            {"Globes", "xi-xiv, 130"},
                            {"Maps", "**13**, see Atlases"},
                            {"Notes", "13n2"},
                            {"Plates", "12ff."},
                            {"Sextants", "113, 1300, 131, see Globes 13"},
                            {"Tables", "XII"},
                        });
    const struct {
        const char* page;
        const char* items;
    } cases[] = {
        {"13", "Atlases\nMaps\nNotes\nPlates\n"},
        {"013", "Atlases\nMaps\nNotes\nPlates\n"},
        {"130", "Charts\nGlobes\n"},
        {"xii", "Globes\n"},
        {"XII", "Tables\n"},
        {"16", ""},
        {"0", ""},
        {"99999", ""},
    };
    for (const auto& c : cases) {
        const auto r = runCli({"export", "--format=csv", std::string("--page=") + c.page, "a.idx"});
        EXPECT_EQ(r.status, 0) << c.page << r.err;
        // The first column of each line but the head.
        std::string items;
        for (size_t at = r.out.find("\r\n") + 2; at < r.out.size(); at = r.out.find("\r\n", at) + 2)
            items += r.out.substr(at, r.out.find(',', at) - at) + "\n";
        EXPECT_EQ(items, c.items) << c.page;
    }
}

TEST(PageFilter, RefusesWhatIsNoPage) {
    TempDir dir;
    writeIndex("a.idx", {{"Atlases", "12"}});
    for (const char* page : {"", "x7", "abc", "-3", "100000", "12-15", " 12", "12n"}) {
        const auto r = runCli({"export", std::string("--page=") + page, "a.idx"});
        EXPECT_EQ(r.status, 2) << page;
        EXPECT_EQ(r.out, "") << page;
        EXPECT_NE(r.err.find("usage: kestralo export"), std::string::npos) << r.err;
    }
    // The item filter stays a search for a text.
    EXPECT_EQ(runCli({"export", "--item=12", "a.idx"}).out, "");
    EXPECT_EQ(runCli({"export", "--item=tlas", "a.idx"}).status, 0);
}

} // namespace
