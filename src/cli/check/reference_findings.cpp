/*
 * Turns the references field of an entry into notes, working out each distinct text once and
 * answering repeats from a table. A note depends on the field's text, the items and the last page,
 * not on the entry, which is what lets entries with equal fields share notes.
 */
#include "reference_findings.h"

#include "page_references.h"

namespace kestralo {

namespace {

constexpr std::string_view target_before = "see target \"";
constexpr std::string_view no_entry_after = "\" is no entry";
constexpr std::string_view blind_after = "\" has only a see reference itself";

} // namespace

ReferenceFindings::ReferenceFindings(const ItemFacts& items, const SeeFacts& sees, int last_page)
    : items_(items), sees_(sees), text_findings_(last_page) {}

std::span<const ReferenceNote> ReferenceFindings::of(const Entry& rec) {
    const std::string_view field = rec.references;
    if (const auto known = outcomes_.find(field); known != outcomes_.end())
        return {notes_.data() + known->second.first_note, known->second.notes};
    // Outcomes hold a position and a count, which stay valid when notes_ moves as it grows: with 5
    // notes held and 2 added, the outcome is 5 and 2.
    const auto first = static_cast<std::uint32_t>(notes_.size());
    work(field);
    const auto notes = static_cast<std::uint32_t>(notes_.size()) - first;
    outcomes_.emplace(field, Outcome{first, notes});
    return {notes_.data() + first, notes};
}

void ReferenceFindings::work(std::string_view field) {
    const ReferenceList list = readPagesText(field);
    auto typed = [&](std::size_t offset, std::size_t length) {
        return field.substr(offset, length);
    };
    text_findings_.note(field, list, notes_);
    for (const CrossReference& cross : list.cross_references) {
        for (const CrossTarget& target : cross.targets) {
            // Cut from the field and not taken from the list, which ends with this call while the
            // notes stay.
            const std::string_view text = typed(target.offset, target.text.size());
            if (!items_.names(target.text))
                notes_.push_back({target_before, text, no_entry_after});
            else if (sees_.blind(target.text))
                notes_.push_back({target_before, text, blind_after});
        }
    }
}

} // namespace kestralo
