// Which entries a search or a filtered listing takes: texts compared as the order
// compares their letters, page numbers as whole numbers among the references.
#pragma once

#include "entry.h"

#include <cstddef>

namespace kestralo {

// A text as find compares it: the primary weights of its letters, so that case and accents
// fall away and a ligature stands for its two letters.
struct Folded {
    unsigned char weights[2 * 36];
    size_t length;
};

// The first `capacity` bytes of `text` at most, to their zero, folded.
Folded fold(const char* text, std::size_t capacity);
// True when `needle` occurs in `text`; an empty needle occurs in any text but an empty one.
bool holds(const Folded& text, const Folded& needle);

// 1 when str2 occurs in str1, letters matched whatever their case or accents.
int containsText(const char* str1, const char* str2);
// 1 when `sub` occurs in `host` as a whole number: no digit right before or after it.
int holdsWholeNumber(const char* host, const char* sub);
// The entries the Page and Item listings take: `page` among the references as a whole
// number, `text` within the item.
bool pageMatches(const Entry* rec, const char* page);
bool itemMatches(const Entry* rec, const char* text);

} // namespace kestralo
