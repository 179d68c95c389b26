// The item order on ICU's collation: each level's text lowercased, cut into parts at commas
// and parentheses, filtered by the sort rule, and compared part by part (see collation.h).
#include "collation.h"

#include "bytes16.h"

#include <unicode/normalizer2.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/usearch.h>
#include <unicode/uset.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace kestralo {

namespace {

struct CloseCollator {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
struct CloseCaseMap {
    void operator()(UCaseMap* case_map) const { ucasemap_close(case_map); }
};
struct CloseSearch {
    void operator()(UStringSearch* search) const { usearch_close(search); }
};
using CollatorPointer = std::unique_ptr<UCollator, CloseCollator>;
using CaseMapPointer = std::unique_ptr<UCaseMap, CloseCaseMap>;
struct CloseSet {
    void operator()(USet* set) const { uset_close(set); }
};
using SearchPointer = std::unique_ptr<UStringSearch, CloseSearch>;
using SetPointer = std::unique_ptr<USet, CloseSet>;

std::int32_t length32(std::size_t length) {
    return static_cast<std::int32_t>(std::min<std::size_t>(length, INT32_MAX / 4));
}

// The characters that the sort rules treat as spaces and as hyphens.
bool isSpaceUnit(char16_t unit) {
    return unit == 0x20 || unit == 0xA0 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x202F ||
           unit == 0x205F;
}
bool isHyphenUnit(char16_t unit) {
    return unit == 0x2D || unit == 0x2010 || unit == 0x2011;
}
bool endsPart(char16_t unit) {
    return unit == ',' || unit == '(';
}

// A level as written, cut at its sort form mark.
struct SortFormSplit {
    std::string_view sort; // what is compared: the sort form, or the shown text
    std::string_view shown;
    bool has_sort_form;
};

SortFormSplit splitSortForm(std::string_view level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (level[i] != sort_form_mark) continue;
        std::size_t run = 1;
        while (i + run < level.size() && level[i + run] == sort_form_mark) ++run;
        if (run % 2 == 1) {
            std::string_view shown = level.substr(i + 1);
            if (i == 0) return {shown, shown, false};
            return {level.substr(0, i), shown, true};
        }
        i += run - 1;
    }
    return {level, level, false};
}

// `text` with each "@@" taken as one '@'.
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == sort_form_mark && i + 1 < text.size() && text[i + 1] == sort_form_mark) ++i;
    }
    return out;
}

void appendEscaped(std::string_view text, std::string& out) {
    for (char c : text) {
        out.push_back(c);
        if (c == sort_form_mark) out.push_back(sort_form_mark);
    }
}

