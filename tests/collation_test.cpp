// The item order on ICU's collation: the sort rules, the comma rule, numbers, accents and
// case, languages, sort forms and levels; the sort key against the compare function; the
// primary folding; the settings; NFC and the characters an item may hold.
#include "case_names.h"
#include "collation.h"
#include "cp437.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace kestralo;

namespace {

int sign(int order) {
    return (order > 0) - (order < 0);
}

int keySign(const std::string& a, const std::string& b) {
    return sign(a.compare(b));
}

ItemOrder orderOf(SortRule rule, const std::string& language) {
    std::optional<ItemOrder> order = ItemOrder::make({rule, language});
    EXPECT_TRUE(order.has_value()) << language;
    return std::move(*order);
}

constexpr SortRule word = SortRule::word_by_word;
constexpr SortRule letter = SortRule::letter_by_letter;

// A list in strict order under one sort rule and language.
struct OrderCase {
    const char* name;
    SortRule rule;
    const char* language;
    std::vector<std::string> list;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

class OrderTable : public ::testing::TestWithParam<OrderCase> {};

// Every item files before every one behind it, both ways round, by compare and by key.
TEST_P(OrderTable, ListIsInOrder) {
    const OrderCase& c = GetParam();
    ItemOrder order = orderOf(c.rule, c.language);
    for (std::size_t i = 0; i < c.list.size(); ++i) {
        for (std::size_t j = i + 1; j < c.list.size(); ++j) {
            const std::string& a = c.list[i];
            const std::string& b = c.list[j];
            EXPECT_EQ(sign(order.compare(a, b)), -1) << a << " before " << b;
            EXPECT_EQ(sign(order.compare(b, a)), 1) << b << " after " << a;
            EXPECT_EQ(keySign(order.sortKey(a), order.sortKey(b)), -1)
                << "key of " << a << " before " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Collation, OrderTable,
    ::testing::Values(
        // A space files before any letter; a hyphen counts as a space.
        OrderCase{"WordBySpaces", word, "", {"New", "New York", "New-York", "Newark", "Newton"}},
        OrderCase{"WordByHyphens",
                  word,
                  "",
                  {"sea", "sea anemone", "sea-green", "sea lion", "seaboard", "seashell"}},
        // Spaces and hyphens left out; what they alone tell apart comes after.
        OrderCase{"LetterBySpaces",
                  letter,
                  "",
                  {"New", "Newark", "Newton", "New York", "New-York", "NewYork"}},
        OrderCase{"LetterByHyphens",
                  letter,
                  "",
                  {"sea", "sea anemone", "seaboard", "sea-green", "sea lion", "seashell"}},
        // The text up to the first comma or parenthesis is compared first.
        OrderCase{"WordCommaRule",
                  word,
                  "",
                  {"Mercator", "Mercator, Gerardus", "Mercator (ship)", "Mercator projection",
                   "Mercatorial"}},
        OrderCase{"LetterCommaRule",
                  letter,
                  "",
                  {"Mercator", "Mercator, Gerardus", "Mercator (ship)", "Mercatorial",
                   "Mercator projection"}},
        OrderCase{"WordCassini",
                  word,
                  "",
                  {"Cassini, Giovanni Domenico", "Cassini, Jacques", "Cassini de Thury"}},
        OrderCase{"LetterCassini",
                  letter,
                  "",
                  {"Cassini, Giovanni Domenico", "Cassini, Jacques", "Cassini de Thury"}},
        // Each comma starts a part; the spaces around a part do not count.
        OrderCase{"LaterCommas",
                  word,
                  "",
                  {"Smith, John", "Smith, John, Jr.", "Smith, John Adams", "Smith,John Q.",
                   "Smith, Johnny"}},
        OrderCase{"Numbers", word, "", {"Route 09", "Route 9", "Route 66", "Route 101"}},
        OrderCase{"NumbersLetterByLetter", letter, "", {"2 Kings", "10 Downing Street"}},
        // Base letters, then accents, then ICU's variants; the plain form first.
        OrderCase{"Accents", word, "", {"cafe", "café", "cafes", "Cafeteria"}},
        OrderCase{"SharpS", word, "", {"Strasse", "Straße", "Strasser"}},
        OrderCase{"Ligatures", word, "", {"Aesop", "Æsop", "Aetna", "oeuvre", "Œuvres"}},
        OrderCase{"StrokedLetters", word, "", {"Lodz", "Łódź", "Lodzia", "Oresund", "Øresund"}},
        OrderCase{"RootOrder", word, "", {"Åbo", "Ärla", "Östra", "Zeta"}},
        OrderCase{"Swedish", word, "sv", {"Zeta", "Åbo", "Ärla", "Östra"}},
        OrderCase{"RootTilde", word, "", {"nunez", "nuñez", "nuno"}},
        OrderCase{"Spanish", word, "es", {"nunez", "nuno", "nuñez", "oasis"}},
        // German dictionary order is the root order: the umlaut is an accent.
        OrderCase{"German", word, "de", {"Apfel", "Ärger", "Azur", "Muller", "Müller", "Mullers"}},
        OrderCase{"RootDottedI", word, "", {"İçel", "Irmak"}},
        OrderCase{"TurkishDotlessI", word, "tr", {"Irmak", "İçel"}},
        OrderCase{"Scripts", word, "", {"Zulu", "Αθήνα", "Ἀθῆναι", "Москва"}},
        // The sort form is compared, not the shown text.
        OrderCase{
            "SortForms",
            word,
            "",
            {"Macadam", "MacArthur@McArthur", "Mach", "McAdam", "twentieth@20th century", "two"}},
        OrderCase{"SortFormsOfSigns", word, "", {"a", "a@@b", "ab", "Astor", "at@@@", "Atlas"}},
        // Texts with the same sort text, then by what is written.
        OrderCase{"SortFormTies", word, "", {"Bach", "Bach@Bach", "Bach@J. S. Bach"}},
        // A heading right before its own sub-entries, never a sub-entry between headings.
        OrderCase{"Levels",
                  word,
                  "",
                  {"Fruit", "Fruit^apples", "Fruit^pears", "Fruit, dried", "Fruit, dried^figs",
                   "Fruit salad", "Fruits"}},
        OrderCase{"LevelsOfVariants",
                  word,
                  "",
                  {"Cafe", "Cafe^prices", "CAFE^Zucker", "Café", "café^au lait", "Strasse",
                   "Strasse^x", "Straße", "Straße^a"}},
        OrderCase{"FourLevels",
                  word,
                  "",
                  {"Map", "Map^world", "Map^world^Hereford", "Map^world^Hereford^detail",
                   "Map^world^Hereford, mappa mundi", "Map^world, flat", "Map^zones"}},
        OrderCase{"LevelsLetterByLetter",
                  letter,
                  "",
                  {"New York", "New York^Bronx", "NewYork", "New Zealand", "New Zealand^Otago"}},
        OrderCase{
            "SortFormLevels", word, "", {"Mac@Mc", "Mac@Mc^Arthur", "Macadam", "Mc", "Mc^Adam"}}),
    test::caseName<OrderCase>);

// Texts that differ only in case are one item; anything else keeps two items apart.
TEST(ItemOrder, EqualExactlyWhenOnlyCaseDiffers) {
    struct Pair {
        const char* language;
        const char* a;
        const char* b;
    };
    ItemOrder root = orderOf(word, "");
    const Pair same[] = {
        {"", "Cafe", "cafe"},
        {"", "CAFÉ", "café"},
        {"", "STRASSE", "strasse"},
        {"", "Æsop", "æsop"},
        {"", "ŁÓDŹ", "łódź"},
        {"", "ΟΔΟΣ", "οδος"},
        {"", "Mercator, Gerardus^Projection", "MERCATOR, gerardus^projection"},
        {"", "Mac@Mc", "MAC@mc"},
        {"tr", "ISPARTA", "ısparta"},
        {"tr", "İSTANBUL", "istanbul"},
    };
    for (const Pair& p : same) {
        ItemOrder order = orderOf(word, p.language);
        EXPECT_EQ(order.compare(p.a, p.b), 0) << p.a << " / " << p.b;
        EXPECT_EQ(order.sortKey(p.a), order.sortKey(p.b)) << p.a << " / " << p.b;
    }
    const Pair apart[] = {
        {"", "Strasse", "Straße"},
        {"", "New York", "New-York"},
        {"", "a, b", "a (b"},
        {"", "a,b", "a, b"},
        {"", "x", "x@x"},
        {"", "x", "@x"},
        {"", "b@a", "b@c"},
        {"", "Route 9", "Route 09"},
        {"", "σ", "ς"},
        {"", "a^", "a"},
    };
    for (const Pair& p : apart) {
        EXPECT_NE(root.compare(p.a, p.b), 0) << p.a << " / " << p.b;
        EXPECT_NE(root.sortKey(p.a), root.sortKey(p.b)) << p.a << " / " << p.b;
    }
    ItemOrder letters = orderOf(letter, "");
    EXPECT_NE(letters.compare("New York", "NewYork"), 0);
    EXPECT_NE(letters.compare("New York", "New-York"), 0);
}

// Random items of the letters and signs where the rules part ways, and of plain letters and
// digits only (which take a quicker way): compare agrees with the keys, the order is total,
// equal means equal but for case, and the items of one heading stand together.
TEST(ItemOrder, KeysAgreeWithCompareOnRandomItems) {
    const std::vector<std::string> signs = {"a", "A", "b", "e", "E", "é", "É", " ", " ",
                                            "-", ",", "(", ")", "^", "^", "@", "1", "9",
                                            "0", "s", "ß", "æ", "Æ", "ł", "n", "ñ"};
    auto lowered = [](std::string text) {
        const std::pair<std::string, std::string> capitals[] = {
            {"A", "a"}, {"E", "e"}, {"É", "é"}, {"Æ", "æ"}};
        for (const auto& [upper, lower] : capitals) {
            for (std::size_t at; (at = text.find(upper)) != std::string::npos;) {
                text.replace(at, upper.size(), lower);
            }
        }
        return text;
    };
    const std::vector<std::string> plain = {"a", "A", "b", "e", "E", "s", "1", "0", "9", " "};
    int run = 0;
    for (const auto& [rule, alphabet] : {std::pair{word, signs}, std::pair{letter, signs},
                                         std::pair{word, plain}, std::pair{letter, plain}}) {
        ItemOrder order = orderOf(rule, "");
        std::mt19937 random(17 + run++);
        std::vector<std::string> items;
        for (int i = 0; i < 3000; ++i) {
            std::string item;
            for (int n = static_cast<int>(random() % 8); n > 0; --n) {
                item += alphabet[random() % alphabet.size()];
            }
            items.push_back(item);
        }
        std::vector<std::pair<std::string, std::string>> keyed;
        for (const std::string& item : items) keyed.emplace_back(order.sortKey(item), item);
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (int n = 0; n < 8; ++n) {
                const auto& [key_a, a] = keyed[i];
                const auto& [key_b, b] = keyed[random() % keyed.size()];
                ASSERT_EQ(sign(order.compare(a, b)), keySign(key_a, key_b)) << a << " / " << b;
                ASSERT_EQ(key_a == key_b, lowered(a) == lowered(b)) << a << " / " << b;
            }
        }
        std::sort(keyed.begin(), keyed.end());
        std::set<std::string> headings_passed;
        std::string heading_key;
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            const std::string& item = keyed[i].second;
            if (i > 0) {
                const std::string& before = keyed[i - 1].second;
                ASSERT_LE(order.compare(before, item), 0) << before << " / " << item;
                ASSERT_GE(order.compare(item, before), 0) << item << " / " << before;
                // No key is a prefix of a different one, so memcmp alone decides.
                const std::string& key = keyed[i].first;
                const std::string& key_before = keyed[i - 1].first;
                ASSERT_TRUE(key == key_before ||
                            key.compare(0, key_before.size(), key_before) != 0);
            }
            std::string key = order.sortKey(item.substr(0, item.find('^')));
            if (key != heading_key) {
                ASSERT_TRUE(headings_passed.insert(key).second)
                    << item << ": its heading stood earlier in the list";
                heading_key = key;
            }
        }
    }
}

TEST(ItemOrder, AppendSortKeyAddsToWhatIsThere) {
    ItemOrder order = orderOf(word, "");
    std::string key = "prefix";
    order.appendSortKey("Mercator, Gerardus^projection", key);
    EXPECT_EQ(key, "prefix" + order.sortKey("Mercator, Gerardus^projection"));
}

// What the first level ignores: accents, case, and ICU's variants of a letter.
TEST(Folding, PrimaryKeysIgnoreWhatTheFirstLevelIgnores) {
    ItemOrder root = orderOf(word, "");
    EXPECT_EQ(root.primaryKey("é"), root.primaryKey("E"));
    EXPECT_EQ(root.primaryKey("lodz"), root.primaryKey("Łódź"));
    EXPECT_EQ(root.primaryKey("Straße"), root.primaryKey("STRASSE"));
    EXPECT_EQ(root.primaryKey("Æsop"), root.primaryKey("aesop"));
    EXPECT_NE(root.primaryKey("a"), root.primaryKey("b"));
    EXPECT_NE(root.primaryKey("New York"), root.primaryKey("NewYork"));
    EXPECT_EQ(root.primaryKey(""), "");
    // The letter jump: a key's fold begins the folds of the items it jumps to.
    EXPECT_EQ(root.primaryKey("éclair").rfind(root.primaryKey("E"), 0), 0u);
    ItemOrder swedish = orderOf(word, "sv");
    EXPECT_NE(swedish.primaryKey("å"), swedish.primaryKey("a"));
    EXPECT_NE(swedish.primaryKey("ö"), swedish.primaryKey("o"));
    EXPECT_EQ(swedish.primaryKey("é"), swedish.primaryKey("e"));
    ItemOrder polish = orderOf(word, "pl");
    EXPECT_NE(polish.primaryKey("lodz"), polish.primaryKey("Łódź"));
}

TEST(Folding, ContainsAtPrimary) {
    struct Case {
        const char* language;
        const char* text;
        const char* pattern;
        bool found;
    };
    const Case cases[] = {
        {"", "Łódź", "lodz", true},
        {"pl", "Łódź", "lodz", false},
        {"", "Café au lait", "E AU", true},
        {"", "Straße", "strasse", true},
        {"", "Æsop", "aesop", true},
        {"", "Mercator, Gerardus^projection", "gerard", true},
        {"", "Åbo", "abo", true},
        {"sv", "Åbo", "abo", false},
        {"sv", "Åbo", "ÅBO", true},
        {"", "Mercator", "x", false},
        {"", "", "a", false},
        {"", "anything", "", true},
        {"", "Route 66", "6", true},
        {"", "Aalborg", "a", true},
        {"da", "Aalborg", "a", false}, // "aa" is a letter of its own, as "ch" is in Czech
        {"cs", "chata", "c", false},
    };
    for (const Case& c : cases) {
        ItemOrder order = orderOf(word, c.language);
        EXPECT_EQ(order.containsAtPrimary(c.text, c.pattern), c.found)
            << c.language << ": " << c.pattern << " in " << c.text;
    }
}

// Texts of printable ASCII may be searched without ICU where the language lets that match
// as ICU's search does. Each text is searched again with a Cyrillic letter after it, which no
// pattern here matches and which takes ICU's way; both must agree, in languages with the
// quicker way and in those with letters of two characters or other equalities.
TEST(Folding, AsciiTextsAreFoundAsIcuFindsThem) {
    const std::string alphabet = "aAbcChHsSzZ iIyY-1";
    auto draw = [&](std::mt19937& random, int longest) {
        std::string text;
        for (int n = static_cast<int>(random() % (longest + 1)); n > 0; --n) {
            text += alphabet[random() % alphabet.size()];
        }
        return text;
    };
    for (const char* language : {"", "sv", "da", "cs", "hu", "tr", "lt", "cy"}) {
        ItemOrder order = orderOf(word, language);
        std::mt19937 random(5);
        for (int n = 0; n < 400; ++n) {
            std::string pattern = draw(random, 3);
            std::string text = draw(random, 10);
            PrimarySearch search(order, pattern);
            ASSERT_EQ(search.foundIn(text), search.foundIn(text + "ж"))
                << language << ": " << pattern << " in " << text;
        }
    }
}

TEST(Folding, OneSearchOverManyTexts) {
    ItemOrder order = orderOf(word, "");
    PrimarySearch search(order, "muller");
    EXPECT_TRUE(search.foundIn("Müller, Johannes"));
    EXPECT_FALSE(search.foundIn("Mulberry"));
    EXPECT_FALSE(search.foundIn(""));
    EXPECT_TRUE(search.foundIn("the MULLER papers"));
    PrimarySearch moved = std::move(search);
    EXPECT_TRUE(moved.foundIn("Muller"));
}

TEST(Settings, ParseSortRulesAndLanguages) {
    EXPECT_EQ(parseSortRule("word"), SortRule::word_by_word);
    EXPECT_EQ(parseSortRule("letter"), SortRule::letter_by_letter);
    EXPECT_EQ(parseSortRule("page"), std::nullopt);
    EXPECT_EQ(parseSortRule(""), std::nullopt);
    for (SortRule rule : {word, letter}) EXPECT_EQ(parseSortRule(sortRuleName(rule)), rule);

    EXPECT_EQ(parseCollationLanguage(""), "");
    EXPECT_EQ(parseCollationLanguage("none"), "");
    EXPECT_EQ(parseCollationLanguage("sv"), "sv");
    EXPECT_EQ(parseCollationLanguage("SV"), "sv");
    EXPECT_EQ(parseCollationLanguage("sr-latn"), "sr_Latn");
    EXPECT_EQ(parseCollationLanguage("de_AT"), "de_AT");
    EXPECT_EQ(parseCollationLanguage("xx"), std::nullopt);
    EXPECT_EQ(parseCollationLanguage("sv_SE"), std::nullopt);
    EXPECT_EQ(parseCollationLanguage("sv "), std::nullopt);

    const std::vector<std::string>& languages = collationLanguages();
    for (const char* name : {"sv", "de", "es", "pl", "tr"}) {
        EXPECT_NE(std::find(languages.begin(), languages.end(), name), languages.end()) << name;
    }
    for (const std::string& name : languages) EXPECT_EQ(parseCollationLanguage(name), name);

    std::optional<OrderSettings> settings = parseOrderSettings("letter", "ES");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->sort_rule, letter);
    EXPECT_EQ(settings->language, "es");
    EXPECT_FALSE(parseOrderSettings("page", "sv"));
    EXPECT_FALSE(parseOrderSettings("word", "klingon"));

