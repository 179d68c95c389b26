// What check learns of the items before it reports, in two passes over them: each entry's
// shape, whether it is a twin of the one before, its near twin, and which texts the index
// holds as items or headings of sub-entries.
#pragma once

#include "entry.h"
#include "hash_slots.h"
#include "item_fold.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestralo {

// The part of an item before its first caret, as the entry order takes a text.
// A field of its own, zeros behind the text, as compareItems reads it.
struct HeadingText {
    char text[sizeof(Entry::description)] = {};
    HeadingText(const char* item, int caret);
};

class ItemFacts {
  public:
    explicit ItemFacts(std::span<const Entry* const> entries);

    // The item's bytes, and the place of its first caret or -1.
    std::string_view item(size_t entry) const {
        return {entries_[entry]->description, facts_[entry].size};
    }
    int caret(size_t entry) const { return facts_[entry].caret; }
    // Whether the item equals that of the entry before it in the entry order.
    bool twinBefore(size_t entry) const { return facts_[entry].twin; }
    // Blanks at either end of its heading, sub-heading or sub-sub-heading, or two together.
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
        int near;
        unsigned char size;
        signed char caret;
        bool twin : 1;
        bool bad_blanks : 1;
        bool heading_met : 1;
    };
    // Nodes are the texts the table holds: `entry` for an item, entries + `entry` for the
    // heading of a sub-entry. A slot holds the one node of a folded form, or a group once
    // the form has more: its first item, the node that made it, and the others after it,
    // chained through `members_`.
    struct Group {
        int first_item;
        int first_node;
        int more; // the last member added, or -1
    };
    struct Member {
        int node;
        int next;
    };
    // An entry read ahead of the one worked on: its folded item and the hash of that.
    struct Pending {
        ItemWords words;
        unsigned char size;
        FoldedItem key;
        std::uint64_t hash;
    };

    // Reads entry `i` into `pending`: its shape, its folded item, whether it is a twin of
    // the entry read before it.
    void read(size_t i, Pending& pending, const Pending* before);
    // Puts entry `i` in the group of its folded item, and its heading in that of its own.
    void place(size_t i, const Pending& pending);
    // The slot that holds the nodes of a folded text, or the empty one where they would go.
    size_t slotOf(std::uint64_t hash, std::string_view fold) const;
    // The first item, and the first node, of the form whose slot holds `held`; -1 when
    // there is none.
    int firstItem(std::uint32_t held) const;
    int firstNode(std::uint32_t held) const;
    // Adds `node` to the form of `slot`, whose hash is `hash`.
    void join(size_t slot, std::uint64_t hash, int node);
    bool isItem(int node) const { return static_cast<size_t>(node) < entries_.size(); }
    // The text of an item or of a heading.
    std::string_view nodeText(int node) const;
    // Whether the heading of `entry` is the same bytes as the item or heading of the entry
    // before it.
    bool headingBytesBefore(size_t entry, const Pending& pending, const Pending& before) const;

    std::span<const Entry* const> entries_;
    std::vector<Facts> facts_;
    // Of each folded form, a node + 1 or `group_bit` and a group.
    HashSlots slots_;
    std::vector<Group> groups_;
    std::vector<Member> members_;
};

} // namespace kestralo
