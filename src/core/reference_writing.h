// The references of an entry put in order and written, one way for every listing and
// export; each output says through a ReferenceFormat how it writes styles, the dash and
// the words of a cross-reference.
#pragma once

#include "page_references.h"

#include <functional>
#include <string>
#include <string_view>

namespace kestralo {

// How a range is written: its end shortened as the Chicago Manual of Style shortens it
// (101-8, 321-28, 1496-500), or whole (101-108).
enum class RangeStyle : unsigned char { shortened, whole };

// Where a "see also" goes: after the page references, or on a line of its own as the
// entry's last sub-entry.
enum class SeeAlsoPlacement : unsigned char { after_pages, last_sub_entry };

struct WritingSettings {
    RangeStyle range_style = RangeStyle::shortened;
    bool join_runs = false; // consecutive pages (12, 13, 14) written as one range (12-14)
    SeeAlsoPlacement see_also = SeeAlsoPlacement::after_pages;
    friend bool operator==(const WritingSettings&, const WritingSettings&) = default;
};

// How the sub-entries of a heading are laid out in an export: a line each, indented, or run
// on in one paragraph behind the heading, separated by semicolons.
enum class Layout : unsigned char { indented, run_in };

// The settings of an index for its references, saved with it: how they are written, the
// layout of the exports, and the book's last page (0: not set), which check holds the
// references to.
struct ReferenceSettings {
    WritingSettings writing;
    Layout layout = Layout::indented;
    int last_page = 0;
    friend bool operator==(const ReferenceSettings&, const ReferenceSettings&) = default;
};
// The highest page number a reference, a filter or the last page may name.
inline constexpr int highest_page = 99999;

inline constexpr std::string_view en_dash = "\xE2\x80\x93";

// How one output writes what goes around the digits and the targets.
struct ReferenceFormat {
    std::string_view dash = en_dash; // a hyphen where the output is code page 437
    std::string_view bold_open = {}, bold_close = {};
    std::string_view italic_open = {}, italic_close = {};
    std::string_view see_open = {}, see_close = {}; // around "see" and "see also"
    std::string_view level_separator = ": ";        // between the levels of a target
    // Appends a target's level (or a text that is no reference) as the output writes
    // text; none: as it is.
    void (*escape)(std::string& out, std::string_view text) = nullptr;
};

// Text without styles, with an en dash; with a hyphen for code page 437 and the classic
// file.
inline constexpr ReferenceFormat plain_format{};
inline constexpr ReferenceFormat hyphen_format{.dash = "-"};
// The markup a pages text is typed in (see page_references.h): what it writes,
// readPagesText reads back as the same references.
inline constexpr ReferenceFormat pages_text_format{.bold_open = "**",
                                                   .bold_close = "**",
                                                   .italic_open = "*",
                                                   .italic_close = "*",
                                                   .level_separator = "^"};

// Tells whether target `a` comes before target `b` in the index's order; the texts are
// the targets as typed, carets between their levels.
using TargetOrder = std::function<bool(std::string_view a, std::string_view b)>;

// The references of `list` in the order they are written:
// - the page references of each numbering together, lower-case roman first, then capitals,
//   then arabic, each ascending; a note after the page it is on;
// - a repeat dropped, and a reference that another covers absorbed into it: a plain one
//   into any, a bold or italic one into one of its own style only; notes only as repeats;
// - overlapping or adjoining ranges of a style joined, a page that adjoins a range joined
//   to it, and with `join_runs` consecutive pages joined into a range ("f." and "ff." are
//   never joined); a range of one page made a page;
// - one "see" and one "see also", in that order, each with its targets in `before`'s
//   order (byte order without it), a repeated target dropped;
// - what is no reference kept as typed.
// The positions are those of the references each comes from.
ReferenceList orderReferences(const ReferenceList& list, bool join_runs,
                              const TargetOrder& before = {});

// The end of a range from `first` to `last` as the range style writes it. Shortened as
// the Chicago Manual of Style shortens: a start under 100 or a multiple of 100 whole
// (3-10, 100-104, 1100-1113); from 101 to 109 of a hundred the changed part only (101-8,
// 1103-4); otherwise the changed part, two digits at least (321-28, 498-532, 1087-89,
// 1496-500, 11564-615, 12991-3001).
std::string rangeEnd(int first, int last, RangeStyle style);

// One page reference as `format` writes it: 45, 45n3, 12f., 12ff., 12-15, in its style.
// Roman ranges are written whole.
void appendPageReference(std::string& out, const PageReference& ref, RangeStyle style,
                         const ReferenceFormat& format);

// A target with its levels written "heading: sub-heading" (as the format separates them).
void appendTarget(std::string& out, std::string_view target, const ReferenceFormat& format);

// A cross-reference: "see X; Y", "see also X", with a capital S when `capital`.
void appendCrossReference(std::string& out, const CrossReference& cross, bool capital,
                          const ReferenceFormat& format);

// The references of an entry written for a listing or an export.
struct WrittenReferences {
    // What stands between the heading and `text`: ", " before page references, ". " before
    // a cross-reference with nothing ahead of it ("Regiomontanus. See Müller, Johannes"),
    // nothing when `text` is empty.
    std::string_view lead;
    // The references in order: the page references, what is no reference, then the
    // cross-references (the "see also" only when it goes after the pages). It starts with
    // a capital "See" when there is nothing ahead of the cross-references.
    std::string text;
    // With SeeAlsoPlacement::last_sub_entry, "See also X; Y" for the caller to write as the
    // entry's last sub-entry line; empty otherwise or without a "see also". A caller
    // whose entry has no sub-entries asks for after_pages.
    std::string see_also_line;
};

WrittenReferences writeReferences(const ReferenceList& list, const WritingSettings& settings,
                                  const ReferenceFormat& format, const TargetOrder& before = {});

} // namespace kestralo
