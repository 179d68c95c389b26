// The shape of an item as the forms and import store it: its blanks, its empty levels, and
// the level moves that the entry form's keys make.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestralo {

// The item as it is stored: the blanks at either end of each level dropped and every run
// of blanks made one ("  maps ^ portolan  charts" is "maps^portolan charts").
std::string cleanItem(std::string_view item);
// Whether an item begins or ends with a caret or has an empty level between two ("a^^b").
bool hasEmptyLevel(std::string_view item);
// The heading path that a next sub-entry of `item` starts with: its levels but the last
// (its one level when it has only one), then a caret. "maps^portolan" and "maps" give
// "maps^".
std::string carriedPath(std::string_view item);
// The item with its first two levels swapped, the others where they are; nothing for an
// item of one level.
std::optional<std::string> flippedLevels(std::string_view item);

} // namespace kestralo
