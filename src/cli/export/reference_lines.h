// The lines of an export with their references written: each entry's pages text read,
// put in order and written in the format of the export, and a "see also" that goes as the
// last sub-entry given as a line of its own behind the entry's sub-entries.
#pragma once

#include "indexlines.h"
#include "reference_options.h"
#include "reference_writing.h"

#include <array>
#include <string>
#include <vector>

namespace kestralo {

struct ReferenceLine {
    int level = 0;
    std::string text; // the shown text of the level, unescaped; for a see-also line, empty
    std::string sort; // its sort form, empty when it has none
    bool made = false;
    char group = 0;
    std::array<std::string, max_levels> path{};
    // What goes between the text and the references (", ", ". " or nothing), and the
    // references as the format writes them.
    std::string_view lead;
    std::string references;
    // A "See also X" line, written in the format, as the last sub-entry of the entry above
    // at `level` - 1: `references` holds it, the text is empty.
    bool see_also = false;
};

// The target order of the run: the entry order, level by level.
bool targetBefore(std::string_view a, std::string_view b);

class ReferenceLineWalk {
  public:
    ReferenceLineWalk(const EntrySelection& entries, const WritingSettings& settings,
                      const ReferenceFormat& format);
    // The next line into `line`; false when there is none.
    bool next(ReferenceLine& line);

  private:
    void take(const IndexLine& from);

    IndexLineWalk walk_;
    WritingSettings settings_;
    const ReferenceFormat& format_;
    IndexLine coming_; // the line after the current one, when `has_coming_`
    bool has_coming_ = false;
    ReferenceLine taken_; // `coming_` copied, before the walk moves on
    struct SeeAlso {
        int level;
        char group;
        std::string text;
    };
    std::vector<SeeAlso> see_also_; // the see-also lines owed, the deepest owner last
};

} // namespace kestralo

namespace kestralo {

struct ExportInput;

// Appends a text as an output writes it; none: as it is.
using TextEscape = void (*)(std::string& out, std::string_view text);

// A line of an export as its layout gives it: indented, each line of the walk; run in, a
// heading with everything under it as one line of level 0. `body` is the text (escaped),
// the lead and the references: "Fruit, 3; apples, 5; pears, 7", or for a heading without
// references "Fruit: apples, 5; pears, 7".
struct LayoutLine {
    int level = 0;
    char group = 0;
    std::string body;
};

class LayoutWalk {
  public:
    LayoutWalk(const ExportInput& in, const ReferenceFormat& format, TextEscape escape);
    bool next(LayoutLine& line);

  private:
    std::string bodyOf(const ReferenceLine& line) const;

    ReferenceLineWalk walk_;
    Layout layout_;
    TextEscape escape_;
    ReferenceLine held_; // the next line of the walk, when `has_held_`
    bool has_held_ = false;
};

} // namespace kestralo
