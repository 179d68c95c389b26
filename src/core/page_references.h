// The references of an entry read from its pages text: pages, ranges of pages and
// cross-references, with what is no reference and why. The text is UTF-8.
//
// How a pages text is typed:
//   45           a page; xiv a page of the front matter (lower-case roman numerals; capitals,
//                XIV, are a numbering of their own, sorted between the two)
//   45n, 45n3    a note on page 45, unnumbered or numbered
//   12f., 12ff.  page 12 and the next (12 and 13), page 12 and the following ones (12 to 14);
//                a blank may stand before the f
//   12-15        a range, with a hyphen or an en dash (U+2013) and blanks around it or not;
//                xi-xiv in roman numerals, which are written whole
//   102-4        a range with its end shortened: the end's digits take the place of the
//                start's last digits, so 102-4 is 102-104, 141-4 and 141-44 are 141-144 and
//                1496-500 is 1496-1500. Only a start of 100 or more is shortened: 10-8 is
//                a range whose end comes before its start
//   *45*         italic: a page with an illustration (any of the above between asterisks)
//   **45**       bold: the page of the main discussion
//   see X        a cross-reference: from "see" or "see also" (any case) to the end of the
//   see also X   text, or to a comma or semicolon that another "see" follows. Its targets
//                are separated by semicolons and are written as an item is, carets between
//                the levels; they may hold commas: "see Müller, Johannes",
//                "see also atlases; charts", "see Fruit^apples"
// References are separated by commas; a semicolon also ends one before a cross-reference
// ("5, 7; see also charts").
#pragma once

#include "page_numbers.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

enum class ReferenceForm : unsigned char {
    page,
    note,               // 45n, 45n3
    range,              // 12-15
    page_and_next,      // 12f.
    page_and_following, // 12ff.
};

enum class Emphasis : unsigned char { plain, bold, italic };

struct PageReference {
    Numbering numbering = Numbering::arabic;
    int first = 0;
    // The last page the reference covers: `first` for a page or a note, the end of a
    // range, first + 1 for "f.", first + 2 for "ff.".
    int last = 0;
    ReferenceForm form = ReferenceForm::page;
    int note_number = 0; // of a note; 0 for "45n"
    Emphasis emphasis = Emphasis::plain;
    std::size_t offset = 0, length = 0; // where it stands in the pages text, in bytes
};

enum class CrossKind : unsigned char { see, see_also };

struct CrossTarget {
    std::string text; // as typed, blanks around it removed; carets between its levels
    std::size_t offset = 0;
};

struct CrossReference {
    CrossKind kind = CrossKind::see;
    std::vector<CrossTarget> targets;
    std::size_t offset = 0, length = 0;
};

// Why a part of a pages text is no reference.
enum class RefusalReason : unsigned char {
    empty,            // nothing between two commas, or before the first or after the last
    not_a_page,       // text that is no page, note, range or cross-reference
    end_before_start, // 10-8, 102-1
    mixed_numbering,  // a range from roman into arabic (xii-5), or between the two cases
    empty_target,     // "see" with nothing after it, or nothing between two semicolons
};

struct Refusal {
    RefusalReason reason = RefusalReason::not_a_page;
    std::string text; // the part as typed, blanks around it removed
    std::size_t offset = 0, length = 0;
};

struct ReferenceList {
    std::vector<PageReference> pages;             // in the order they are typed
    std::vector<CrossReference> cross_references; // in the order they are typed
    std::vector<Refusal> refusals;                // in the order they are typed
};

// The references of a pages text. A text of blanks only has none.
ReferenceList readPagesText(std::string_view text);

// Whether `ref` covers `page`: the same numbering, and the page from its first to its last.
bool covers(const PageReference& ref, Page page);
bool coversPage(const ReferenceList& list, Page page);

// The references of `from` added to those of `into`: the page references after its page
// references, the cross-references after its cross-references. The positions of the added
// references are those in the text of `from`.
void appendReferences(ReferenceList& into, const ReferenceList& from);

// The pages texts of two twin entries as one, each reference as typed: the page references
// (and whatever is no reference) of both ahead of the cross-references of both.
// "5, see also charts" and "14" give "5, 14, see also charts".
std::string joinPagesTexts(std::string_view first, std::string_view second);

} // namespace kestralo
