// Quick paths held to the plain ones they stand in for, on random texts: the quick front of
// the UTF-8 conversion against the conversion itself.
#include "cp437.h"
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
