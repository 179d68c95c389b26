// Code page 437 and Unicode both ways: glyphs out, typed characters in.
#include "case_names.h"
#include "cp437.h"

#include <gtest/gtest.h>

using namespace kestralo;

namespace {

// gtest prints no char32_t; code points compare as numbers.
unsigned u(char32_t c) {
    return static_cast<unsigned>(c);
}

// Starts from an empty string because `appendUtf8` adds to what its argument already holds.
std::string utf8(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

TEST(Cp437ToUtf8, EveryByteDecodesBackToItsGlyph) {
    for (int b = 0; b < 256; ++b) {
        std::string bytes(1, static_cast<char>(b));
        std::string text = cp437ToUtf8(bytes);
        char32_t c = 0;
        // The length taken must equal the whole text, so each byte has to become exactly one
        // character, control bytes included.
        EXPECT_EQ(decodeUtf8(text, c), text.size()) << "byte " << b;
        EXPECT_EQ(u(c), u(cp437_to_unicode[b])) << "byte " << b;
    }
}

TEST(Cp437ToUtf8, AccentsControlBytesAndBlank) {
    EXPECT_EQ(cp437ToUtf8("Caf\x82 M\x81ller"), "Caf\xC3\xA9 M\xC3\xBCller");
    // The length is given because the zero byte would otherwise end the literal after one
    // character. Carriage return and line feed come out as the glyphs U+266A and U+25D9, not as
    // line breaks, and the zero byte as a space.
    EXPECT_EQ(cp437ToUtf8(std::string_view("\x01\x00\x0D\x0A", 4)),
              "\xE2\x98\xBA \xE2\x99\xAA\xE2\x97\x99");
    // The literals are split because a hex escape swallows every hex digit after it: "\xE1e" would
    // be read as one escape, E1E.
    EXPECT_EQ(cp437ToUtf8("Stra\xE1"
                          "e \xE0 \xFF"),
              "Stra\xC3\x9F"
              "e \xCE\xB1 \xC2\xA0");
    EXPECT_EQ(cp437ToUtf8(""), "");
}

// What a listing lays out in UTF-8 goes back to the bytes it came from.
TEST(Utf8ToCp437, EveryByteComesBack) {
    std::string bytes;
    // Starts at 1 because byte 0 decodes to a space, the same text as byte 0x20, so it could not
    // come back.
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(bytes)), bytes);
    // A character without a byte in the code page, here the euro sign, becomes a question mark
    // instead of being dropped.
    EXPECT_EQ(utf8ToCp437("Caf\xC3\xA9 \xE2\x82\xAC \xCE\xB1"), "Caf\x82 ? \xE0");
    EXPECT_EQ(utf8ToCp437(""), "");
}

TEST(AppendUtf8, LengthBoundariesRoundTrip) {
    // The last code point of each encoded length, with the first of the next; `lengths` runs
    // parallel by index.
    const char32_t points[] = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
    const std::size_t lengths[] = {1, 2, 2, 3, 3, 4, 4};
    for (std::size_t i = 0; i < std::size(points); ++i) {
        std::string text = utf8(points[i]);
        char32_t c = 0;
        EXPECT_EQ(text.size(), lengths[i]) << std::hex << u(points[i]);
        EXPECT_EQ(decodeUtf8(text, c), lengths[i]);
        EXPECT_EQ(u(c), u(points[i]));
    }
    // A surrogate and a value past U+10FFFF have no UTF-8 form, so both are written as U+FFFD.
    EXPECT_EQ(utf8(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8(0x110000), "\xEF\xBF\xBD");
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    // Bytes consumed; 0 only for empty input, where `c` is not compared.
    std::size_t taken;
    char32_t c;
};

class DecodeUtf8 : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8, TakesAndGives) {
    const DecodeCase& d = GetParam();
    // No case expects this value, so a decoder that consumes bytes but leaves `c` unset fails.
    char32_t c = 0x1234;
    EXPECT_EQ(decodeUtf8(d.bytes, c), d.taken);
    if (d.taken) {
        EXPECT_EQ(u(c), u(d.c));
    }
}

