// The quick ways of the item order held to the plain one: compare, which settles items of
// printable ASCII by the weights of the first letters where they part, against the order of
// their sort keys, made by ICU for every part; the number of an item's leading letters,
// which orders a merge's records, against the same keys; and a find over printable ASCII
// against ICU's search. Random items that share beginnings and part at every kind of
// character, under both sort rules and in languages with and without letters of their own.
#include "collation.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace kestralo;

namespace {

int sign(int order) {
    return (order > 0) - (order < 0);
}

// Pieces of items: letters of both cases, digits, the characters the sort rules treat
// apart, punctuation, sort form marks and carets, accented Latin, Greek and Cyrillic.
const std::vector<std::string>& pieces() {
    static const std::vector<std::string> made = {
        "a", "b", "c", "h",  "i",  "s",  "v", "w", "y", "z", "A",  "C",   "H", "I", "S",
        "V", "W", "Z", "aa", "ch", "ll", "0", "1", "2", "9", "10", "007", " ", " ", "  ",
        "-", ",", "(", ")",  ".",  "'",  "&", "/", ":", "@", "@@", "^",   "é", "É", "ü",
        "ß", "æ", "ø", "å",  "ä",  "ö",  "ł", "ı", "İ", "α", "Ω",  "ж",   "Д", "ё", "\t"};
    return made;
}

std::string draw(std::mt19937& random, int longest) {
    std::string text;
    for (int n = static_cast<int>(random() % static_cast<unsigned>(longest + 1)); n > 0; --n)
        text += pieces()[random() % pieces().size()];
    return text;
}

// Two items that agree in a beginning and then part: the second changed at one place, cut,
// or lengthened, or one of another beginning now and then.
std::pair<std::string, std::string> drawPair(std::mt19937& random) {
    const std::string a = draw(random, 14);
    std::string b = a;
    switch (random() % 5) {
    case 0: b = a.substr(0, a.empty() ? 0 : random() % a.size()) + draw(random, 4); break;
    case 1: b = a + draw(random, 3); break;
    case 2: b = a.substr(0, a.empty() ? 0 : random() % a.size()); break;
    case 3: {
        // The same in other capitals.
        for (char& c : b)
            if (c >= 'a' && c <= 'z' && random() % 2) c = static_cast<char>(c - 32);
        break;
    }
    default: b = draw(random, 14);
    }
    return {a, b};
}

struct OrderCase {
    SortRule rule;
    const char* language;
};

class FastPaths : public testing::TestWithParam<OrderCase> {};

TEST_P(FastPaths, CompareAgreesWithTheKeys) {
    std::optional<ItemOrder> order = ItemOrder::make({GetParam().rule, GetParam().language});
    ASSERT_TRUE(order);
    std::mt19937 random(23);
    for (int n = 0; n < 6000; ++n) {
        const auto [a, b] = drawPair(random);
        const std::string key_a = order->sortKey(a), key_b = order->sortKey(b);
        const int by_keys = sign(key_a.compare(key_b));
        ASSERT_EQ(sign(order->compare(a, b)), by_keys) << "'" << a << "' / '" << b << "'";
        ASSERT_EQ(sign(order->compare(b, a)), -by_keys) << "'" << b << "' / '" << a << "'";
        const std::uint64_t letters_a = order->leadingLetters(a);
        const std::uint64_t letters_b = order->leadingLetters(b);
        if (letters_a != 0 && letters_b != 0 && letters_a != letters_b) {
            ASSERT_EQ(letters_a < letters_b ? -1 : 1, by_keys)
                << "leading letters of '" << a << "' / '" << b << "'";
        }
    }
}

// Plain letters and spaces, where the quick ways decide nearly every pair.
TEST_P(FastPaths, LeadingLettersAgreeWithTheKeysOnWords) {
    std::optional<ItemOrder> order = ItemOrder::make({GetParam().rule, GetParam().language});
    ASSERT_TRUE(order);
    const std::string alphabet = "abcdhisvwyzACHIVW  -,(";
    std::mt19937 random(29);
    auto word = [&] {
        std::string text;
        for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n)
            text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int n = 0; n < 6000; ++n) {
        const std::string a = word();
        const std::string b =
            random() % 2 ? a.substr(0, random() % (a.size() + 1)) + word() : word();
        const int by_keys = sign(order->sortKey(a).compare(order->sortKey(b)));
        ASSERT_EQ(sign(order->compare(a, b)), by_keys) << "'" << a << "' / '" << b << "'";
        const std::uint64_t letters_a = order->leadingLetters(a);
        const std::uint64_t letters_b = order->leadingLetters(b);
        if (letters_a != 0 && letters_b != 0 && letters_a != letters_b) {
            ASSERT_EQ(letters_a < letters_b ? -1 : 1, by_keys)
                << "leading letters of '" << a << "' / '" << b << "'";
        }
    }
}

