// Index entries as a long index has them, made the same way for every benchmark: item
// texts of one to three words, a fifth of them sub-entries under a heading, in mixed
// case and now and then with an accented letter; references of one page, a range or two
// pages. The same seed gives the same entries. LongHeadingMaker makes the headings of a
// long index, 60 to 120 characters, accented in every fifth one.
#pragma once

#include "store.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace kestralo::bench {

class EntryMaker {
  public:
    explicit EntryMaker(unsigned seed) : random_(seed) {}

    // The texts of the next entry into `rec`.
    void make(Entry* rec) {
        std::string item = words(1 + pick(3));
        if (pick(5) == 0) {
            item.push_back('^');
            item += words(1 + pick(2));
        }
        rec->description = item;
        int page = 1 + pick(1200);
        switch (pick(3)) {
        case 0: rec->references = std::to_string(page); break;
        case 1:
            rec->references = std::to_string(page) + "-" + std::to_string(page + 1 + pick(9));
            break;
        default:
            rec->references = std::to_string(page) + ", " + std::to_string(page + 2 + pick(300));
        }
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string word() {
        static const char* const syllables[] = {
            "ka",  "lo", "mer", "ti", "san", "bra", "ve", "qu",  "do", "ren", "ul", "fi",
            "gor", "es", "ha",  "nu", "pel", "zo",  "wa", "cri", "te", "yon", "bi", "ox"};
        std::string w;
        for (int n = 2 + pick(2); n > 0; --n) w += syllables[pick(24)];
        if (pick(3) == 0) w[0] = static_cast<char>(w[0] - 32);
        if (pick(40) == 0) w.replace(w.size() / 2, 1, "é");
        return w;
    }

    std::string words(int n) {
        std::string out = word();
        while (--n > 0) {
            out.push_back(' ');
            out += word();
        }
        out.resize(std::min<size_t>(out.size(), 30));
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0xC0)
            out.pop_back();
        return out;
    }

    std::mt19937 random_;
};

// Headings of a history of cartography's length: words of syllables, now and then a name
// with its comma, accented letters in every fifth one, a fifth of them with a sub-entry.
class LongHeadingMaker {
  public:
    explicit LongHeadingMaker(unsigned seed) : random_(seed) {}

    std::string make() {
        const std::size_t length = 60 + static_cast<std::size_t>(pick(61));
        const bool accented = count_++ % 5 == 0;
        std::string item;
        std::size_t characters = 0;
        while (characters < length) {
            if (characters > 0) {
                const bool comma = characters > 8 && pick(8) == 0;
                item += comma ? ", " : " ";
                characters += comma ? 2 : 1;
            }
            item += word(accented, characters);
        }
        if (pick(5) == 0) {
            std::size_t sub_characters = 0;
            item.push_back('^');
            item += word(false, sub_characters);
            item.push_back(' ');
            item += word(false, sub_characters);
        }
        return item;
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // A word of two to four syllables; `characters` counts what it adds.
    std::string word(bool accented, std::size_t& characters) {
        static const char* const syllables[] = {
            "ka",  "lo", "mer", "ti", "san", "bra", "ve", "qu",  "do", "ren", "ul", "fi",
            "gor", "es", "ha",  "nu", "pel", "zo",  "wa", "cri", "te", "yon", "bi", "ox"};
        static const char* const accents[] = {"é", "ü", "ø", "ł", "ñ", "å", "ç", "ô", "ß", "æ"};
        std::string w;
        for (int n = 2 + pick(3); n > 0; --n) w += syllables[pick(24)];
        if (pick(3) == 0) w[0] = static_cast<char>(w[0] - 32);
        characters += w.size();
        if (accented && pick(3) == 0) w.replace(w.size() / 2, 1, accents[pick(10)]);
        return w;
    }

    std::mt19937 random_;
    int count_ = 0;
};

// The two sets the benchmarks take as an argument: 0 for EntryMaker's entries, 1 for long
// headings with EntryMaker's references.
enum class EntrySet { entries = 0, long_headings = 1 };

inline const char* entrySetName(EntrySet set) {
    return set == EntrySet::entries ? "entries" : "long headings";
}

class SetMaker {
  public:
    SetMaker(EntrySet set, unsigned seed) : set_(set), entries_(seed), headings_(seed) {}

    void make(Entry* rec) {
        entries_.make(rec);
        if (set_ == EntrySet::long_headings) rec->description = headings_.make();
    }

  private:
    EntrySet set_;
    EntryMaker entries_;
    LongHeadingMaker headings_;
};

} // namespace kestralo::bench
