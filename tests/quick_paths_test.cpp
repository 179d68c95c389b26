// Quick paths held to the plain ones they stand in for, on random texts: find's quick test
// of a record against folding and searching its fields, and the quick front of the UTF-8
// conversion against the conversion itself.
#include "cp437.h"
#include "filters.h"
#include "findfilter.h"
#include "harness.h"
#include "utf8text.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;

namespace {

std::string randomText(std::mt19937& random, const std::string& alphabet, size_t longest) {
    std::string text;
    for (size_t n = random() % (longest + 1); n > 0; --n)
        text += alphabet[random() % alphabet.size()];
    return text;
}

// mayHold may let a field through that does not hold the text, never turn away one that
// does: for needles of one and two letters (the ones it tests), longer ones, ligatures
// standing for two letters, and texts reaching the last bytes of the record it reads.
TEST(FindQuickTest, NeverTurnsAwayAFieldThatHoldsTheText) {
    const std::string alphabet = test::cp437("aAeEsSzZ[{^ 1,-éÉäÄßæÆñ■");
    std::mt19937 random(21);
    int turned_away = 0;
    for (int round = 0; round < 50000; ++round) {
        // What stands behind a text's terminator is left over from earlier typing.
        Entry rec;
        for (char& c : rec.description) c = alphabet[random() % alphabet.size()];
        for (char& c : rec.references) c = alphabet[random() % alphabet.size()];
        const std::string item = randomText(random, alphabet, 35);
        const std::string refs = randomText(random, alphabet, 29);
        std::memcpy(rec.description, item.c_str(), item.size() + 1);
        std::memcpy(rec.references, refs.c_str(), refs.size() + 1);
        const std::string needle = randomText(random, alphabet, 4);

        const Folded folded = fold(needle.c_str(), 36);
        const QuickTest quick = makeQuickTest(folded.weights, folded.length);
        const unsigned hits = mayHold(rec, quick);
        const bool in_item = holds(fold(rec.description, sizeof rec.description), folded);
        const bool in_references = holds(fold(rec.references, sizeof rec.references), folded);
        ASSERT_TRUE(!in_item || (hits & hit_item)) << "'" << item << "' for '" << needle << "'";
        ASSERT_TRUE(!in_references || (hits & hit_references))
            << "'" << refs << "' for '" << needle << "'";
        turned_away += !(hits & hit_item) + !(hits & hit_references);
    }
    EXPECT_GT(turned_away, 10000) << "the quick test lets nearly everything through";
}

// What quickCp437Front takes it converts as appendCp437 does, and it stops only at the end,
// past `most` bytes, or at a byte it leaves to appendCp437: anything but printable ASCII
// (a backslash with escapes) and the two-byte letters code page 437 holds.
TEST(QuickCp437Front, ConvertsAsAppendCp437UpToWhereItStops) {
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             " ",
                                             "~",
                                             "\\",
                                             "\\t",
                                             "\\x41",
                                             "\t",
                                             "\n",
                                             "\x7f",
                                             "\x01",
                                             "é",
                                             "Ü",
                                             "ß",
                                             "ñ",
                                             "£",
                                             "α",
                                             "Ā",
                                             "ſ",
                                             "\xcc\x81",
                                             "\xcd\x85",
                                             "e\xcc\x81",
                                             "–",
                                             "€",
                                             "中",
                                             "😀",
                                             "\xc3",
                                             "\x80",
                                             "\xff",
                                             "\xc0\xaf",
                                             "plain words ",
                                             "0123456789abcdef"};
    std::mt19937 random(5);
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        for (int n = random() % 12; n > 0; --n) text += pieces[random() % pieces.size()];
        const bool escapes = random() % 2;
        const size_t most = random() % 48;
        std::vector<char> out(std::max(most, text.size()) + quick_room);
        size_t taken = 0;
        const size_t n = quickCp437Front(text, escapes, most, out.data(), taken);
        ASSERT_LE(taken, text.size());
        ASSERT_LE(n, most + quick_room) << text;

        std::vector<MissingChar> missing;
        std::string expected;
        appendCp437(std::string_view(text).substr(0, taken), 1, escapes, missing, expected);
        ASSERT_TRUE(missing.empty()) << text;
        ASSERT_EQ(std::string(out.data(), n), expected) << text << (escapes ? " (escapes)" : "");

        if (taken < text.size() && n <= most) {
            const auto lead = static_cast<unsigned char>(text[taken]);
            const bool plain = lead >= 0x20 && lead < 0x7F && !(escapes && lead == '\\');
            ASSERT_FALSE(plain) << text << " stops at " << taken;
            char32_t c;
            const size_t length = decodeUtf8(std::string_view(text).substr(taken), c);
            const bool letter =
                length == 2 && c >= 0x80 && (c < 0x300 || c > 0x36F) && unicodeToCp437(c) >= 0;
            ASSERT_FALSE(letter) << text << " stops at " << taken;
        }
        // The whole text, quickly or not at all.
        const long whole = quickCp437(text, escapes, out.data());
        if (whole >= 0) {
            missing.clear();
            ASSERT_EQ(std::string(out.data(), static_cast<size_t>(whole)),
                      toCp437(text, 1, escapes, missing))
                << text;
            ASSERT_TRUE(missing.empty());
        }
    }
}

} // namespace
