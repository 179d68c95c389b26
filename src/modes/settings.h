// The settings of an index: the sort rule and the collation language of its order, shown
// and changed in a box of their own, saved with the index.
#pragma once

#include "state.h"

#include <string>

namespace kestralo {

// Puts `settings` in force for the index: its order, and its list sorted by it. Settings
// whose collation ICU cannot open leave the index in the root order, word by word.
void useSettings(ProgramState& state, const OrderSettings& settings);
// The settings box of the Utilities menu.
void editSettings(ProgramState& state);
// The values as the box shows them: "word by word" or "letter by letter", and the
// language's tag or "none (root order)". About names the sort rule so too.
std::string sortRuleText(SortRule rule);
std::string collationText(const std::string& language);

} // namespace kestralo
