// Quick paths held to the plain ones they stand in for, on random texts, and the reading of
// outside text against what it must give.
#include "collation.h"
#include "cp437.h"
#include "harness.h"
#include "indexlines.h"
#include "store.h"
#include "utf8text.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;

namespace {

// What readText gives on texts of pieces of every kind, with and without the escapes of
// the tsv form: its text is in NFC, every character an item cannot hold in it is named, and
// a text named with no problem is the input in NFC, escapes undone; the columns named lie
// within the text. Printable ASCII, which it takes as it is, is among the pieces.
TEST(ReadText, GivesNfcAndNamesEveryProblem) {
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             " ",
                                             "~",
                                             "\\",
                                             "\\t",
                                             "\\x41",
                                             "\\xc3\\xa9",
                                             "\t",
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
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = random() % 12; n > 0; --n) text += pieces[random() % pieces.size()];
        const bool escapes = random() % 2;
        std::vector<TextProblem> problems;
        std::string out;
        const int end = readText(text, 1, escapes, true, problems, out);
        ASSERT_EQ(normalizeNfc(out), out) << text;
        size_t refused = 0;
        for (size_t k = 0; k < out.size();) {
            char32_t c;
            k += decodeUtf8(std::string_view(out).substr(k), c);
            refused += !isAcceptableInItem(c);
        }
        size_t named = 0;
        for (const TextProblem& p : problems) {
            ASSERT_GE(p.column, 1) << text;
            ASSERT_LT(p.column, end) << text;
            named += p.kind == TextProblem::refused;
        }
        ASSERT_EQ(named, refused) << text;
        if (problems.empty() && !escapes) {
            ASSERT_EQ(out, normalizeNfc(text)) << text;
        }
        // Without the check, the same text and only the problems of its bytes.
        std::vector<TextProblem> unchecked;
        std::string same;
        readText(text, 1, escapes, false, unchecked, same);
        ASSERT_EQ(same, out) << text;
        ASSERT_EQ(unchecked.size(), problems.size() - named) << text;
    }
}

// sameItem tells two items the same exactly when the entry order does, its quick answers
// for texts that part on ASCII letters or hold ASCII alone included.
TEST(SameItem, AgreesWithTheEntryOrder) {
    const std::string alphabet[] = {"a", "A", "b", "B",  "i",  "I", " ", "-", "^", "@", "1",
                                    "é", "É", "ß", "ss", "SS", "ı", "İ", "σ", "Σ", "ς", "æ"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string a, b;
        for (int n = random() % 6; n > 0; --n) a += alphabet[random() % std::size(alphabet)];
        // Mostly a text close to the first: the same with a piece changed or its case.
        b = a;
        if (random() % 2 && !b.empty()) {
            b[random() % b.size()] ^= 0x20;
            b = normalizeNfc(b);
        } else {
            b += alphabet[random() % std::size(alphabet)];
        }
        ASSERT_EQ(sameItem(a, b), compareItems(a, b) == 0) << a << " | " << b;
    }
}

} // namespace
