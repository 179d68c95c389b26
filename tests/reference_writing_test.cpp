// Writing references: their order, absorption and joining, both range styles, the forms
// of cross-references and where "see also" goes, styles in the formats of the exports,
// and the round trip through the pages text.
#include "page_references.h"
#include "reference_description.h"
#include "reference_writing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

using namespace kestralo;
using kestralo::test::describe;

namespace {

// The en dash as its three UTF-8 bytes, joined into inputs and expected texts by concatenation.
// Reading accepts it as well as the hyphen, so tests put it on either side.
const std::string en = "\xE2\x80\x93";

// The markup of the pages text with a hyphen, so that the tables show styles in ASCII.
constexpr ReferenceFormat marked = [] {
    // A copy of the pages text format in which only the dash changes, so bold, italics and targets
    // keep the markup that readPagesText takes in.
    ReferenceFormat format = pages_text_format;
    format.dash = "-";
    return format;
}();

// Reads the text and writes it again, handing back only the page and cross-reference text. The
// lead and the separate see also line are dropped here, so tests of those two call writeReferences
// themselves.
std::string written(const std::string& text, const WritingSettings& settings = {},
                    const ReferenceFormat& format = marked) {
    return writeReferences(readPagesText(text), settings, format).text;
}

// Each row goes through the reader and the writer together. A page next to a range joins it even
// with join_runs off: in "12, 13, 14-16" the 13 and then the 12 extend the range to 12-16, while
// "12, 13, 14" has no range and stays as it is. The numberings are kept apart, so "xiv, 1" has
// nothing to join, and xv goes before XIV although its value is higher.
TEST(ReferenceWriting, OrderAbsorptionAndJoining) {
    // Where styles differ, being covered and being joined part ways. In "**12-15**, 13, 14-18" the
    // plain 13 vanishes into the bold range, but 14-18 reaches past 15 and cannot merge with
    // another style, so both ranges remain. An f. or ff. gives way to a range over the same pages,
    // as "12f., 12-13" becomes 12-13, yet 12ff., which ends at 14, does not take in the adjoining
    // 15.
    const struct {
        const char* text;
        const char* written;
        bool join_runs;
    } cases[] = {
        // Roman first, lower case before capitals, then arabic, each ascending.
        {"80, xiv", "xiv, 80", false},
        {"80, XIV, xiv, 5, ii", "ii, xiv, XIV, 5, 80", false},
        {"15, 12, 15", "12, 15", false},
        // Absorbed into a range; ranges joined where they overlap or adjoin.
        {"12-15, 13", "12-15", false},
        {"13, 12-15, 12, 15", "12-15", false},
        {"12-15, 14-18", "12-18", false},
        {"12-15, 16-18", "12-18", false},
        {"12-15, 16", "12-16", false},
        {"11, 12-15", "11-15", false},
        {"12-20, 14-16", "12-20", false},
        {"12, 13, 14-16", "12-16", false},
        {"12-12", "12", false},
        {"xi-xiv, xii, xv", "xi-xv", false},
        {"xiv, 1", "xiv, 1", false},
        {"XIV, xv", "xv, XIV", false},
        {"xiv, XV", "xiv, XV", false},
        // Consecutive pages joined only when asked.
        {"12, 13", "12, 13", false},
        {"12, 13, 14", "12, 13, 14", false},
        {"12, 13", "12-13", true},
        {"14, 12, 13, 20", "12-14, 20", true},
        {"12, 14", "12, 14", true},
        {"x, xi, 1, 2", "x-xi, 1-2", true},
        // A plain reference goes into any that covers it; a bold or italic one only into
        // one of its own style.
        {"12-15, **13**", "12-15, **13**", false},
        {"**12-15**, 13", "**12-15**", false},
        {"**12-15**, *13*", "**12-15**, *13*", false},
        {"12, **12**", "**12**", false},
        {"*12*, *12*", "*12*", false},
        {"**12-15**, 14-18", "**12-15**, 14-18", false},
        {"**12-15**, 13, 14-18", "**12-15**, 14-18", false},
        {"**12**, **13**, 14", "**12**, **13**, 14", false},
        {"**12**, **13**, 14", "**12-13**, 14", true},
        // f. and ff. cover their pages but are never joined.
        {"12f., 13", "12f.", false},
        {"12f., 12-15", "12-15", false},
        {"12f., 12-13", "12-13", false},
        {"12ff., 12f.", "12ff.", false},
        {"12f., 12f.", "12f.", false},
        {"12ff., 15", "12ff., 15", false},
        {"12ff., 15", "12ff., 15", true},
        // A note stays beside its page, after it.
        {"45n3, 45, 44-46, 45n3, 45n", "44-46, 45n, 45n3", false},
        {"46, 45n2, 45n10", "45n2, 45n10, 46", false},
        {"45n3, *45n3*", "*45n3*", false},
        // What is no reference is kept as typed, after the pages; empty parts go.
        {"x7, 5", "5, x7", false},
        {"5,,6", "5, 6", false},
        {"", "", false},
    };
    // Only join_runs varies between rows; the other settings keep their defaults. The input is
    // added to a failure because many rows expect the same output.
    for (const auto& c : cases) {
        WritingSettings settings;
        settings.join_runs = c.join_runs;
        EXPECT_EQ(written(c.text, settings), c.written) << c.text;
    }
}

// Checks the shortening on references built by hand, then the same styles through the reader,
// which has to complete a shortened last page before it can be written whole.
TEST(ReferenceWriting, RangeStyles) {
    // A first page below 100 or divisible by 100 keeps its last page whole: 96-117, 1100-1113.
    // After a first page ending in 01 to 09 just the changed digits are written, so 101 to 108
    // gives 101-8 and 808 to 833 gives 808-33. Otherwise at least two digits stay, and more where
    // more change: 321-28, but 1496-500 and 12991-3001. A last page with more digits than the
    // first is written in full, as in 995-1005.
    const struct {
        int first, last;
        const char* shortened;
    } cases[] = {
        {3, 10, "3-10"},
        {71, 72, "71-72"},
        {96, 117, "96-117"},
        {100, 104, "100-104"},
        {1100, 1113, "1100-1113"},
        {101, 108, "101-8"},
        {808, 833, "808-33"},
        {1103, 1104, "1103-4"},
        {321, 328, "321-28"},
        {498, 532, "498-532"},
        {1087, 1089, "1087-89"},
        {1496, 1500, "1496-500"},
        {11564, 11615, "11564-615"},
        {12991, 13001, "12991-3001"},
        {109, 110, "109-10"},
        {110, 111, "110-11"},
        {199, 200, "199-200"},
        {995, 1005, "995-1005"},
    };
    for (const auto& c : cases) {
        // Built without the reader, so that a fault in completing shortened numbers cannot hide
        // one in writing them. The form has to be set along with the last page, since a range is
        // what is being tested.
        PageReference ref;
        ref.first = c.first;
        ref.last = c.last;
        ref.form = ReferenceForm::range;
        std::string shortened, whole;
        // The function appends to the string it is given, hence one empty string for each style.
        appendPageReference(shortened, ref, RangeStyle::shortened, hyphen_format);
        appendPageReference(whole, ref, RangeStyle::whole, hyphen_format);
        EXPECT_EQ(shortened, c.shortened);
        // The whole form follows from the two numbers, so the table lists only the shortened one.
        EXPECT_EQ(whole, std::to_string(c.first) + "-" + std::to_string(c.last));
    }
    // Roman ranges are written whole; the dash is the format's.
    WritingSettings whole;
    whole.range_style = RangeStyle::whole;
    // The typed 1496-500 means 1496 to 1500. The default style shortens it again and would look
    // right even if the 500 had been taken literally; the whole style in the next check shows the
    // completed 1500.
    EXPECT_EQ(written("xi-xiv, 1496-500", {}, plain_format), "xi" + en + "xiv, 1496" + en + "500");
    EXPECT_EQ(written("xi-xiv, 1496-500", whole, plain_format),
              "xi" + en + "xiv, 1496" + en + "1500");
    // The reverse of the dash change above: an en dash is read, and the hyphen of the marked
    // format is written.
    EXPECT_EQ(written("1496" + en + "500", whole), "1496-1500");
}

// Cross-references of one kind are gathered, sorted and rid of duplicates, with see before see
// also: "see b, see also c, see a; b" becomes "See a; b; see also c". A semicolon parts targets,
// while a comma belongs to the target unless another see follows it, which is why "atlases, 5"
// stays one target.
TEST(ReferenceWriting, CrossReferences) {
    const struct {
        const char* text;
        SeeAlsoPlacement placement;
        // What goes between the heading and the text: a full stop when the text opens with a
        // cross-reference, which then takes a capital, a comma when pages or unrecognised text
        // come first, and nothing when the text is empty because its see also moved to the line of
        // its own.
        const char* lead;
        const char* written;
        const char* see_also_line;
    } cases[] = {
        {"see also charts; atlases, 5", SeeAlsoPlacement::after_pages, ". ",
         "See also atlases, 5; charts", ""},
        {"5, see also charts; atlases", SeeAlsoPlacement::after_pages, ", ",
         "5, see also atlases; charts", ""},
        {"5, see charts", SeeAlsoPlacement::after_pages, ", ", "5, see charts", ""},
        {"see Müller, Johannes", SeeAlsoPlacement::after_pages, ". ", "See Müller, Johannes", ""},
        {"see also b, see a", SeeAlsoPlacement::after_pages, ". ", "See a; see also b", ""},
        {"see also x", SeeAlsoPlacement::after_pages, ". ", "See also x", ""},
        {"see b, see also c, see a; b", SeeAlsoPlacement::after_pages, ". ", "See a; b; see also c",
         ""},
        {"see Fruit^apples", SeeAlsoPlacement::after_pages, ". ", "See Fruit: apples", ""},
        {"x7, see a", SeeAlsoPlacement::after_pages, ", ", "x7, see a", ""},
        // The see also as the entry's last sub-entry line.
        {"5, see also charts", SeeAlsoPlacement::last_sub_entry, ", ", "5", "See also charts"},
        {"see also x", SeeAlsoPlacement::last_sub_entry, "", "", "See also x"},
        {"see a, see also b", SeeAlsoPlacement::last_sub_entry, ". ", "See a", "See also b"},
        {"5, see a", SeeAlsoPlacement::last_sub_entry, ", ", "5, see a", ""},
    };
    for (const auto& c : cases) {
        WritingSettings settings;
        settings.see_also = c.placement;
        const WrittenReferences out =
            writeReferences(readPagesText(c.text), settings, hyphen_format);
        // All three parts are compared in every row, so a see also that is written twice, or lost
        // when it moves to its own line, shows up.
        EXPECT_EQ(out.lead, c.lead) << c.text;
        EXPECT_EQ(out.text, c.written) << c.text;
        EXPECT_EQ(out.see_also_line, c.see_also_line) << c.text;
    }
}

// The same list is written with and without an order. Without one the targets sort by their bytes,
// which puts the capital B of Banana before apple; with the folded order case no longer counts.
// The second apple is dropped both times, being typed exactly like the first.
TEST(ReferenceWriting, TargetsInTheGivenOrder) {
    // Under this order Apple and apple are equivalent, neither coming before the other. That makes
    // it possible to test that duplicates are found by their spelling and not by the order.
    const TargetOrder folded = [](std::string_view a, std::string_view b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) {
                                                // The casts are needed because std::tolower is
                                                // undefined for negative values other than EOF, and
                                                // the bytes of UTF-8 letters are negative where char
                                                // is signed.
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    };
    const ReferenceList list = readPagesText("see also apple; Banana; cherry; apple");
    EXPECT_EQ(writeReferences(list, {}, plain_format).text, "See also Banana; apple; cherry");
    EXPECT_EQ(writeReferences(list, {}, plain_format, folded).text,
              "See also apple; Banana; cherry");
    // Targets alike in the order but typed differently are both kept.
    EXPECT_EQ(writeReferences(readPagesText("see Apple; apple"), {}, plain_format, folded).text,
              "See Apple; apple");
}

// Escape functions append to what is already written. Going by the source characters, this one
// leaves the ampersands of its own entities alone.
void escapeHtml(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

void escapeLatex(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '&' || c == '%' || c == '#') out += '\\';
        out += c;
    }
}

