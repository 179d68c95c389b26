// Listings written out in full and a typed-ahead keyboard, shared by the listing,
// print menu, terminal and printer tests.
#pragma once

#include "entry.h"
#include "headless.h"

#include <string>
#include <vector>

namespace kestralo::test {

// The entries of the formatted example, as "item|references".
inline const char* const fruit_entries[] = {"Apple|12",      "Fruit|3",        "Fruit^apples|7",
                                            "Fruit^pears|9", "Fruit^plums|11", "Grape|5"};

// Their formatted listing titled BOOK.IDX at 20 lines a page: two pages, the second
// opening with the continuation line.
inline const std::string fruit_listing_p20 =
    "\n\n\n\n\n\n"
    "       * * BOOK.IDX * *\n"
    "\n"
    "     Apple. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .12\n"
    "     Fruit. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 3\n"
    "          apples. . . . . . . . . . . . . . . . . . . . . . . . . . . . . 7\n"
    "          pears . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 9\n"
    "\n"
    "                                      (1)\n"
    "\n\n\n\n\n\n"
    "\n\n\n\n\n\n"
    "     Fruit (continued...)\n"
    "          plums . . . . . . . . . . . . . . . . . . . . . . . . . . . . .11\n"
    "     Grape. . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 5\n"
    "\n\n\n"
    "\n"
    "                                      (2)\n"
    "\n\n\n\n\n\n";

// The same bytes with every line feed stored as carriage return and line feed.
inline std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Keys typed ahead of time: none of them arrives while a listing polls the keyboard.
// The message line is recorded at every poll, to follow a listing's progress.
struct TypedAhead : HeadlessBackend {
    std::vector<std::string> progress;
    bool keyWaiting() override {
        ++polls;
        progress.push_back(rowText(2));
        return false;
    }
    bool showed(const std::string& text) const {
        for (const std::string& row : progress)
            if (row.compare(1, text.size(), text) == 0) return true;
        return false;
    }
};

} // namespace kestralo::test