// UTF-8 into UTF-16, a byte that is not UTF-8 as U+FFFD. No text is longer in UTF-16 units
// than in UTF-8 bytes.
void decodeUtf8(std::string_view text, std::u16string& out) {
    out.resize(text.size());
    char16_t* to = out.data();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int32_t length = length32(text.size());
    std::int32_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            *to++ = bytes[i++];
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;
        if (U_IS_BMP(c)) {
            *to++ = static_cast<char16_t>(c);
        } else {
            *to++ = U16_LEAD(c);
            *to++ = U16_TRAIL(c);
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// One level made ready for comparing: its text lowercased as written, and its sort text
// lowercased and filtered, the parts one after another.
struct PreparedLevel {
    std::string lower;
    bool ascii = false;     // `lower` is plain ASCII
    bool printable = false; // and printable ASCII only
    bool sliced = false;    // and holds nothing that the sort rule leaves out or changes, so
                            // that its parts are pieces of `lower`
    bool whole = false;     // and is its own one part: no comma, parenthesis or end space
    bool cut = false;       // the parts below are made
    std::u16string decoded; // the sort text of a level that is not plain ASCII
    std::u16string parts;
    std::vector<std::int32_t> part_ends; // where each part ends in `parts`
};

// The parts of a lowercased sort text (bytes of ASCII or UTF-16 units) into `out`: "@@" as
// one '@', cut at commas and opening parentheses, the spaces around each part dropped, and
// spaces and hyphens as the sort rule has them.
template <class Unit>
void cutParts(const Unit* units, std::size_t count, bool letter_by_letter, PreparedLevel& out) {
    out.parts.resize(count);
    out.part_ends.clear();
    char16_t* const begin = out.parts.data();
    char16_t* to = begin;
    char16_t* part_start = begin;
    auto end_part = [&] {
        while (to > part_start && isSpaceUnit(to[-1])) --to;
        out.part_ends.push_back(static_cast<std::int32_t>(to - begin));
        part_start = to;
    };
    for (std::size_t i = 0; i < count; ++i) {
        auto unit = static_cast<char16_t>(units[i]);
        if (unit == sort_form_mark) {
            if (i + 1 < count && units[i + 1] == sort_form_mark) ++i;
        } else if (endsPart(unit)) {
            end_part();
            continue;
        } else if (isHyphenUnit(unit) || isSpaceUnit(unit)) {
            if (letter_by_letter || to == part_start) continue;
            if (isHyphenUnit(unit)) unit = u' ';
        }
        *to++ = unit;
    }
    end_part();
    out.parts.resize(static_cast<std::size_t>(to - begin));
}

// The parts of a lowercased level of plain ASCII that the sort rule leaves as it is, one after
// another as pieces of it: cut at commas and opening parentheses, the spaces at their ends
// left off, as cutParts makes them.
class PieceCursor {
  public:
    explicit PieceCursor(std::string_view text) : rest_(text) {}
    bool next(std::string_view& piece) {
        if (done_) return false;
        const auto end = std::find_if(rest_.begin(), rest_.end(),
                                      [](char c) { return endsPart(static_cast<char16_t>(c)); });
        piece = rest_.substr(0, static_cast<std::size_t>(end - rest_.begin()));
        done_ = end == rest_.end();
        if (!done_) rest_ = rest_.substr(piece.size() + 1);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        return true;
    }

  private:
    std::string_view rest_;
    bool done_ = false;
};

// Levels for compare (two) and for making keys, one set a thread, kept for their capacity.
PreparedLevel& scratch(int which) {
    thread_local PreparedLevel levels[3];
    return levels[which];
}

// The levels of an item one after another, without copying.
class LevelCursor {
  public:
    explicit LevelCursor(std::string_view item) : rest_(item) {}
    bool next(std::string_view& level) {
        if (done_) return false;
        std::size_t at = rest_.find(level_separator);
        if (at == std::string_view::npos) {
            level = rest_;
            done_ = true;
        } else {
            level = rest_.substr(0, at);
            rest_ = rest_.substr(at + 1);
        }
        return true;
    }

  private:
    std::string_view rest_;
    bool done_ = false;
};

// The lowercased level text as the keys hold it: each byte raised by one, so that no 0 byte
// occurs (UTF-8 has no 0xFF; anything else that is not UTF-8 stays as distinct as it can).
unsigned char raised(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0xFF ? byte : static_cast<unsigned char>(byte + 1);
}

int compareRaised(std::string_view a, std::string_view b) {
    const std::size_t shared = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (raised(a[i]) != raised(b[i])) return raised(a[i]) < raised(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isPrintableAscii(char16_t unit) {
    return unit >= 0x20 && unit <= 0x7E;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sixteen bytes from `from` lowercased into `to` when they are printable ASCII only; false,
// and nothing written, when they are not.
bool lowerPrintable16(const char* from, char* to) {
    const Bytes16 bytes = Bytes16::load(from);
    if ((~bytes.within(0x20, 0x7E)).mask() != 0) return false;
    (bytes + (bytes.within('A', 'Z') & Bytes16::every(0x20))).store(to);
    return true;
}

// `text` lowercased into `out` when it is printable ASCII only; sixteen bytes at a time.
bool lowerPrintableAscii(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::size_t i = 0;
    for (; i + 16 <= text.size(); i += 16)
        if (!lowerPrintable16(text.data() + i, out.data() + i)) return false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (!isPrintableAscii(static_cast<unsigned char>(c))) return false;
        out[i] = lowerAscii(c);
    }
    return true;
}

// Up to sixteen bytes of a text side by side, and where in the text each stands. The last
// piece of a text, shorter than sixteen bytes, is read in two overlapping parts that lie
// wholly inside the text (or byte by byte), so that nothing past its end is read and no
// copy is made: some bytes then stand twice.
struct TextPiece {
    Bytes16 bytes;
    unsigned in_text;          // the places that hold a byte of the text
    int split;                 // the first place of the second part
    std::size_t first, second; // where in the text the two parts start

    std::size_t placeOf(int byte) const {
        return byte < split ? first + static_cast<std::size_t>(byte)
                            : second + static_cast<std::size_t>(byte - split);
    }
};

template <typename Word> std::uint64_t loadWord(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

TextPiece pieceAt(std::string_view text, std::size_t at) {
    const std::size_t count = text.size() - at;
    const char* from = text.data() + at;
    if (count >= 16) return {Bytes16::load(from), 0xFFFFu, 16, at, at};
    if (count >= 8)
        return {Bytes16::fromHalves(loadWord<std::uint64_t>(from),
                                    loadWord<std::uint64_t>(from + count - 8)),
                0xFFFFu, 8, at, at + count - 8};
    if (count >= 4)
        return {Bytes16::fromHalves(loadWord<std::uint32_t>(from) |
                                        loadWord<std::uint32_t>(from + count - 4) << 32,
                                    0),
                0xFFu, 4, at, at + count - 4};
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < count; ++i)
        low |= static_cast<std::uint64_t>(static_cast<unsigned char>(from[i])) << (8 * i);
    return {Bytes16::fromHalves(low, 0), (1u << count) - 1, 16, at, at};
}

// Where a text of printable ASCII holds a lowercase pattern of printable ASCII, capitals
// taken as their small letters.
enum class AsciiFind { found, absent, not_ascii };

// Finds `lower_pattern` (not empty) in `text` sixteen bytes at a time: the places of its
// first character in either case, each tried against the rest. Every byte of the text is
// looked at, as a match only counts in a text of printable ASCII alone; find takes every
// text of the list this way, so no copy of it is made.
AsciiFind findLowerAscii(std::string_view text, std::string_view lower_pattern) {
    const char first = lower_pattern.front();
    const Bytes16 first_small = Bytes16::every(static_cast<unsigned char>(first));
    const Bytes16 first_capital = Bytes16::every(
        static_cast<unsigned char>(first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first));
    const std::string_view rest = lower_pattern.substr(1);
    bool found = false;
    for (std::size_t at = 0; at < text.size(); at += 16) {
        const TextPiece piece = pieceAt(text, at);
        if (((~piece.bytes.within(0x20, 0x7E)).mask() & piece.in_text) != 0)
            return AsciiFind::not_ascii;
        if (found) continue;
        unsigned starts =
            (piece.bytes.equal(first_small) | piece.bytes.equal(first_capital)).mask() &
            piece.in_text;
        while (starts != 0 && !found) {
            const std::size_t start = piece.placeOf(std::countr_zero(starts));
            starts &= starts - 1;
            if (start + lower_pattern.size() > text.size()) continue;
            found = std::equal(rest.begin(), rest.end(), text.begin() + start + 1,
                               [](char p, char t) { return p == lowerAscii(t); });
        }
    }
    return found ? AsciiFind::found : AsciiFind::absent;
}

// Hands each item of `set` to `take` as UTF-16 text, with whether ICU lists it as a string
// (a contraction) rather than as a code point of a range; false when ICU cannot list an item.
template <class Take> bool forEachSetItem(const USet* set, Take take) {
    bool listed = true;
    for (std::int32_t i = 0, n = uset_getItemCount(set); i < n; ++i) {
        UChar32 start = 0, end = 0;
        char16_t text[64];
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t length = uset_getItem(set, i, &start, &end, text, 64, &status);
        if (U_FAILURE(status)) {
            listed = false;
            continue;
        }
        if (length > 0) {
            take(std::u16string_view(text, static_cast<std::size_t>(length)), true);
            continue;
        }
        for (UChar32 c = start; c <= end; ++c) {
            char16_t unit[2];
            std::int32_t units = 0;
            U16_APPEND_UNSAFE(unit, units, c);
            take(std::u16string_view(unit, static_cast<std::size_t>(units)), false);
        }
    }
    return listed;
}

// Whether texts of printable ASCII match at the collator's primary strength exactly where they
// match ignoring case: each such character one weight of its own (its capital the same), none
// in a contraction or an expansion. So it is in the root order; not where "aa" is one letter,
// or "ch", or where 'I' is not the capital of 'i'.
bool printableAsciiIsPlain(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    SetPointer contractions(uset_openEmpty()), expansions(uset_openEmpty());
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true,
                                      &status);
    if (U_FAILURE(status)) return false;
    bool ascii_contraction = false;
    forEachSetItem(contractions.get(), [&](std::u16string_view text, bool string) {
        ascii_contraction = ascii_contraction ||
                            (string && std::all_of(text.begin(), text.end(), isPrintableAscii));
    });
    if (ascii_contraction) return false;
    for (char16_t a = 0x20; a <= 0x7E; ++a) {
        if (uset_contains(expansions.get(), a)) return false;
        for (char16_t b = 0x20; b <= 0x7E; ++b) {
            const bool equal = ucol_strcoll(collator, &a, 1, &b, 1) == UCOL_EQUAL;
            auto fold = [](char16_t unit) {
                return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit;
            };
            if (equal != (fold(a) == fold(b))) return false;
        }
    }
    return true;
}

// The Latin letters of U+00C0 to U+024F that the collator weighs at the first level exactly
// as plain letters, and that stand in no contraction: each with those letters in lower case,
// one (é, ü or ø as e, u and o in the root order; not ä, å and ö in Swedish, which are
// letters of their own) or two (ß as ss, æ as ae); empty for every other.
inline constexpr char32_t first_folded = 0xC0, last_folded = 0x24F;
struct LatinFold {
    char letters[2] = {};
    int count = 0;
};
using LatinFolds = std::array<LatinFold, last_folded - first_folded + 1>;

LatinFolds latinFolds(const UCollator* collator) {
    LatinFolds folds{};
    UErrorCode status = U_ZERO_ERROR;
    SetPointer contractions(uset_openEmpty()), expansions(uset_openEmpty());
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true,
                                      &status);
    if (U_FAILURE(status)) return folds;
    // Every character that stands in a contraction, as ICU lists them.
    SetPointer in_contractions(uset_openEmpty());
    const bool listed = forEachSetItem(contractions.get(), [&](std::u16string_view text, bool) {
        for (std::size_t at = 0; at < text.size();) {
            UChar32 c = 0;
            U16_NEXT(text.data(), at, text.size(), c);
            uset_add(in_contractions.get(), c);
        }
    });
    if (!listed) return folds;
    for (char32_t c = first_folded; c <= last_folded; ++c) {
        const auto code = static_cast<UChar32>(c);
        if (uset_contains(in_contractions.get(), code) || !u_isalpha(code)) continue;
        char16_t unit[2];
        std::int32_t length = 0;
        U16_APPEND_UNSAFE(unit, length, code);
        LatinFold& fold = folds[c - first_folded];
        for (char16_t letter = 'a'; letter <= 'z' && fold.count == 0; ++letter) {
            if (ucol_strcoll(collator, unit, length, &letter, 1) != UCOL_EQUAL) continue;
            fold = {{static_cast<char>(letter), 0}, 1};
        }
        if (fold.count != 0 || !uset_contains(expansions.get(), code)) continue;
        for (char16_t first = 'a'; first <= 'z' && fold.count == 0; ++first) {
            for (char16_t second = 'a'; second <= 'z'; ++second) {
                const char16_t pair[2] = {first, second};
                if (ucol_strcoll(collator, unit, length, pair, 2) != UCOL_EQUAL) continue;
                fold = {{static_cast<char>(first), static_cast<char>(second)}, 2};
                break;
            }
        }
    }
    return folds;
}

CollatorPointer openCollator(const std::string& language, UColAttributeValue strength,
                             UColAttributeValue numeric) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPointer collator(ucol_open(language.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, strength, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, numeric, &status);
    // The sort rules need spaces and punctuation weighed, whatever the language's default.
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_CASE_LEVEL, UCOL_OFF, &status);
    ucol_setAttribute(collator.get(), UCOL_CASE_FIRST, UCOL_OFF, &status);
    if (U_FAILURE(status)) return nullptr;
    return collator;
}

} // namespace

