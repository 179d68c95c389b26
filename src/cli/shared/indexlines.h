// The index as the exports show it: one line per heading, sub-heading and
// sub-sub-heading, twins joined, a missing heading made for its sub-entries, and the
// letter groups.
#pragma once

#include "entry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

inline constexpr int max_levels = 3;

// The parts of an item: the text before the first caret, the next part, and the rest
// (further carets stay in the third part as text).
struct ItemLevels {
    std::array<std::string_view, max_levels> part;
    int count = 0;
};
ItemLevels itemLevels(std::string_view item);

struct IndexLine {
    int level = 0;               // 0 heading, 1 sub-heading, 2 sub-sub-heading
    std::string_view text;       // this level's part of the item, code page 437 bytes
    std::string_view references; // the entry's references, its twins' joined with ", "
    bool made = false;           // a heading the index lacks, made for the sub-entries below
    char group = 0;              // the letter group, 'A' to 'Z', or 0 for the symbols
    std::array<std::string_view, max_levels> path; // the parts of the item down to here
};

// The entries an export takes, in list order: every entry of a list, or those that refer
// to a page or whose item holds a text, as the listings select them.
struct EntrySelection {
    const Entry* first = nullptr;
    const char* page = nullptr;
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
// texts are views of the entries' own, which must outlive the walk; the references of
// twins, joined, are the walk's own and last until the next line.
class IndexLineWalk {
  public:
    explicit IndexLineWalk(const EntrySelection& entries)
        : entries_(entries), coming_(entries.begin()) {}
    // The next line into `line`; false when there is none.
    bool next(IndexLine& line) {
        if (level_ == parts_.count() && !nextEntry()) return false;
        const int count = parts_.count();
        const char* item = head_->description;
        for (int level = 0; level < max_levels; ++level)
            line.path[level] =
                level < count ? std::string_view(item + parts_.start(level), parts_.length(level))
                              : std::string_view();
        line.level = level_;
        line.text = {item + parts_.start(level_), parts_.length(level_)};
        line.made = level_ < count - 1;
        line.group = group_;
        line.references = line.made ? std::string_view() : references_;
        ++level_;
        return true;
    }

    // Where the parts of an item lie in its text: for each, its start and length in a byte
    // each, and their count on top. Packed in one word, it is written and read whole.
    struct PartSpans {
        std::uint64_t packed = 0;
        int count() const { return static_cast<int>(packed >> 48); }
        std::size_t start(int level) const { return (packed >> 16 * level) & 0xFF; }
        std::size_t length(int level) const { return (packed >> (16 * level + 8)) & 0xFF; }
    };

  private:
    bool nextEntry();

    EntrySelection entries_;
    const Entry* coming_;         // the first entry whose lines have not started
    std::size_t shared_ = 0;      // the bytes the next entry's item shares with the last one
    const Entry* head_ = nullptr; // the entry being given
    PartSpans parts_;             // its item's parts
    int level_ = 0;               // the next of its levels to give
    std::string_view references_; // its references and those of its twins
    std::string joined_;
    char group_ = 0;
};

// The letter group of a heading: the letter it starts with, accents and case aside;
// 0 when it starts with anything else.
char letterGroup(std::string_view heading);

} // namespace kestralo
