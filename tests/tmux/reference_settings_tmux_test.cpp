// The Settings rows for the references in the real terminal: the formatted browse and a
// Disk listing follow the range style, and the listing the place of a see also.
#include "file_bytes.h"
#include "tmux_harness.h"

#include <gtest/gtest.h>
#include <string>

using kestralo::test::readFile;
using kestralo::test::Tmux;
using kestralo::test::writeDiskListing;

namespace {

TEST(TerminalReferenceSettings, BrowseAndDiskListingFollowTheSettings) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"e"});
    ASSERT_TRUE(t.waitFor("Data entry mode"));
    t.type("Maps");
    t.keys({"Enter"});
    t.type("321-328, 40, 3, 40");
    t.keys({"Enter"}); // out of order and repeated: the second Enter stores it
    ASSERT_TRUE(t.waitFor("out of ascending order"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    1"));
    t.type("Regiomontanus");
    t.keys({"Enter"});
    t.type("see Müller, Johannes");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    2"));
    t.type("Maps^portolan");
    t.keys({"Enter"});
    t.type("12");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    3"));
    t.type("Maps");
    t.keys({"Enter"});
    t.type("see also charts");
    t.keys({"Enter"});
    ASSERT_TRUE(t.waitFor("Total Entries:    3")); // merged into Maps
    t.keys({"Escape", "d", "IC"});
    ASSERT_TRUE(t.waitFor("Display Formatted"));
    ASSERT_TRUE(t.waitFor("3, 40, 321–28, see also charts")) << t.capture();
    EXPECT_NE(t.line(6).find("Regiomontanus. See Müller, Johannes"), std::string::npos)
        << t.capture();

    // Whole ranges from the Settings box.
    t.keys({"Escape", "u", "s"});
    ASSERT_TRUE(t.waitFor("SETTINGS"));
    t.keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(t.waitFor("whole (321-328)"));
    // The see also as the last sub-entry: the browse keeps one line an entry, with it
    // after the pages; the listing puts it under portolan.
    t.keys({"Down", "Down", "Enter"});
    ASSERT_TRUE(t.waitFor("last sub-entry"));
    t.keys({"Escape", "Escape", "d"});
    ASSERT_TRUE(t.waitFor("3, 40, 321–328, see also charts")) << t.capture();

    t.keys({"Escape", "p"});
    ASSERT_TRUE(t.waitFor("PRINT MENU"));
    ASSERT_TRUE(writeDiskListing(t, "list.txt"));
    const std::string listing = readFile(t.directory / "LIST.TXT");
    EXPECT_NE(listing.find("Maps"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" . .3, 40, 321–328\r\n"), std::string::npos) << listing;
    const std::size_t portolan = listing.find("portolan");
    const std::size_t see_also = listing.find("          See also charts\r\n");
    EXPECT_NE(see_also, std::string::npos) << listing;
    EXPECT_LT(portolan, see_also) << listing;
    EXPECT_NE(listing.find("Regiomontanus. See Müller, Johannes\r\n"), std::string::npos)
        << listing;
}

} // namespace
