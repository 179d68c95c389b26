// Reading a pages text: every form of reference, what is refused and why, where each
// stands; which pages a reference covers; joining the texts of twins; and the reading
// beside the command line's reader of references, which it is to replace.
#include "page_numbers.h"
#include "page_references.h"
#include "reference_description.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestralo;
using kestralo::test::describe;

namespace {

// The en dash in UTF-8. It takes three bytes, which counts wherever a test expects an offset or a
// length.
const std::string en = "\xE2\x80\x93";

struct ReadingCase {
    std::string text;
    // Pages come first, then cross-references, then refusals, whatever their order in the text:
    // "see, 5" gives the page 5 ahead of the refused "see".
    std::string references; // as describe writes them
};

// A failure is reported at the line in this helper, so the text is added to the message to tell
// which row it was.
void expectReadings(const std::vector<ReadingCase>& cases) {
    for (const ReadingCase& c : cases)
        EXPECT_EQ(describe(readPagesText(c.text)), c.references) << c.text;
}

// Blank text gives neither a reference nor a refusal, unlike an empty place beside a comma. Nine
// digits are still a page here, though --page stops at 99999; the tenth digit is refused below.
TEST(PagesTextReading, Pages) {
    expectReadings({
        {"12", "12"},
        {"0", "0"},
        {"007", "7"},
        {"123456789", "123456789"},
        {"xiv", "xiv"},
        {"XIV", "XIV"},
        {"mcmxcix", "mcmxcix"},
        {"45n", "45n"},
        {"45n3", "45n3"},
        {"xiin2", "xiin2"},
        {"12f.", "12f."},
        {"12 f.", "12f."},
        {"12ff.", "12ff."},
        {"12 ff.", "12ff."},
        {"xiif.", "xiif."},
        {"", ""},
        {"   ", ""},
    });
}

// A shortened end replaces as many last digits of the start as it has itself: 1496 with 500 keeps
// the 1 and gives 1500, and 1503 with 05 keeps the 15 and gives 1505.
TEST(PagesTextReading, Ranges) {
    expectReadings({
        {"12-15", "12-15"},
        {"12" + en + "15", "12-15"},
        {"12 " + en + " 15", "12-15"},
        {"8 - 10", "8-10"},
        {"12-12", "12-12"},
        {"98-102", "98-102"},
        {"xi" + en + "xiv", "xi-xiv"},
        {"XI-XIV", "XI-XIV"},
        // Shortened ends, each read the one way it can be.
        {"102" + en + "4", "102-104"},
        {"141" + en + "4", "141-144"},
        {"141" + en + "44", "141-144"},
        {"126" + en + "30", "126-130"},
        {"1496" + en + "500", "1496-1500"},
        {"101-8", "101-108"},
        {"808-33", "808-833"},
        {"1103-4", "1103-1104"},
        {"321-28", "321-328"},
        {"1087-89", "1087-1089"},
        {"11564-615", "11564-11615"},
        {"12991-3001", "12991-13001"},
        {"1503-05", "1503-1505"},
        {"100-4", "100-104"},
        {"102-104", "102-104"},
    });
}

// One asterisk on each side gives /i and two give /b. The marks enclose a whole reference, range
// or suffix included, and spaces just inside them are dropped.
TEST(PagesTextReading, Styles) {
    expectReadings({
        {"*45*", "45/i"},
        {"**45**", "45/b"},
        {"**12" + en + "15**", "12-15/b"},
        {"*102-4*", "102-104/i"},
        {"**xiv**", "xiv/b"},
        {"*45n3*", "45n3/i"},
        {"**12ff.**", "12ff./b"},
        {"* 45 *", "45/i"},
        {"3, **4**, *5*", "3 4/b 5/i"},
    });
}

// A semicolon parts targets, but a comma belongs to the target unless another "see" follows it.
// That keeps "Müller, Johannes" whole, and it also makes the 5 in "see X, 5" part of the target
// rather than a page.
TEST(PagesTextReading, CrossReferences) {
    expectReadings({
        {"see Müller, Johannes", "see[Müller, Johannes]"},
        {"see also atlases; charts", "also[atlases|charts]"},
        {"5, see also atlases;charts", "5 also[atlases|charts]"},
        {"See Also Fruit^apples", "also[Fruit^apples]"},
        {"SEE x", "see[x]"},
        {"see   also   x", "also[x]"},
        {"see alsox", "see[alsox]"},
        {"see X, 5", "see[X, 5]"},
        // Another "see" after a comma or a semicolon starts another cross-reference.
        {"see Cats,see also  Dogs", "see[Cats] also[Dogs]"},
        {"see Müller, Johannes; see also Regiomontanus",
         "see[Müller, Johannes] also[Regiomontanus]"},
        {"5, 7; see also charts", "5 7 also[charts]"},
        {"see a;;b", "see[a|b] !target''"},
        {"see a; ", "see[a] !target''"},
        {"see", "!target'see'"},
        {"see also", "!target'see also'"},
        {"5, See also ", "5 !target'See also'"},
        {"seeing 5", "!page'seeing 5'"},
        {"see, 5", "5 !page'see'"},
    });
}

// A refusal takes only its own item, so "5,,6" still yields 5 and 6. The quoted text is the item
// as written, asterisks included. A shortened end is completed before the order is checked: 102-1
// becomes 102 to 101 and is refused. Upper and lower case roman count as different numberings,
// hence the refusal of xi-XII.
TEST(PagesTextReading, Refusals) {
    expectReadings({
        {"10-8", "!before'10-8'"},
        {"15" + en + "12", "!before'15" + en + "12'"},
        {"102-1", "!before'102-1'"},
        {"45-6", "!before'45-6'"}, // under 100 an end is never shortened
        {"xiv-xi", "!before'xiv-xi'"},
        {"xii-5", "!mixed'xii-5'"},
        {"5-xii", "!mixed'5-xii'"},
        {"xi-XII", "!mixed'xi-XII'"},
        {"**10-8**", "!before'**10-8**'"},
        {"5,,6", "5 6 !empty''"},
        {",5", "5 !empty''"},
        {"5, ", "5 !empty''"},
        {"x7", "!page'x7'"},
        {"3 4", "!page'3 4'"},
        {"3-", "!page'3-'"},
        {"-3", "!page'-3'"},
        {"3-4x", "!page'3-4x'"},
        {"1-2-3", "!page'1-2-3'"},
        {"1234567890", "!page'1234567890'"},
        {"iiii", "!page'iiii'"},
        {"xIv", "!page'xIv'"},
        {"12n3a", "!page'12n3a'"},
        {"12 n3", "!page'12 n3'"},
        {"12f", "!page'12f'"},
        {"12fff.", "!page'12fff.'"},
        {"12-15f.", "!page'12-15f.'"},
        {"12-15n", "!page'12-15n'"},
        {"*45", "!page'*45'"},
        {"**45*", "!page'**45*'"},
        {"***45***", "!page'***45***'"},
        {"**", "!page'**'"},
        {"5; 7", "!page'5; 7'"},
        {"12" + en + en + "15", "!page'12" + en + en + "15'"},
    });
}

// Where each reference, target and refusal stands, in bytes: what check points at.
TEST(PagesTextReading, Positions) {
    const std::string text = "  7 ,  8" + en + "10, x7, see also a; b";
    const ReferenceList list = readPagesText(text);
    // The size checks are ASSERTs because the lines after them index into the lists.
    ASSERT_EQ(list.pages.size(), 2u);
    EXPECT_EQ(list.pages[0].offset, 2u);
    EXPECT_EQ(list.pages[0].length, 1u);
    EXPECT_EQ(list.pages[1].offset, 7u);
    // One byte for the 8, three for the dash and two for the 10. The spaces and the comma around
    // an item are not counted.
    EXPECT_EQ(list.pages[1].length, 6u);
    ASSERT_EQ(list.refusals.size(), 1u);
    EXPECT_EQ(list.refusals[0].offset, 15u);
    EXPECT_EQ(list.refusals[0].length, 2u);
    ASSERT_EQ(list.cross_references.size(), 1u);
    const CrossReference& cross = list.cross_references[0];
    EXPECT_EQ(cross.offset, 19u);
    // The cross-reference runs from its "see" at byte 19 through the last target, the b at byte
    // 31, so its length is 13.
    EXPECT_EQ(cross.length, 13u);
    ASSERT_EQ(cross.targets.size(), 2u);
    EXPECT_EQ(cross.targets[0].offset, 28u);
    EXPECT_EQ(cross.targets[1].offset, 31u);

    const ReferenceList empty = readPagesText("5,,6");
    ASSERT_EQ(empty.refusals.size(), 1u);
    // An empty item has no text to point at, so it stands where its text would have begun: at the
    // second comma, with length 0.
    EXPECT_EQ(empty.refusals[0].offset, 2u);
    EXPECT_EQ(empty.refusals[0].length, 0u);
    const ReferenceList target = readPagesText("see a;; b");
    ASSERT_EQ(target.refusals.size(), 1u);
    // The same rule for an empty target: byte 6 is the second semicolon.
    EXPECT_EQ(target.refusals[0].offset, 6u);
    const ReferenceList styled = readPagesText("y, **12**");
    ASSERT_EQ(styled.pages.size(), 1u);
    EXPECT_EQ(styled.pages[0].offset, 3u);
    // The asterisks belong to the reference's place in the text: two, the 12, and two more make 6
    // bytes.
    EXPECT_EQ(styled.pages[0].length, 6u);
}

// A page is covered only in its own numbering, letter case included, so xi to xiv holds xii but
// neither 12 nor XII. The suffix f. reaches one page further and ff. two, so 12ff. ends at 14.
// Numbers inside a see target cover nothing, and a refused item does not hide the pages beside it.
TEST(PagesTextReading, Covering) {
    const struct {
        std::string text, page;
        bool covered;
    } cases[] = {
        {"12-15", "13", true},
        {"12-15", "12", true},
        {"12-15", "15", true},
        {"12-15", "16", false},
        {"12-15", "11", false},
        {"12" + en + "15", "14", true},
        {"102" + en + "4", "104", true},
        {"102" + en + "4", "105", false},
        {"126" + en + "30", "130", true},
        {"1496" + en + "500", "1499", true},
        {"xi" + en + "xiv", "xii", true},
        {"xi" + en + "xiv", "xv", false},
        {"xi" + en + "xiv", "12", false},
        {"xi" + en + "xiv", "XII", false},
        {"XII", "XII", true},
        {"12", "xii", false},
        {"12f.", "12", true},
        {"12f.", "13", true},
        {"12f.", "14", false},
        {"12ff.", "14", true},
        {"12ff.", "15", false},
        {"xff.", "xii", true},
        {"45n3", "45", true},
        {"45n", "46", false},
        {"**12-15**, *20*", "20", true},
        {"see 13", "13", false},
        {"x7, 13", "13", true},
        {"5, 9", "7", false},
    };
    for (const auto& c : cases) {
        const std::optional<Page> page = readPage(c.page);
        // Stops before the dereference below if the row's own page cannot be read.
        ASSERT_TRUE(page) << c.page;
        EXPECT_EQ(coversPage(readPagesText(c.text), *page), c.covered) << c.text << " " << c.page;
    }
}

// The second text's pages go in ahead of the first text's cross-references, and the join there
// becomes a comma even where a semicolon stood. Refused parts are carried over as written, and an
// empty side adds no separator.
TEST(PagesTextJoining, PageReferencesAheadOfCrossReferences) {
    const struct {
        // The literals with a dash are split before the 4 because a hex escape takes in every hex
        // digit that follows it, so the 4 would otherwise become part of the last byte.
        const char* first;
        const char* second;
        const char* joined;
    } cases[] = {
        {"5, see also charts", "14", "5, 14, see also charts"},
        {"5; see also charts", "14, see atlases", "5, 14, see also charts, see atlases"},
        {"see Müller, Johannes",
         "12"
         "\xE2\x80\x93"
         "4",
         "12\xE2\x80\x93"
         "4, see Müller, Johannes"},
        {"5", "", "5"},
        {"", "see x", "see x"},
        {"x7, 5", "**6**", "x7, 5, **6**"},
        {"5,, see", "6", "5,, 6, see"},
    };
    for (const auto& c : cases) EXPECT_EQ(joinPagesTexts(c.first, c.second), c.joined) << c.first;

    // The same merge on lists already read: pages are appended to pages and cross-references to
    // cross-references, each keeping the first list's ahead of the second's.
    ReferenceList into = readPagesText("5, see also charts");
    appendReferences(into, readPagesText("14, see atlases"));
    EXPECT_EQ(describe(into), "5 14 also[charts] see[atlases]");
}

} // namespace
