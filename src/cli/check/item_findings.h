// What check learns of the items before it reports, in one pass over them: each entry's
// shape, whether it is a twin of the one before, its near twin, and which texts the index
// holds as items or headings of sub-entries. Texts are the same or near as the entry order
// sees them: the same sort key, or the same primary keys level by level once the runs of
// blanks are set aside.
#pragma once

#include "entry.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestralo {

class ItemFacts {
  public:
    explicit ItemFacts(std::span<const Entry* const> entries);

    // The item's bytes, and the place of its first caret or -1.
    std::string_view item(size_t entry) const { return entries_[entry]->description; }
    int caret(size_t entry) const { return facts_[entry].caret; }
    // Whether the item equals that of the entry before it in the entry order.
    bool twinBefore(size_t entry) const { return facts_[entry].twin; }
    // Blanks at either end of one of its levels, or two together.
    bool badBlanks(size_t entry) const { return facts_[entry].bad_blanks; }
    // Whether the entry is a sub-entry whose heading is the same bytes as the item of the
    // entry before it, or as the heading of that entry.
    bool headingMetBefore(size_t entry) const { return facts_[entry].heading_met; }
    // The first entry whose item folds to the same text (accents, case and runs of blanks
    // aside) when its item is neither the same bytes nor a twin of this one, else -1.
    int nearTwin(size_t entry) const { return facts_[entry].near; }
    // Whether some item, or the heading of some sub-entry, equals `text` in the entry order.
    bool names(std::string_view text) const;

  private:
    struct Facts {
        int near = -1;
        int caret = -1;
        bool twin = false;
        bool bad_blanks = false;
        bool heading_met = false;
    };

    std::span<const Entry* const> entries_;
    std::vector<Facts> facts_;
    // The sort keys of the items and of the headings of sub-entries.
    std::unordered_set<std::string> named_;
};

// The folded form of an item by which near twins are found: for each level, the order's
// primary keys of its sort text and of its shown text (when it has a sort form), the
// blanks around them and their runs set aside, a zero byte after each.
std::string foldedItem(std::string_view item);
// Whether some level of the item has a blank at either end or two blanks together.
bool hasBadBlanks(std::string_view item);

} // namespace kestralo
