// What check learns of the "see" references before it reports: which items refer on with
// a "see" and nothing else (a reference to one of them sends the reader on a second time),
// and the circles of "see" references, which send the reader round for ever. Items are
// the same as the entry order sees them.
#pragma once

#include "entry.h"
#include "item_findings.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestralo {

class SeeFacts {
  public:
    SeeFacts(std::span<const Entry* const> entries, const ItemFacts& items);

    // Whether `target` names an item whose entries hold a "see" and nothing else, with no
    // sub-entry below it, that lies on no circle (the circle is reported instead).
    bool blind(std::string_view target) const;
    // The circle of "see" references that starts at this entry, as "A -> B -> A", or
    // empty. A circle is told once, at its item that comes first in the entry order.
    std::string_view circleAt(size_t entry) const;

  private:
    struct Node {
        size_t entry = 0;            // the first entry of the item
        std::vector<size_t> targets; // the nodes its "see" references name
        std::vector<std::string> target_keys;
        bool see_only = false;
        bool on_circle = false;
    };

    void findCircles(std::span<const Entry* const> entries);

    std::vector<Node> nodes_;                         // in the entry order
    std::unordered_map<std::string, size_t> node_of_; // by sort key
    std::unordered_map<size_t, std::string> circles_; // by the entry they are told at
};

// Whether a pages text may hold a cross-reference: "see" in some case somewhere in it.
bool mayHoldSee(std::string_view text);

} // namespace kestralo