std::vector<std::string_view> splitLevels(std::string_view item) {
    std::vector<std::string_view> levels;
    LevelCursor cursor(item);
    for (std::string_view level; cursor.next(level);) levels.push_back(level);
    return levels;
}

LevelText readLevel(std::string_view level) {
    SortFormSplit split = splitSortForm(level);
    LevelText text;
    text.shown = unescaped(split.shown);
    text.sort = split.has_sort_form ? unescaped(split.sort) : text.shown;
    text.has_sort_form = split.has_sort_form;
    return text;
}

std::string writeLevel(std::string_view sort, std::string_view shown) {
    while (!sort.empty() && sort.back() == sort_form_mark) sort.remove_suffix(1);
    std::string level;
    if (!sort.empty()) {
        appendEscaped(sort, level);
        level.push_back(sort_form_mark);
    }
    appendEscaped(shown, level);
    return level;
}

std::optional<SortRule> parseSortRule(std::string_view name) {
    if (name == "word") return SortRule::word_by_word;
    if (name == "letter") return SortRule::letter_by_letter;
    return std::nullopt;
}

std::string_view sortRuleName(SortRule rule) {
    return rule == SortRule::letter_by_letter ? "letter" : "word";
}

const std::vector<std::string>& collationLanguages() {
    static const std::vector<std::string> languages = [] {
        std::vector<std::string> names;
        for (std::int32_t i = 0, n = ucol_countAvailable(); i < n; ++i) {
            names.emplace_back(ucol_getAvailable(i));
        }
        return names;
    }();
    return languages;
}