// Braces and the backslash have meaning in RTF, so the target R&D_{x}* comes out as R&D_\{x\}*.
void escapeRtf(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '{' || c == '}' || c == '\\') out += '\\';
        out += c;
    }
}

void escapeMarkdown(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '*' || c == '_') out += '\\';
        out += c;
    }
}

// One list is written in seven formats. The target holds characters that several of them treat as
// markup, which shows that the escape function is applied to targets while the format's own tags
// pass through untouched.
TEST(ReferenceWriting, StylesInEachFormat) {
    // No dash is named here, so the format's default is used; the expected text shows it is the en
    // dash.
    const ReferenceFormat html{.bold_open = "<b>",
                               .bold_close = "</b>",
                               .italic_open = "<i>",
                               .italic_close = "</i>",
                               .see_open = "<i>",
                               .see_close = "</i>",
                               .escape = escapeHtml};
    const ReferenceFormat latex{.dash = "--",
                                .bold_open = "\\textbf{",
                                .bold_close = "}",
                                .italic_open = "\\textit{",
                                .italic_close = "}",
                                .see_open = "\\emph{",
                                .see_close = "}",
                                .escape = escapeLatex};
    // The space after \endash ends the control word and is not printed, so "12\endash 15" shows no
    // gap. The closing brace ends the group and with it the style.
    const ReferenceFormat rtf{.dash = "\\endash ",
                              .bold_open = "{\\b ",
                              .bold_close = "}",
                              .italic_open = "{\\i ",
                              .italic_close = "}",
                              .see_open = "{\\i ",
                              .see_close = "}",
                              .escape = escapeRtf};
    const ReferenceFormat markdown{.bold_open = "**",
                                   .bold_close = "**",
                                   .italic_open = "*",
                                   .italic_close = "*",
                                   .see_open = "*",
                                   .see_close = "*",
                                   .escape = escapeMarkdown};
    WritingSettings whole;
    whole.range_style = RangeStyle::whole;
    const struct {
        const char* name;
        // A reference, so every format has to outlive the table; the local ones are declared above
        // it for that reason.
        const ReferenceFormat& format;
        WritingSettings settings;
        std::string written;
    } cases[] = {
        {"text", plain_format, {}, "7, 12–15, 102–4, see also Fruit: apples; R&D_{x}*"},
        {"cp437", hyphen_format, {}, "7, 12-15, 102-4, see also Fruit: apples; R&D_{x}*"},
        {"html",
         html,
         {},
         "<i>7</i>, <b>12–15</b>, 102–4, <i>see also</i> Fruit: apples; R&amp;D_{x}*"},
        {"latex", latex, whole,
         "\\textit{7}, \\textbf{12--15}, 102--104, \\emph{see also} Fruit: apples; R\\&D_{x}*"},
        {"rtf",
         rtf,
         {},
         "{\\i 7}, {\\b 12\\endash 15}, 102\\endash 4, {\\i see also} Fruit: apples; "
         "R&D_\\{x\\}*"},
        {"markdown", markdown, {}, "*7*, **12–15**, 102–4, *see also* Fruit: apples; R&D\\_{x}\\*"},
        {"pages text",
         pages_text_format,
         {},
         "*7*, **12–15**, 102–4, see also Fruit^apples; R&D_{x}*"},
    };
    // Pages and targets are out of order on purpose, so each format also depends on the sorting.
    // The ^ between heading and sub-entry survives only in the pages text, where it must be
    // readable again; the other formats write a colon.
    const ReferenceList list =
        readPagesText("**12" + en + "15**, *7*, 102" + en + "4, see also R&D_{x}*; Fruit^apples");
    for (const auto& c : cases)
        EXPECT_EQ(writeReferences(list, c.settings, c.format).text, c.written) << c.name;
    // A see-only entry in italics with its capital.
    EXPECT_EQ(writeReferences(readPagesText("see Müller, Johannes"), {}, html).text,
              "<i>See</i> Müller, Johannes");
}

