// Near twins: entries whose items differ only in accents, case or spacing.
#pragma once

#include "header.h"

#include <span>
#include <vector>

namespace kestralo {

// For each entry, the first entry of the list whose item folds to the same text (accents,
// case and runs of blanks aside) when that entry's item is neither the same bytes nor a
// twin of this one, else -1. `twin_before[i]` tells that entry i is a twin of entry i - 1.
std::vector<int> nearTwins(std::span<const index_item* const> entries,
                           const std::vector<bool>& twin_before);

} // namespace kestralo