    EXPECT_FALSE(ItemOrder::make({word, "klingon"}));
    const std::string version = orderOf(word, "sv").collationVersion();
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(orderOf(letter, "sv").collationVersion(), version);
    std::optional<ItemOrder> order = ItemOrder::make({letter, "SV"});
    ASSERT_TRUE(order);
    EXPECT_EQ(order->settings().language, "sv");
    EXPECT_EQ(order->settings().sort_rule, letter);
}

struct LevelCase {
    const char* name;
    std::string level;
    std::string sort;
    std::string shown;
    bool has_sort_form;
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << c.name;
}

class Levels : public ::testing::TestWithParam<LevelCase> {};

// Reading a level, and writing it back to a level that reads the same.
TEST_P(Levels, ReadAndWrittenBack) {
    const LevelCase& c = GetParam();
    LevelText text = readLevel(c.level);
    EXPECT_EQ(text.sort, c.sort);
    EXPECT_EQ(text.shown, c.shown);
    EXPECT_EQ(text.has_sort_form, c.has_sort_form);
    LevelText again = readLevel(writeLevel(text.has_sort_form ? text.sort : "", text.shown));
    EXPECT_EQ(again.sort, c.sort);
    EXPECT_EQ(again.shown, c.shown);
    EXPECT_EQ(again.has_sort_form, c.has_sort_form);
}

INSTANTIATE_TEST_SUITE_P(
    Collation, Levels,
    ::testing::Values(LevelCase{"Plain", "Mercator", "Mercator", "Mercator", false},
                      LevelCase{"SortForm", "Mac@Mc", "Mac", "Mc", true},
                      LevelCase{"DoubledMark", "a@@b", "a@b", "a@b", false},
                      LevelCase{"ShownMark", "at@@@", "at", "@", true},
                      LevelCase{"ShownBeginsWithMark", "at@@@home", "at", "@home", true},
                      LevelCase{"EmptySortForm", "@x", "x", "x", false},
                      LevelCase{"LoneMarkAfterSortForm", "a@b@c", "a", "b@c", true},
                      LevelCase{"MarksOnBothSides", "a@@b@c@@d", "a@b", "c@d", true},
                      LevelCase{"EmptyShown", "sort@", "sort", "", true},
                      LevelCase{"Empty", "", "", "", false}),
    test::caseName<LevelCase>);

TEST(Levels, SplitAtCarets) {
    EXPECT_EQ(splitLevels("a^b^^c"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(splitLevels("Fruit"), (std::vector<std::string_view>{"Fruit"}));
    EXPECT_EQ(splitLevels(""), (std::vector<std::string_view>{""}));
}

TEST(Levels, WrittenWithEveryMarkDoubled) {
    EXPECT_EQ(writeLevel("", "a@b"), "a@@b");
    EXPECT_EQ(writeLevel("at", "@"), "at@@@");
    EXPECT_EQ(writeLevel("Mac", "Mc"), "Mac@Mc");
    EXPECT_EQ(writeLevel("a@", "x"), "a@x"); // a sort form cannot end in a mark
}

TEST(Nfc, ComposesWhatCanBeComposed) {
    const std::pair<std::string, std::string> cases[] = {
        {"Sa\u0303o Paulo", "São Paulo"},
        {"\u0141o\u0301dz\u0301", "Łódź"},
        {"O\u0308 \u0153", "Ö œ"},
        {"\u0391\u0313\u03B8\u03B7\u0342\u03BD\u03B1\u03B9", "Ἀθῆναι"},
        {"A\u030A", "Å"},
        {"q\u0301", "q\u0301"}, // nothing to compose with
        {"Москва", "Москва"},
        {"plain ASCII", "plain ASCII"},
        {"\xC3(", "\uFFFD("},
        {"", ""},
    };
    for (const auto& [text, nfc] : cases) EXPECT_EQ(normalizeNfc(text), nfc) << text;
}

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> points;
    while (!text.empty()) {
        char32_t c = 0;
        text.remove_prefix(decodeUtf8(text, c));
        points.push_back(c);
    }
    return points;
}

TEST(AcceptableCharacters, OneColumnLettersAndSigns) {
    for (const char* text : {"Ἀθῆναι", "Москва", "São Paulo", "Łódź", "Œuvres", "Øresund",
                             "– — ‘ ’ “ ” € § ° « » ¼", "Mercator, Gerardus^projection@x"}) {
        for (char32_t c : codePoints(normalizeNfc(text))) {
            EXPECT_TRUE(isAcceptableInItem(c)) << text << ": U+" << std::hex << unsigned(c);
        }
    }
}

TEST(AcceptableCharacters, RefusesWideInvisibleAndLoneMarks) {
    const char32_t refused[] = {
        0x4E2D,   // 中, wide
        0x1F600,  // an emoji
        0x0301,   // a combining acute standing alone
        0x0007,   // a control character
        0x007F,   // DEL
        0x00AD,   // soft hyphen
        0x200B,   // zero width space
        0xFE0F,   // emoji variation selector
        0xFF21,   // fullwidth A
        0x3000,   // ideographic space
        0xE000,   // private use
        0x0378,   // unassigned
        0xD800,   // a surrogate
        0x110000, // beyond Unicode
    };
    for (char32_t c : refused) {
        EXPECT_FALSE(isAcceptableInItem(c)) << "U+" << std::hex << unsigned(c);
    }
    // A sign that is an emoji only with a selector is one column on its own.
    EXPECT_TRUE(isAcceptableInItem(0x2764));
    // What NFC cannot join stays a mark of its own and is refused.
    std::vector<char32_t> points = codePoints(normalizeNfc("q\u0301"));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FALSE(isAcceptableInItem(points[1]));
}

} // namespace