// What the pages text markup writes reads back as the same references, in either dash
// and range style; and ordering what was read changes nothing.
void expectRoundTrip(const ReferenceList& list, const std::string& what) {
    // Eight combinations for each list, as the shortened ranges and both dashes must be readable
    // whatever else is set.
    for (const bool join_runs : {false, true})
        for (const RangeStyle style : {RangeStyle::shortened, RangeStyle::whole})
            for (const std::string_view dash : {en_dash, std::string_view("-")}) {
                // The placement of see also stays at its default, which keeps it in the text. On a
                // line of its own it would be missing from what is read back below.
                WritingSettings settings;
                settings.join_runs = join_runs;
                settings.range_style = style;
                ReferenceFormat format = pages_text_format;
                format.dash = dash;
                // The comparison is with the ordered list, not the one passed in, because writing
                // sorts, absorbs and joins: "80, xiv" reads back as xiv, 80.
                const ReferenceList ordered = orderReferences(list, join_runs);
                const std::string text = writeReferences(list, settings, format).text;
                const ReferenceList read = readPagesText(text);
                // A failed ASSERT leaves this function only; a caller that loops has to ask for
                // the failure itself.
                ASSERT_EQ(describe(read), describe(ordered, false)) << what << " as " << text;
                ASSERT_EQ(describe(orderReferences(read, join_runs)), describe(read)) << text;
            }
}

