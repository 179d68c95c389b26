// The index as the exports show it: one line per level of an item (heading, sub-heading and
// further down to the entry's last level), twins joined, a missing heading made for its
// sub-entries, and the letter groups.
#pragma once

#include "entry.h"
#include "page_numbers.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

struct IndexLine {
    int level = 0;               // 0 heading, 1 sub-heading, and so on
    std::string_view text;       // the shown text of this level (no sort form, no escapes)
    std::string_view sort;       // this level's sort form, empty when it has none
    std::string_view references; // the entry's references, its twins' joined in
    bool made = false;           // a heading the index lacks, made for the sub-entries below
    char group = 0;              // the letter group, 'A' to 'Z', or 0 for the symbols
    std::array<std::string_view, max_levels> path; // the shown texts of the item's levels
                                                   // down to here
};

// The entries an export takes, in list order: every entry of a list, or those with a
// reference that covers a page (a range or "f." covers the pages it spans), or those whose
// item holds a text as the Item listing finds it.
struct EntrySelection {
    const Entry* first = nullptr;
    std::optional<Page> page = std::nullopt;
    const char* item = nullptr;

    // The first selected entry from `rec` on, `rec` itself included; null at the end.
    const Entry* from(const Entry* rec) const {
        if (!page && !item) return rec;
        while (rec && !selects(rec)) rec = rec->next;
        return rec;
    }
    const Entry* begin() const { return from(first); }
    const Entry* after(const Entry* rec) const { return from(rec->next); }

  private:
    bool selects(const Entry* rec) const;
};

// The lines of entries in their order, one at a time, without a list of them all. The
// texts are views of the entries' own, which must outlive the walk, or of the walk's own,
// which last until the next line.
class IndexLineWalk {
  public:
    explicit IndexLineWalk(const EntrySelection& entries)
        : entries_(entries), coming_(entries.begin()) {}
    // The next line into `line`; false when there is none.
    bool next(IndexLine& line);

  private:
    bool nextEntry();

    EntrySelection entries_;
    const Entry* coming_;                         // the first entry whose lines have not started
    std::vector<std::string_view> levels_;        // the levels of the entry being given
    std::array<std::string, max_levels> shown_{}; // their shown texts
    std::array<std::string, max_levels> sort_{};  // their sort forms
    int level_ = 0;                               // the next of its levels to give
    std::string_view references_;                 // its references and those of its twins
    std::string joined_;
    char group_ = 0;
};

// Whether two items (or levels) are the same in the entry order, which is whether they
// differ only in case: texts of ASCII alone are told so without the collation, where the
// language lowercases ASCII as English does.
bool sameItem(std::string_view a, std::string_view b);

// The letter group of a heading (its sort text): the letter it starts with, accents and
// case aside, at the first level of the entry order; 0 when it starts with anything else.
char letterGroup(std::string_view heading);

} // namespace kestralo
