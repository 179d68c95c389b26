// The order of index items by the Unicode Collation Algorithm (ICU), with the sort rules of
// the style manuals, and the folding that letter jumps and find use to match the same way.
//
// An item is UTF-8 text in levels separated by '^': the heading, then its sub-levels. A level
// may carry a sort form of its own, written "sort@shown": the sort form is what is compared,
// the shown text is what is printed. "@@" stands for one literal '@' on either side, so
// "a@@b" is the level "a@b" without a sort form. The mark is the first '@' of the first run
// of '@'s of odd length, so "at@@@" is the sort form "at" of the shown text "@"; after the
// mark a lone '@' is taken literally. A sort form therefore cannot end in '@'. An empty sort
// form ("@shown") counts as none: the level sorts by its shown text.
//
// The order, level by level (a heading comes right before its own sub-entries, an item with
// fewer levels first when the shared levels are equal):
//  - each level's sort text is cut into parts at every comma and opening parenthesis, the
//    spaces around each part dropped, and the parts are compared in turn, fewer parts first
//    when the shared parts are equal: "Mercator, Gerardus" before "Mercator projection";
//  - word by word, a hyphen counts as a space (a space files before any letter: "New York"
//    before "Newark", "sea-green" before "sea lion"); letter by letter, spaces and hyphens
//    are left out ("Newark" before "New York");
//  - a part is compared by ICU's collation of its lowercased text at tertiary strength with
//    numeric digits: base letters first, accents next ("cafe" before "café"), then ICU's
//    variants ("Strasse" before "Straße", "Aesop" before "Æsop"); case never counts, since
//    both texts are lowercased first (by the collation language's rules);
//  - texts whose parts are all equal (they differ in the spaces, hyphens, commas or sort
//    forms left out above, or only where ICU sees no difference) are then told apart by
//    their lowercased level text as written, in code point order. So two items are equal
//    exactly when they differ only in case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

inline constexpr char level_separator = '^';
inline constexpr char sort_form_mark = '@';

// A level read: its sort text (the shown text when it has no sort form) and its shown text,
// both with the "@@" escapes undone.
struct LevelText {
    std::string sort;
    std::string shown;
    bool has_sort_form = false;
};

// The levels of an item, as written (an item without a caret is one level).
std::vector<std::string_view> splitLevels(std::string_view item);
LevelText readLevel(std::string_view level);
// The level written with `sort` as its sort form (none when empty), each '@' doubled; '@'s
// at the end of the sort form are left off, since they cannot be written.
std::string writeLevel(std::string_view sort, std::string_view shown);

// How a level's text is compared: word by word (the default) or letter by letter.
enum class SortRule { word_by_word, letter_by_letter };

struct OrderSettings {
    SortRule sort_rule = SortRule::word_by_word;
    // A name from collationLanguages(), or empty for ICU's root order.
    std::string language;
};

// "word" or "letter".
std::optional<SortRule> parseSortRule(std::string_view name);
std::string_view sortRuleName(SortRule rule);
// The collation locales ICU has, in ICU's spelling ("de", "sr_Latn", ...).
const std::vector<std::string>& collationLanguages();
// A language tag as collationLanguages() spells it (case and '-' for '_' ignored: "sr-latn"
// is "sr_Latn"), an empty string for "" or "none" (the root order), nothing for a tag that
// ICU has no collation for.
std::optional<std::string> parseCollationLanguage(std::string_view tag);
// Both settings from their names; nothing when either is unknown.
std::optional<OrderSettings> parseOrderSettings(std::string_view sort_rule,
                                                std::string_view language);

// The order of one index, made once from its settings. Compare and the keys may be used from
// several threads at once. Texts are expected in NFC, as items are held.
class ItemOrder {
  public:
    // Nothing when ICU cannot open the collation of `settings.language`.
    static std::optional<ItemOrder> make(const OrderSettings& settings);
    ItemOrder(ItemOrder&&) noexcept;
    ItemOrder& operator=(ItemOrder&&) noexcept;
    ~ItemOrder();

    const OrderSettings& settings() const;
    // ICU's version of the collation in use ("153.112.35.37", say): with the same settings,
    // items in order under one version are in order under another of the same number.
    std::string collationVersion() const;

    // Below zero, zero or above zero as item `a` files before, with or after item `b`; the
    // same as comparing their sort keys.
    int compare(std::string_view a, std::string_view b) const;
    bool before(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

    // Bytes that compare as the items do, by memcmp over the shorter length (a key is never
    // a prefix of another) or by std::string's <. Each level adds, for each of its parts,
    // ICU's sort key of the part with its closing 0 byte, then a 0 byte, then the lowercased
    // level text with each byte raised by one, then a 0 byte; a final 0 byte ends the item.
    // ICU's keys hold no 0 byte but their last, so every 0 byte marks an end and an item of
    // fewer parts or levels files first.
    std::string sortKey(std::string_view item) const;
    void appendSortKey(std::string_view item, std::string& key) const;

    // A number for sorting many items fast: where the numbers of two items differ, the items
    // file in the order of their numbers; where they are equal, compare tells. It packs the
    // weights of the item's first letters (up to nine, A to Z), and is 0, which decides
    // nothing, where the order or the text makes that unsafe (a language where ASCII is not
    // plain, a text that begins with no letter, letters followed by a character that the
    // sort rule leaves out or that is not printable ASCII).
    std::uint64_t leadingLetters(std::string_view item) const;

    // What the order's first level sees of a text: ICU's primary-strength key (without its
    // closing 0 byte) in the index's language, digits one by one. Texts with the same key
    // differ only in accents, case and ICU's variants ("é" and "E"; "lodz" and "Łódź" in the
    // root order). The key of a text's beginning begins the text's key, except where the
    // language weighs a run of letters as one.
    std::string primaryKey(std::string_view text) const;
    // Whether `text` holds `pattern` at primary strength (ICU's string search); an empty
    // pattern is in every text. For many texts, PrimarySearch prepares the pattern once.
    bool containsAtPrimary(std::string_view text, std::string_view pattern) const;

  private:
    friend class PrimarySearch;
    struct Collators;
    explicit ItemOrder(std::unique_ptr<Collators> collators);
    std::unique_ptr<Collators> collators_;
};

// A search for one pattern at primary strength over many texts. It uses the order's
// collation, so the order must outlive it; one search serves one thread. A pattern and a text
// of printable ASCII are matched ignoring case without ICU's search where the language makes
// that the same (no contraction such as "ch" or "aa", no letters weighed alike such as the
// Lithuanian "i" and "y"); the order finds that out at its first search, in some milliseconds.
class PrimarySearch {
  public:
    PrimarySearch(const ItemOrder& order, std::string_view pattern);
    PrimarySearch(PrimarySearch&&) noexcept;
    PrimarySearch& operator=(PrimarySearch&&) noexcept;
    ~PrimarySearch();

    bool foundIn(std::string_view text);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The text in Unicode's composed form (NFC); a byte that is not UTF-8 becomes U+FFFD.
std::string normalizeNfc(std::string_view text);

// Whether a character of an NFC text may stand in an item: one that a terminal shows in one
// column. Refused are control, format and other invisible characters, private use and
// unassigned code points, characters that East Asian width makes wide or fullwidth, those
// shown as emoji, and every combining mark (in an NFC text, a mark that is still a character
// of its own is one that NFC could not join to the letter before it).
bool isAcceptableInItem(char32_t c);

} // namespace kestralo