// Fixed texts cover the known difficult forms first; random lists then try combinations nobody
// wrote down.
TEST(ReferenceWriting, RoundTripThroughThePagesText) {
    for (const std::string text :
         {"12", "80, xiv, XII", "45n, 45n3, 12f., 12ff., xiif.", "101-8, 1496-500, 12991-3001",
          "3-10, 100-104, 1100-1113, 321-28, 1087-89, 11564-615",
          "**12-15**, *7*, 13, **xi-xiv**, *45n3*", "12, 13, 14, 16-18, 19", "see Müller, Johannes",
          "5, see also atlases; charts, see Fruit^apples", "0, 0-2, 123456789",
          "see a; b, see also b; a"})
        expectRoundTrip(readPagesText(text), text);

    // Lists of every form, made at random.
    const std::string targets[] = {"Müller, Johannes", "Fruit^apples", "charts", "atlases",
                                   "R&D *notes*"};
    // The fixed seed repeats the same lists on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    // Gives 0 to n - 1, so n must be at least 1.
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        ReferenceList list;
        for (int n = below(9); n > 0; --n) {
            PageReference ref;
            // Three pages in four get the value 2 directly, and the rest share 0 and 1. The casts
            // here and below depend on the numeric values of the enumerators, so a change to those
            // enums has to be followed here.
            ref.numbering = static_cast<Numbering>(below(4) == 0 ? below(2) : 2);
            const bool roman = ref.numbering != Numbering::arabic;
            // Each scale is equally likely, which mixes numbers of one to five digits and keeps
            // small pages frequent enough to overlap and adjoin.
            const int scale[] = {20, 200, 2000, 20000};
            // Roman numerals have no zero, so they start at 1; arabic pages may be 0.
            ref.first = roman ? 1 + below(60) : below(scale[below(4)]);
            ref.form = static_cast<ReferenceForm>(below(5));
            ref.last = ref.first;
            // The product is 0 at least a third of the time, giving ranges of one page such as
            // 12-12, which are written as a single page. The longest step is 2 × 149 = 298 pages.
            if (ref.form == ReferenceForm::range) ref.last = ref.first + below(3) * below(150);
            // The last page has to agree with the form, since it decides which other references
            // are covered: 12f. reaches 13 and 12ff. reaches 14.
            if (ref.form == ReferenceForm::page_and_next) ref.last = ref.first + 1;
            if (ref.form == ReferenceForm::page_and_following) ref.last = ref.first + 2;
            if (ref.form == ReferenceForm::note) ref.note_number = below(12);
            ref.emphasis = static_cast<Emphasis>(below(3) == 0 ? 1 + below(2) : 0);
            list.pages.push_back(ref);
        }
        for (int n = below(3); n > 0; --n) {
            CrossReference cross;
            cross.kind = static_cast<CrossKind>(below(2));
            // One to three targets, drawn with repeats, so that duplicates within and between
            // cross-references have to be removed too.
            for (int t = 1 + below(3); t > 0; --t)
                cross.targets.push_back({targets[below(std::size(targets))]});
            list.cross_references.push_back(cross);
        }
        expectRoundTrip(list, describe(list));
        // Stops at the first list that fails, so that one fault does not fill the output with
        // thousands of similar reports.
        if (::testing::Test::HasFatalFailure()) break;
    }
}

} // namespace