// A find over printable ASCII, which may take the quick way, against the same text with a
// Cyrillic letter behind it, which no pattern here holds and which takes ICU's search.
TEST_P(FastPaths, FindAgreesWithIcusSearch) {
    std::optional<ItemOrder> order = ItemOrder::make({GetParam().rule, GetParam().language});
    ASSERT_TRUE(order);
    const std::string alphabet = "aAbcChHiIsSyYzZ -,1@";
    std::mt19937 random(31);
    auto text = [&](int longest) {
        std::string out;
        for (int n = static_cast<int>(random() % static_cast<unsigned>(longest + 1)); n > 0; --n)
            out += alphabet[random() % alphabet.size()];
        return out;
    };
    for (int n = 0; n < 3000; ++n) {
        const std::string pattern = text(3);
        const std::string within = text(24);
        PrimarySearch search(*order, pattern);
        ASSERT_EQ(search.foundIn(within), search.foundIn(within + "ж"))
            << "'" << pattern << "' in '" << within << "'";
    }
}

// A find over printable ASCII and accented Latin letters, which the quick way folds where
// the language weighs them as their plain letters, against ICU's search of the same text.
TEST_P(FastPaths, FindOverAccentedLatinAgreesWithIcusSearch) {
    std::optional<ItemOrder> order = ItemOrder::make({GetParam().rule, GetParam().language});
    ASSERT_TRUE(order);
    const std::vector<std::string> pieces = {"a", "A", "c", "C", "e", "o", "s", "u", "n", "i", "I",
                                             "h", " ", "-", "1", "é", "É", "è", "à", "ä", "Ä", "å",
                                             "Å", "ö", "ő", "ñ", "ç", "č", "ǎ", "ȁ", "ü", "û", "ł",
                                             "ß", "æ", "ø", "ı", "İ", "ş", "ň", "ů"};
    const std::string ascii = "aAceosunIhi -1";
    std::mt19937 random(37);
    auto text = [&](int longest) {
        std::string out;
        for (int n = static_cast<int>(random() % static_cast<unsigned>(longest + 1)); n > 0; --n)
            out += pieces[random() % pieces.size()];
        return out;
    };
    for (int n = 0; n < 4000; ++n) {
        std::string pattern;
        for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k)
            pattern += ascii[random() % ascii.size()];
        const std::string within = text(20);
        PrimarySearch search(*order, pattern);
        ASSERT_EQ(search.foundIn(within), search.foundIn(within + "ж"))
            << "'" << pattern << "' in '" << within << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    RulesAndLanguages, FastPaths,
    testing::Values(
        OrderCase{SortRule::word_by_word, ""}, OrderCase{SortRule::letter_by_letter, ""},
        OrderCase{SortRule::word_by_word, "sv"}, OrderCase{SortRule::letter_by_letter, "de"},
        OrderCase{SortRule::word_by_word, "da"}, OrderCase{SortRule::word_by_word, "cs"},
        OrderCase{SortRule::word_by_word, "tr"}, OrderCase{SortRule::word_by_word, "lt"},
        OrderCase{SortRule::letter_by_letter, "el"}, OrderCase{SortRule::word_by_word, "ru"}),
    [](const testing::TestParamInfo<OrderCase>& param_info) {
        const std::string rule =
            param_info.param.rule == SortRule::word_by_word ? "Word" : "Letter";
        const std::string language =
            *param_info.param.language ? param_info.param.language : "root";
        return rule + "_" + language;
    });

} // namespace
