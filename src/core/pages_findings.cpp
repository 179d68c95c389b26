/*
 * Turns what was read from a pages text into short messages for its reader: refused parts,
 * repeated or misplaced references, pages beyond the last one, and page references mixed with a
 * "see". PagesTextFindings::note walks the page references and slips the refusals in between by
 * offset, so these messages follow the order of typing; the one about the mixture comes last.
 * firstPagesFinding reads a text itself and keeps only the first message.
 */
#include "pages_findings.h"

#include <algorithm>
#include <cstddef>

namespace kestralo {

namespace {

// A message is one of the openings, the typed text and one of the endings; where the typed text is
// to stand in quotes, the marks are part of these pieces.
constexpr std::string_view not_a_reference_before = "reference \"";
constexpr std::string_view not_a_reference_after =
    "\" is no page number, roman numeral, range or see / see also";
constexpr std::string_view range_before = "range \"";
constexpr std::string_view end_before_start_after = "\" ends before it starts";
constexpr std::string_view roman_into_arabic_after = "\" runs from roman into arabic numerals";
constexpr std::string_view mixed_case_after = "\" runs from one case of roman numerals into the "
                                              "other";
constexpr std::string_view repeated_before = "reference ";
constexpr std::string_view repeated_after = " repeated";
constexpr std::string_view out_of_order_before = "references out of ascending order: ";
constexpr std::string_view out_of_order_after = " after a later page";
constexpr std::string_view beyond_before = "reference \"";
constexpr std::string_view see_and_pages = "both page references and a see reference";

bool hasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// The ending that holds the last page is built once here, as it is the same for each reference.
PagesTextFindings::PagesTextFindings(int last_page)
    : last_page_(last_page),
      beyond_after_("\" is beyond the last page, " + std::to_string(last_page)) {}

// `field` must be the very text `list` was read from, because the offsets in the list are used to
// cut the typed words out of it.
void PagesTextFindings::note(std::string_view field, const ReferenceList& list,
                             std::vector<ReferenceNote>& notes) const {
    auto typed = [&](std::size_t offset, std::size_t length) {
        return field.substr(offset, length);
    };
    // Refusals and page references in the order they are typed.
    auto refusal = list.refusals.begin();
    // The iterator is shared between calls and only moves forward, so no refusal is noted twice.
    // This needs refusals and pages in ascending order of offset.
    auto note_refusals_before = [&](std::size_t offset) {
        for (; refusal != list.refusals.end() && refusal->offset < offset; ++refusal) {
            const std::string_view text = typed(refusal->offset, refusal->length);
            switch (refusal->reason) {
            case RefusalReason::empty: break; // an empty part refers to nothing
            case RefusalReason::end_before_start:
                notes.push_back({range_before, text, end_before_start_after});
                break;
            case RefusalReason::mixed_numbering:
                notes.push_back({range_before, text,
                                 hasDigit(text) ? roman_into_arabic_after : mixed_case_after});
                break;
            case RefusalReason::not_a_page:
            case RefusalReason::empty_target:
                notes.push_back({not_a_reference_before, text, not_a_reference_after});
                break;
            }
        }
    };
    for (std::size_t k = 0; k < list.pages.size(); ++k) {
        const PageReference& now = list.pages[k];
        note_refusals_before(now.offset);
        const std::string_view text = typed(now.offset, now.length);
        // Emphasis is not compared, so "45, *45*" is a repeat, as is "102-4, 102-104". "12f." and
        // "12-13" differ in form and are not.
        const bool repeated =
            std::any_of(list.pages.begin(), list.pages.begin() + static_cast<std::ptrdiff_t>(k),
                        [&](const PageReference& before) {
                            return before.numbering == now.numbering && before.first == now.first &&
                                   before.last == now.last && before.form == now.form &&
                                   before.note_number == now.note_number;
                        });
        if (repeated) {
            notes.push_back({repeated_before, text, repeated_after});
        } else if (k > 0) {
            // Only the reference just before is compared: in "5, 9, 7, 8" the 7 is noted and the 8
            // is not. Equal first pages pass, as in "12, 12-15".
            const PageReference& last = list.pages[k - 1];
            if (last.numbering > now.numbering ||
                (last.numbering == now.numbering && last.first > now.first))
                notes.push_back({out_of_order_before, text, out_of_order_after});
        }
        // The end of the reference counts, so 98-102 is noted when the last page is 100. A last
        // page of 0 or less turns the test off.
        if (last_page_ > 0 && now.numbering == Numbering::arabic && now.last > last_page_)
            notes.push_back({beyond_before, text, beyond_after_});
    }
    note_refusals_before(field.size());
    // A "see also" beside page references is no finding.
    const bool see = std::any_of(list.cross_references.begin(), list.cross_references.end(),
                                 [](const CrossReference& c) { return c.kind == CrossKind::see; });
    if (see && !list.pages.empty()) notes.push_back({see_and_pages, {}, {}});
}

// Gives nothing when there is no finding, as for a text of blanks.
std::optional<std::string> firstPagesFinding(std::string_view pages, int last_page) {
    const PagesTextFindings findings(last_page);
    std::vector<ReferenceNote> notes;
    findings.note(pages, readPagesText(pages), notes);
    if (notes.empty()) return std::nullopt;
    const ReferenceNote& first = notes.front();
    std::string text(first.before);
    text += first.quoted;
    text += first.after;
    return text;
}

} // namespace kestralo
