#include "indexlines.h"

#include "collation.h"
#include "cp437.h"
#include "filters.h"
#include "page_references.h"
#include "store.h"

#include <algorithm>

namespace kestralo {

char letterGroup(std::string_view heading) {
    if (heading.empty()) return 0;
    const auto first = static_cast<unsigned char>(heading[0]);
    if (first < 0x80) {
        if (first >= 'a' && first <= 'z') return static_cast<char>(first - 'a' + 'A');
        return first >= 'A' && first <= 'Z' ? static_cast<char>(first) : 0;
    }
    // A letter beyond ASCII files with the letter whose weight its own begins with: "É" with
    // E, "Æ" with A. The weights of the letters are those of the order in use.
    struct Letters {
        OrderSettings settings;
        std::array<std::string, 26> keys;
    };
    static Letters letters{{SortRule::word_by_word, "\x01"}, {}};
    const ItemOrder& order = entryOrder();
    if (letters.settings.language != order.settings().language) {
        letters.settings = order.settings();
        for (int k = 0; k < 26; ++k)
            letters.keys[k] = order.primaryKey(std::string(1, static_cast<char>('a' + k)));
    }
    char32_t c;
    const size_t taken = decodeUtf8(heading, c);
    const std::string key = order.primaryKey(heading.substr(0, taken));
    if (key.empty()) return 0;
    // The longest key that begins it: a language may weigh a letter as one of its own.
    int best = -1;
    for (int k = 0; k < 26; ++k) {
        const std::string& letter = letters.keys[k];
        if (!letter.empty() && key.starts_with(letter) &&
            (best < 0 || letter.size() > letters.keys[best].size()))
            best = k;
    }
    return best < 0 ? 0 : static_cast<char>('A' + best);
}

namespace {

bool asciiOnly(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the order's language lowercases ASCII letters as English does: the Turkic ones
// make "I" the dotless "ı".
bool englishCase(const OrderSettings& settings) {
    const std::string& language = settings.language;
    return !(language.starts_with("tr") || language.starts_with("az"));
}

} // namespace

bool sameItem(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Lowercasing keeps every character and the lengths of equal fronts: a text that is the
    // front of the other, or two that first part on ASCII letters of their own, differ.
    const size_t common = std::min(a.size(), b.size());
    size_t first = 0;
    while (first < common && a[first] == b[first]) ++first;
    if (first == common) return false;
    const bool english = englishCase(entryOrder().settings());
    const auto x = static_cast<unsigned char>(a[first]), y = static_cast<unsigned char>(b[first]);
    if (english && x < 0x80 && y < 0x80 && lowerAscii(a[first]) != lowerAscii(b[first]))
        return false;
    if (english && asciiOnly(a) && asciiOnly(b)) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (lowerAscii(a[k]) != lowerAscii(b[k])) return false;
        return true;
    }
    return compareItems(a, b) == 0;
}

bool EntrySelection::selects(const Entry* rec) const {
    return (!page || coversPage(readPagesText(rec->references), *page)) &&
           (!item || itemMatches(rec, item));
}

bool IndexLineWalk::next(IndexLine& line) {
    if (level_ == static_cast<int>(levels_.size()) && !nextEntry()) return false;
    const int count = static_cast<int>(levels_.size());
    for (int level = 0; level < max_levels; ++level)
        line.path[level] = level < count ? std::string_view(shown_[level]) : std::string_view();
    line.level = level_;
    line.text = shown_[level_];
    line.sort = sort_[level_];
    line.made = level_ < count - 1;
    line.group = group_;
    line.references = line.made ? std::string_view() : references_;
    ++level_;
    return true;
}

bool IndexLineWalk::nextEntry() {
    if (!coming_) return false;
    const Entry* rec = coming_;
    coming_ = entries_.after(rec);
    // Its twins follow it: their references join its own, and they give no lines.
    references_ = rec->references;
    bool joined = false;
    for (; coming_ && sameItem(rec->description, coming_->description);
         coming_ = entries_.after(coming_)) {
        const Entry* twin = coming_;
        if (twin->references.empty()) continue;
        if (references_.empty()) {
            references_ = twin->references;
            continue;
        }
        // Read as one pages text: the cross-references of both after the pages of both.
        joined_ =
            joinPagesTexts(joined ? std::string_view(joined_) : references_, twin->references);
        joined = true;
        references_ = joined_;
    }
    const bool first = levels_.empty();
    std::vector<std::string_view> levels = splitLevels(rec->description);
    if (levels.size() > static_cast<size_t>(max_levels)) {
        // More levels than an entry holds: the last takes the rest, carets and all.
        const auto start =
            static_cast<size_t>(levels[max_levels - 1].data() - rec->description.data());
        levels.resize(max_levels);
        levels.back() = std::string_view(rec->description).substr(start);
    }
    // How many of the leading levels the lines above already show: those equal in the
    // entry order to the levels of the item above.
    int shown = 0;
    const int count = static_cast<int>(levels.size());
    for (; shown < count - 1 && shown < static_cast<int>(levels_.size()); ++shown)
        if (!sameItem(levels_[shown], levels[shown])) break;
    levels_ = std::move(levels);
    for (int level = 0; level < count; ++level) {
        LevelText text = readLevel(levels_[level]);
        shown_[level] = std::move(text.shown);
        sort_[level] = text.has_sort_form ? std::move(text.sort) : std::string();
    }
    if (shown == 0) {
        // A new heading: its letter group, or the one before it for a heading that
        // starts with no letter and follows the letters.
        const char letter = letterGroup(sort_[0].empty() ? shown_[0] : sort_[0]);
        if (letter || first || group_ == 0) group_ = letter;
    }
    level_ = shown;
    return true;
}

} // namespace kestralo
