// Which entries a search or a filtered listing takes: texts compared as the order's first
// level compares them, page numbers as whole numbers among the references.
#pragma once

#include "entry.h"

#include <string_view>

namespace kestralo {

// True when `needle` occurs in `text`, ignoring what the order's first level ignores
// (case, accents); an empty needle occurs in any text but an empty one.
bool containsText(std::string_view text, std::string_view needle);
// 1 when `sub` occurs in `host` as a whole number: no digit right before or after it.
int holdsWholeNumber(std::string_view host, std::string_view sub);
// The entries the Page and Item listings take: those whose references cover `page` (12-15
// covers 13, xi-xiv covers xii) or hold it as a whole number; `text` within the item.
bool pageMatches(const Entry* rec, std::string_view page);
bool itemMatches(const Entry* rec, std::string_view text);

} // namespace kestralo