std::optional<std::string> parseCollationLanguage(std::string_view tag) {
    auto fold = [](char c) {
        if (c == '-') return '_';
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    auto same = [&](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [&](char x, char y) { return fold(x) == fold(y); });
    };
    if (tag.empty() || same(tag, "none")) return std::string();
    for (const std::string& name : collationLanguages()) {
        if (same(tag, name)) return name;
    }
    return std::nullopt;
}

std::optional<OrderSettings> parseOrderSettings(std::string_view sort_rule,
                                                std::string_view language) {
    std::optional<SortRule> rule = parseSortRule(sort_rule);
    std::optional<std::string> name = parseCollationLanguage(language);
    if (!rule || !name) return std::nullopt;
    return OrderSettings{*rule, *name};
}

// What an order holds: the collators of its language and the lowercasing of its language.
struct ItemOrder::Collators {
    OrderSettings settings;
    CollatorPointer order;   // tertiary strength, numeric digits: the parts of a level
    CollatorPointer primary; // primary strength, digits one by one: the folding
    CaseMapPointer lowercase;
    // What each byte is to the lowercasing pass: a capital A to Z, a character that the sort
    // rule leaves out or changes (the sort form mark, a hyphen, a space letter by letter), or
    // one for ICU to lowercase (from 0x80 on, and 'I' in Turkish); and a comma or an opening
    // parenthesis, which ends a part.
    static constexpr unsigned kind_capital = 1, kind_changed = 2, kind_other = 4, kind_cut = 8,
                              kind_unprintable = 16;
    unsigned char byte_kinds[256] = {};

    // Where each character of printable ASCII is one weight of its own in the order (see
    // printableAsciiIsPlain), two lowercased texts of it compare as the ranks of the first
    // bytes where they part, without ICU. The rank of each byte from 1 on; 0 for the bytes
    // that take ICU: digits, which compare by the numbers they make, capitals, and whatever
    // is not printable ASCII. `letters_last` tells that every other printable character
    // files before every letter, which lets a run of leading letters decide an order.
    mutable std::once_flag ranks_made;
    mutable bool ranked = false;
    mutable bool letters_last = false;
    mutable unsigned char ascii_ranks[256] = {};
    void makeRanks() const;
    bool haveRanks() const {
        std::call_once(ranks_made, [this] { makeRanks(); });
        return ranked;
    }
    // The order of two lowercased texts of printable ASCII, or nothing when ICU must tell.
    std::optional<int> compareRanked(std::string_view a, std::string_view b) const;
    // The order of two items as written, where they part inside the first part of their
    // heading and all before is printable ASCII that the sort rule leaves as it stands;
    // nothing when the whole comparison must tell.
    std::optional<int> compareLeading(std::string_view a, std::string_view b) const;
    // ICU's order of two lowercased texts; compareText takes the ranks where they tell.
    int compareUtf8(std::string_view a, std::string_view b) const;
    int compareText(std::string_view a, std::string_view b) const;

    // Found out at the first search, since ICU takes some milliseconds to tell.
    mutable std::once_flag plain_ascii_checked;
    mutable bool plain_ascii = false;
    mutable LatinFolds latin_folds{};
    bool plainAscii() const {
        std::call_once(plain_ascii_checked, [this] {
            plain_ascii = printableAsciiIsPlain(primary.get());
            if (plain_ascii) latin_folds = latinFolds(primary.get());
        });
        return plain_ascii;
    }