// Malformed input gives U+FFFD and takes one byte, even when more bytes looked right: E2 82 before
// "A" takes 1, so the "A" is still read afterwards. Overlong forms count as malformed too: C0 AF
// would carry 0x2F, which fits in one byte. F4 90 80 80 would be 0x110000, one past the last code
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeUtf8,
    ::testing::Values(DecodeCase{"Empty", "", 0, 0}, DecodeCase{"Ascii", "ab", 1, U'a'},
                      DecodeCase{"TwoBytesThenMore", "\xC3\xA9x", 2, 0xE9},
                      DecodeCase{"ThreeBytes", "\xE2\x82\xAC", 3, 0x20AC},
                      DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
                      DecodeCase{"StrayContinuation",
                                 "\x80"
                                 "a",
                                 1, 0xFFFD},
                      DecodeCase{"TruncatedAtEnd", "\xC3", 1, 0xFFFD},
                      DecodeCase{"TruncatedBeforeAscii",
                                 "\xE2\x82"
                                 "A",
                                 1, 0xFFFD},
                      DecodeCase{"OverlongTwo", "\xC0\xAF", 1, 0xFFFD},
                      DecodeCase{"OverlongThree", "\xE0\x80\xAF", 1, 0xFFFD},
                      DecodeCase{"OverlongFour", "\xF0\x8F\xBF\xBF", 1, 0xFFFD},
                      DecodeCase{"Surrogate", "\xED\xA0\x80", 1, 0xFFFD},
                      DecodeCase{"PastLastCodePoint", "\xF4\x90\x80\x80", 1, 0xFFFD},
                      DecodeCase{"InvalidLead", "\xFE", 1, 0xFFFD}),
    test::caseName<DecodeCase>);

TEST(UnicodeToCp437, EveryHighGlyphIsTypedAsItsByte) {
    // Stops at 0xFE because the glyph of 0xFF is the no-break space, which is typed as a plain
    // space, 0x20.
    for (int b = 0x80; b <= 0xFE; ++b) EXPECT_EQ(unicodeToCp437(cp437_to_unicode[b]), b);
}

struct TypedCase {
    const char* name;
    char32_t c;
    // The byte typed, or -1 where the character is refused.
    int byte;
};

class UnicodeToCp437 : public ::testing::TestWithParam<TypedCase> {};

TEST_P(UnicodeToCp437, TypesFoldsOrRefuses) {
    EXPECT_EQ(unicodeToCp437(GetParam().c), GetParam().byte);
}

// Dashes and curly quotes fold to their ASCII signs. U+263A is refused although `cp437ToUtf8`
// produces it for byte 0x01: a glyph shown for a control byte cannot be typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnicodeToCp437,
    ::testing::Values(TypedCase{"Space", U' ', ' '}, TypedCase{"Tilde", U'~', '~'},
                      TypedCase{"EAcute", 0xE9, 0x82}, TypedCase{"SharpS", 0xDF, 0xE1},
                      TypedCase{"Pound", 0xA3, 0x9C}, TypedCase{"Degree", 0xB0, 0xF8},
                      TypedCase{"EnDash", 0x2013, '-'}, TypedCase{"EmDash", 0x2014, '-'},
                      TypedCase{"MinusSign", 0x2212, '-'}, TypedCase{"LeftSingle", 0x2018, '\''},
                      TypedCase{"RightSingle", 0x2019, '\''}, TypedCase{"LeftDouble", 0x201C, '"'},
                      TypedCase{"RightDouble", 0x201D, '"'}, TypedCase{"NoBreakSpace", 0xA0, ' '},
                      TypedCase{"Euro", 0x20AC, -1}, TypedCase{"RCaron", 0x159, -1},
                      TypedCase{"ODoubleAcute", 0x151, -1}, TypedCase{"Cjk", 0x6F22, -1},
                      TypedCase{"Emoji", 0x1F600, -1}, TypedCase{"Tab", U'\t', -1},
                      TypedCase{"Delete", 0x7F, -1}, TypedCase{"HouseGlyphOf7F", 0x2302, -1},
                      TypedCase{"SmileGlyphOf01", 0x263A, -1}, TypedCase{"Nul", 0, -1},
                      TypedCase{"Replacement", 0xFFFD, -1}),
    test::caseName<TypedCase>);

TEST(ComposeWithMark, LettersCodePage437Holds) {
    struct {
        // A `composed` of 0 means no result: the code page lacks the letter (E with grave), the
        // base already has its accent (0xE9), or the second character is no combining mark.
        char32_t base, mark, composed;
    } const cases[] = {
        {U'e', 0x0301, 0xE9}, {U'E', 0x0301, 0xC9}, {U'A', 0x030A, 0xC5}, {U'n', 0x0303, 0xF1},
        {U'c', 0x0327, 0xE7}, {U'y', 0x0308, 0xFF}, {U'i', 0x0308, 0xEF}, {U'u', 0x0302, 0xFB},
        {U'E', 0x0300, 0},    {U'r', 0x030C, 0},    {U'o', 0x030B, 0},    {U'x', 0x0301, 0},
        {0xE9, 0x0301, 0},    {U'e', U'e', 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u(composeWithMark(c.base, c.mark)), u(c.composed))
            << std::hex << u(c.base) << "+" << u(c.mark);
        if (c.composed) {
            // Whatever composes must also be typeable as a high byte; a refusal, -1, would fail
            // here.
            EXPECT_GE(unicodeToCp437(c.composed), 0x80);
        }
    }
}

} // namespace
