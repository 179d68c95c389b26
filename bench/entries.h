// Index entries as a long index has them, made the same way for every benchmark: item
// texts of one to three words, a fifth of them sub-entries under a heading, in mixed
// case and now and then with an accented letter; references of one page, a range or two
// pages. The same seed gives the same entries.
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

} // namespace kestralo::bench
