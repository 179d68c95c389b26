// Listings written out in full, shared by the listing, terminal and printer tests.
#pragma once

#include <string>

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

} // namespace kestralo::test