    void setByteKinds(bool turkic);
    void lower(std::string_view text, PreparedLevel& out) const;
    void prepare(std::string_view level, PreparedLevel& out) const;
    void cut(PreparedLevel& level) const;
    int compareLevels(PreparedLevel& a, PreparedLevel& b) const;
    void appendLevelKey(PreparedLevel& level, std::string& key) const;
};

void ItemOrder::Collators::setByteKinds(bool turkic) {
    for (int byte = 0; byte < 256; ++byte) {
        unsigned kind = 0;
        if (byte >= 'A' && byte <= 'Z') kind = kind_capital;
        if (byte >= 0x80 || (turkic && byte == 'I')) kind = kind_other;
        if (byte == sort_form_mark || byte == '-') kind = kind_changed;
        if (endsPart(static_cast<char16_t>(byte))) kind = kind_cut;
        if (byte == ' ' && settings.sort_rule == SortRule::letter_by_letter) kind = kind_changed;
        if (byte < 0x20 || byte == 0x7F) kind |= kind_unprintable;
        byte_kinds[byte] = static_cast<unsigned char>(kind);
    }
}

// Lowercases `text` into `level.lower`, and tells whether it is plain ASCII and whether its
// parts are pieces of it.
void ItemOrder::Collators::lower(std::string_view text, PreparedLevel& level) const {
    std::string& out = level.lower;
    // Plain ASCII, the common case, in one pass without branches.
    out.resize(text.size());
    char* to = out.data();
    unsigned seen = 0;
    for (const char c : text) {
        const unsigned kind = byte_kinds[static_cast<unsigned char>(c)];
        seen |= kind;
        *to++ = static_cast<char>(c + ((kind & kind_capital) ? 'a' - 'A' : 0));
    }
    level.ascii = !(seen & kind_other);
    level.printable = level.ascii && !(seen & kind_unprintable);
    level.sliced = level.ascii && !(seen & kind_changed);
    level.whole = level.sliced && !(seen & kind_cut) &&
                  (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (level.ascii) return;
    UErrorCode status = U_ZERO_ERROR;
    out.resize(text.size() + text.size() / 2 + 16);
    std::int32_t length = ucasemap_utf8ToLower(lowercase.get(), out.data(), length32(out.size()),
                                               text.data(), length32(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<std::size_t>(length));
        status = U_ZERO_ERROR;
        length = ucasemap_utf8ToLower(lowercase.get(), out.data(), length32(out.size()),
                                      text.data(), length32(text.size()), &status);
    }
    if (U_FAILURE(status)) {
        out.assign(text);
        return;
    }
    out.resize(static_cast<std::size_t>(length));
}

void ItemOrder::Collators::prepare(std::string_view level, PreparedLevel& out) const {
    lower(level, out);
    out.cut = false;
}

void ItemOrder::Collators::cut(PreparedLevel& level) const {
    if (level.cut) return;
    level.cut = true;
    const std::string_view sort = splitSortForm(level.lower).sort;
    const bool letter_by_letter = settings.sort_rule == SortRule::letter_by_letter;
    if (level.ascii) {
        cutParts(reinterpret_cast<const unsigned char*>(sort.data()), sort.size(), letter_by_letter,
                 level);
    } else {
        decodeUtf8(sort, level.decoded);
        cutParts(level.decoded.data(), level.decoded.size(), letter_by_letter, level);
    }
}

void ItemOrder::Collators::makeRanks() const {
    if (!plainAscii()) return;
    std::vector<char16_t> units;
    for (char16_t unit = 0x20; unit <= 0x7E; ++unit) {
        if ((unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9')) continue;
        if (byte_kinds[unit] & kind_other) continue;
        units.push_back(unit);
    }
    const auto collate = [this](char16_t x, char16_t y) {
        return ucol_strcoll(order.get(), &x, 1, &y, 1);
    };
    std::sort(units.begin(), units.end(),
              [&](char16_t x, char16_t y) { return collate(x, y) == UCOL_LESS; });
    for (std::size_t i = 0; i + 1 < units.size(); ++i) {
        if (collate(units[i], units[i + 1]) != UCOL_LESS) return; // two of equal weight
    }
    for (std::size_t i = 0; i < units.size(); ++i)
        ascii_ranks[units[i]] = static_cast<unsigned char>(i + 1);
    // Whether every character that is no letter, digits too, files before every letter.
    letters_last = true;
    for (char16_t unit = 0x20; unit <= 0x7E; ++unit) {
        const bool letter = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
        if (letter) {
            letters_last = letters_last && (unit <= 'Z' || ascii_ranks[unit] != 0);
            continue;
        }
        for (char16_t first = 'a'; first <= 'z' && letters_last; ++first)
            letters_last = collate(unit, first) == UCOL_LESS;
    }
    ranked = true;
}

std::optional<int> ItemOrder::Collators::compareRanked(std::string_view a,
                                                       std::string_view b) const {
    const std::size_t shared = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < shared && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return 0;
    // A run of digits goes on where the texts part: its number decides, which ICU reads.
    if (i > 0 && a[i - 1] >= '0' && a[i - 1] <= '9') return std::nullopt;
    const unsigned rank_a = i < a.size() ? ascii_ranks[static_cast<unsigned char>(a[i])] : 0;
    const unsigned rank_b = i < b.size() ? ascii_ranks[static_cast<unsigned char>(b[i])] : 0;
    if ((i < a.size() && rank_a == 0) || (i < b.size() && rank_b == 0)) return std::nullopt;
    // A text that ends where the other goes on files first.
    if (i == a.size()) return -1;
    if (i == b.size()) return 1;
    return rank_a < rank_b ? -1 : 1;
}

std::optional<int> ItemOrder::Collators::compareLeading(std::string_view a,
                                                        std::string_view b) const {
    // A space that begins the heading is no part of its first part.
    if ((!a.empty() && a[0] == ' ') || (!b.empty() && b[0] == ' ')) return std::nullopt;
    constexpr unsigned stops = kind_changed | kind_other | kind_cut | kind_unprintable;
    const std::size_t shared = std::min(a.size(), b.size());
    std::size_t i = 0;
    unsigned char lower_a = 0, lower_b = 0;
    for (; i < shared; ++i) {
        const auto byte_a = static_cast<unsigned char>(a[i]);
        const auto byte_b = static_cast<unsigned char>(b[i]);
        const unsigned kind_a = byte_kinds[byte_a], kind_b = byte_kinds[byte_b];
        if (((kind_a | kind_b) & stops) || byte_a == level_separator || byte_b == level_separator)
            return std::nullopt;
        lower_a = static_cast<unsigned char>(byte_a + ((kind_a & kind_capital) ? 'a' - 'A' : 0));
        lower_b = static_cast<unsigned char>(byte_b + ((kind_b & kind_capital) ? 'a' - 'A' : 0));
        if (lower_a != lower_b) break;
    }
    if (i == a.size() && i == b.size()) return 0; // the same but for case
    // A run of digits goes on where the texts part: its number decides, which ICU reads.
    if (i > 0 && a[i - 1] >= '0' && a[i - 1] <= '9') return std::nullopt;
    if (i == shared) {
        // One heading ends where the other goes on with a character of weight of its own.
        const std::string_view longer = i == a.size() ? b : a;
        const auto next = static_cast<unsigned char>(longer[i]);
        if ((byte_kinds[next] & stops) || next == level_separator) return std::nullopt;
        const auto lower =
            static_cast<unsigned char>(next + ((byte_kinds[next] & kind_capital) ? 'a' - 'A' : 0));
        if (ascii_ranks[lower] == 0) return std::nullopt;
        return i == a.size() ? -1 : 1;
    }
    const unsigned rank_a = ascii_ranks[lower_a], rank_b = ascii_ranks[lower_b];
    if (rank_a == 0 || rank_b == 0) return std::nullopt;
    return rank_a < rank_b ? -1 : 1;
}

int ItemOrder::Collators::compareUtf8(std::string_view a, std::string_view b) const {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = ucol_strcollUTF8(order.get(), a.data(), length32(a.size()),
                                                     b.data(), length32(b.size()), &status);
    return result == UCOL_EQUAL ? 0 : result == UCOL_LESS ? -1 : 1;
}

int ItemOrder::Collators::compareText(std::string_view a, std::string_view b) const {
    if (haveRanks()) {
        if (const std::optional<int> result = compareRanked(a, b)) return *result;
    }
    return compareUtf8(a, b);
}

int ItemOrder::Collators::compareLevels(PreparedLevel& a, PreparedLevel& b) const {
    if (a.whole && b.whole) {
        const int result = a.printable && b.printable ? compareText(a.lower, b.lower)
                                                      : compareUtf8(a.lower, b.lower);
        if (result != 0) return result;
        return compareRaised(a.lower, b.lower);
    }
    if (a.sliced && b.sliced) {
        // ICU compares the pieces as they are, as far as they are equal.
        PieceCursor pieces_a(a.lower), pieces_b(b.lower);
        std::string_view piece_a, piece_b;
        for (;;) {
            const bool more_a = pieces_a.next(piece_a), more_b = pieces_b.next(piece_b);
            if (!more_a || !more_b) {
                if (more_a != more_b) return more_a ? 1 : -1;
                return compareRaised(a.lower, b.lower);
            }
            const int result = a.printable && b.printable ? compareText(piece_a, piece_b)
                                                          : compareUtf8(piece_a, piece_b);
            if (result != 0) return result;
        }
    }
    cut(a);
    cut(b);
    const std::size_t shared = std::min(a.part_ends.size(), b.part_ends.size());
    std::int32_t start_a = 0, start_b = 0;
    for (std::size_t i = 0; i < shared; ++i) {
        const std::int32_t end_a = a.part_ends[i], end_b = b.part_ends[i];
        const UCollationResult result =
            ucol_strcoll(order.get(), a.parts.data() + start_a, end_a - start_a,
                         b.parts.data() + start_b, end_b - start_b);
        if (result != UCOL_EQUAL) return result == UCOL_LESS ? -1 : 1;
        start_a = end_a;
        start_b = end_b;
    }
    if (a.part_ends.size() != b.part_ends.size()) {
        return a.part_ends.size() < b.part_ends.size() ? -1 : 1;
    }
    return compareRaised(a.lower, b.lower);
}

void ItemOrder::Collators::appendLevelKey(PreparedLevel& level, std::string& key) const {
    cut(level);
    std::int32_t start = 0;
    for (const std::int32_t end : level.part_ends) {
        const std::size_t at = key.size();
        std::int32_t room = (end - start) * 4 + 16;
        for (int attempt = 0; attempt < 2; ++attempt) {
            key.resize(at + static_cast<std::size_t>(room));
            const std::int32_t length =
                ucol_getSortKey(order.get(), level.parts.data() + start, end - start,
                                reinterpret_cast<std::uint8_t*>(key.data() + at), room);
            if (length <= room) {
                key.resize(at + static_cast<std::size_t>(length));
                break;
            }
            room = length;
        }
        // A failed key would leave no closing 0 byte; give it an empty one.
        if (key.size() == at || key.back() != '\0') {
            key.resize(at);
            key.append("\x01\x01", 2).push_back('\0');
        }
        start = end;
    }
    key.push_back('\0');
    const std::size_t at = key.size();
    key.resize(at + level.lower.size());
    std::transform(level.lower.begin(), level.lower.end(), key.begin() + static_cast<long>(at),
                   [](char c) { return static_cast<char>(raised(c)); });
    key.push_back('\0');
}

ItemOrder::ItemOrder(std::unique_ptr<Collators> collators) : collators_(std::move(collators)) {}
ItemOrder::ItemOrder(ItemOrder&&) noexcept = default;
ItemOrder& ItemOrder::operator=(ItemOrder&&) noexcept = default;
ItemOrder::~ItemOrder() = default;

std::optional<ItemOrder> ItemOrder::make(const OrderSettings& settings) {
    std::optional<std::string> language = parseCollationLanguage(settings.language);
    if (!language) return std::nullopt;
    auto collators = std::make_unique<Collators>();
    collators->settings = {settings.sort_rule, *language};
    collators->order = openCollator(*language, UCOL_TERTIARY, UCOL_ON);
    collators->primary = openCollator(*language, UCOL_PRIMARY, UCOL_OFF);
    UErrorCode status = U_ZERO_ERROR;
    collators->lowercase.reset(ucasemap_open(language->c_str(), 0, &status));
    if (!collators->order || !collators->primary || U_FAILURE(status)) return std::nullopt;
    const std::string_view base = std::string_view(*language).substr(0, language->find('_'));
    collators->setByteKinds(base == "tr" || base == "az");
    return ItemOrder(std::move(collators));
}

const OrderSettings& ItemOrder::settings() const {
    return collators_->settings;
}

std::string ItemOrder::collationVersion() const {
    UVersionInfo version;
    ucol_getVersion(collators_->order.get(), version);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(version, text);
    return text;
}

int ItemOrder::compare(std::string_view a, std::string_view b) const {
    if (collators_->haveRanks()) {
        if (const std::optional<int> result = collators_->compareLeading(a, b)) return *result;
    }
    PreparedLevel& level_a = scratch(0);
    PreparedLevel& level_b = scratch(1);
    LevelCursor cursor_a(a), cursor_b(b);
    std::string_view text_a, text_b;
    for (;;) {
        const bool more_a = cursor_a.next(text_a), more_b = cursor_b.next(text_b);
        if (!more_a || !more_b) return static_cast<int>(more_a) - static_cast<int>(more_b);
        collators_->prepare(text_a, level_a);
        collators_->prepare(text_b, level_b);
        const int order = collators_->compareLevels(level_a, level_b);
        if (order != 0) return order;
    }
}

std::string ItemOrder::sortKey(std::string_view item) const {
    std::string key;
    appendSortKey(item, key);
    return key;
}

void ItemOrder::appendSortKey(std::string_view item, std::string& key) const {
    PreparedLevel& level = scratch(2);
    LevelCursor cursor(item);
    for (std::string_view text; cursor.next(text);) {
        collators_->prepare(text, level);
        collators_->appendLevelKey(level, key);
    }
    key.push_back('\0');
}

std::uint64_t ItemOrder::leadingLetters(std::string_view item) const {
    const Collators& c = *collators_;
    if (!c.haveRanks() || !c.letters_last) return 0;
    constexpr std::size_t most = 9; // of 7 bits each
    const std::size_t length = std::min(item.size(), most);
    std::uint64_t packed = 0;
    std::size_t i = 0;
    for (; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(item[i]);
        const unsigned kind = c.byte_kinds[byte];
        const bool letter = (byte >= 'a' && byte <= 'z') || (kind & Collators::kind_capital);
        if (!letter || (kind & Collators::kind_other)) break;
        const auto lower = static_cast<unsigned char>(byte | 0x20);
        packed = packed << 7 | c.ascii_ranks[lower];
    }
    if (i == 0) return 0;
    if (i < item.size()) {
        // What follows the letters must be printable ASCII (no mark joins the last letter),
        // and, where the letters are fewer than packed, file before every letter as it stands.
        const auto byte = static_cast<unsigned char>(item[i]);
        const unsigned kind = c.byte_kinds[byte];
        if (kind & (Collators::kind_other | Collators::kind_unprintable)) return 0;
        if (i < most && c.settings.sort_rule == SortRule::letter_by_letter &&
            (byte == ' ' || byte == '-'))
            return 0;
    }
    return packed << (7 * (most - i));
}

std::string ItemOrder::primaryKey(std::string_view text) const {
    std::u16string utf16;
    decodeUtf8(text, utf16);
    std::string key(utf16.size() * 3 + 8, '\0');
    std::int32_t length = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        length = ucol_getSortKey(collators_->primary.get(), utf16.data(), length32(utf16.size()),
                                 reinterpret_cast<std::uint8_t*>(key.data()), length32(key.size()));
        if (length <= length32(key.size())) break;
        key.resize(static_cast<std::size_t>(length));
    }
    key.resize(static_cast<std::size_t>(std::max(length - 1, 0)));
    return key;
}

bool ItemOrder::containsAtPrimary(std::string_view text, std::string_view pattern) const {
    return PrimarySearch(*this, pattern).foundIn(text);
}

struct PrimarySearch::State {
    const UCollator* collator;
    std::u16string pattern;
    std::u16string text;
    SearchPointer search; // opened on the first text
    // A pattern of printable ASCII in a language where that matches as its letters do,
    // lowercased: found in a text of printable ASCII without ICU.
    bool plain = false;
    const LatinFolds* folds = nullptr; // with `plain`: the accented letters that fold too
    std::string lower_pattern;
    std::string lower_text;
};

namespace {

// How a text folds to printable ASCII: not at all (it holds a character that `folds` lacks),
// exactly (each accented letter weighs as one plain letter, so the folded text holds a
// pattern exactly where ICU finds it), or with expansions (a letter such as ß that weighs as
// two: ICU finds a pattern only where the folded text holds it, but not everywhere).
enum class Folding { none, exact, with_expansions };

// `text` lowercased into `out`, each accented letter as `folds` has it. No letter folds to
// more bytes than it takes, so `out` is made as long as the text first; runs of printable
// ASCII go sixteen bytes at a time.
Folding foldPlainLatin(std::string_view text, const LatinFolds& folds, std::string& out) {
    out.resize(text.size());
    char* to = out.data();
    Folding folding = Folding::exact;
    for (std::size_t at = 0; at < text.size();) {
        if (at + 16 <= text.size() && lowerPrintable16(text.data() + at, to)) {
            to += 16;
            at += 16;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (!isPrintableAscii(byte)) return Folding::none;
            *to++ = lowerAscii(static_cast<char>(byte));
            ++at;
            continue;
        }
        auto next = static_cast<std::int32_t>(at);
        UChar32 c = 0;
        U8_NEXT(text.data(), next, static_cast<std::int32_t>(text.size()), c);
        if (c < static_cast<UChar32>(first_folded) || c > static_cast<UChar32>(last_folded))
            return Folding::none;
        const LatinFold& fold = folds[static_cast<std::size_t>(c) - first_folded];
        const auto letters = static_cast<std::size_t>(fold.count);
        if (letters == 0 || letters > static_cast<std::size_t>(next) - at) return Folding::none;
        if (letters == 2) folding = Folding::with_expansions;
        std::memcpy(to, fold.letters, letters);
        to += letters;
        at = static_cast<std::size_t>(next);
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return folding;
}

} // namespace

PrimarySearch::PrimarySearch(const ItemOrder& order, std::string_view pattern)
    : state_(std::make_unique<State>()) {
    state_->collator = order.collators_->primary.get();
    decodeUtf8(pattern, state_->pattern);
    state_->plain =
        lowerPrintableAscii(pattern, state_->lower_pattern) && order.collators_->plainAscii();
    state_->folds = &order.collators_->latin_folds;
}
PrimarySearch::PrimarySearch(PrimarySearch&&) noexcept = default;
PrimarySearch& PrimarySearch::operator=(PrimarySearch&&) noexcept = default;
PrimarySearch::~PrimarySearch() = default;

bool PrimarySearch::foundIn(std::string_view text) {
    State& state = *state_;
    if (state.pattern.empty()) return true;
    // Most texts are printable ASCII and accented Latin letters that weigh as plain ones:
    // folded, they hold the pattern exactly where ICU's search at the first level finds it;
    // with a letter that weighs as two, a folded text without the pattern is no match.
    if (state.plain) {
        const AsciiFind ascii = findLowerAscii(text, state.lower_pattern);
        if (ascii != AsciiFind::not_ascii) return ascii == AsciiFind::found;
        const Folding folding = foldPlainLatin(text, *state.folds, state.lower_text);
        if (folding != Folding::none &&
            state.lower_text.find(state.lower_pattern) == std::string::npos)
            return false;
        if (folding == Folding::exact) return true;
    }
    decodeUtf8(text, state.text);
    if (state.text.empty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    if (state.search) {
        usearch_setText(state.search.get(), state.text.data(), length32(state.text.size()),
                        &status);
    } else {
        state.search.reset(usearch_openFromCollator(
            state.pattern.data(), length32(state.pattern.size()), state.text.data(),
            length32(state.text.size()), state.collator, nullptr, &status));
    }
    if (U_FAILURE(status)) return false;
    const std::int32_t at = usearch_first(state.search.get(), &status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

std::string normalizeNfc(std::string_view text) {
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(length32(text.size()))));
    std::string out;
    if (U_FAILURE(status)) return utf16.toUTF8String(out);
    icu::UnicodeString normal = nfc->normalize(utf16, status);
    if (U_FAILURE(status)) return utf16.toUTF8String(out);
    return normal.toUTF8String(out);
}

bool isAcceptableInItem(char32_t c) {
    if (c > 0x10FFFF) return false;
    const auto code = static_cast<UChar32>(c);
    switch (u_charType(code)) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK: return false;
    default: break;
    }
    const auto width =
        static_cast<UEastAsianWidth>(u_getIntPropertyValue(code, UCHAR_EAST_ASIAN_WIDTH));
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return false;
    return !u_hasBinaryProperty(code, UCHAR_EMOJI_PRESENTATION) &&
           !u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

} // namespace kestralo
