#include "reference_findings.h"

#include <cstddef>

namespace kestralo {

namespace {

constexpr std::string_view not_a_reference_before = "reference \"";
constexpr std::string_view not_a_reference_after =
    "\" is no page number, roman numeral, range or see / see also";
constexpr std::string_view repeated_before = "reference ";
constexpr std::string_view repeated_after = " repeated";
constexpr std::string_view out_of_order_before = "references out of ascending order: ";
constexpr std::string_view out_of_order_after = " after a later page";
constexpr std::string_view no_entry_before = "see target \"";
constexpr std::string_view no_entry_after = "\" is no entry";

} // namespace

ReferenceFindings::ReferenceFindings(const ItemFacts& items) : items_(items) {}

std::span<const ReferenceNote> ReferenceFindings::of(const Entry& rec) {
    const std::string_view field = rec.references;
    if (const auto known = outcomes_.find(field); known != outcomes_.end())
        return {notes_.data() + known->second.first_note, known->second.notes};
    const auto first = static_cast<std::uint32_t>(notes_.size());
    work(field);
    const auto notes = static_cast<std::uint32_t>(notes_.size()) - first;
    outcomes_.emplace(field, Outcome{first, notes});
    return {notes_.data() + first, notes};
}

void ReferenceFindings::work(std::string_view field) {
    struct Seen {
        PageStyle style;
        int first, last;
    };
    parseReferences(field, refs_);
    std::vector<Seen> pages(refs_.size());
    size_t seen = 0;
    std::vector<std::string_view> targets(refs_.size());
    size_t target_count = 0;
    for (const Reference& r : refs_) {
        switch (r.kind) {
        case ReferenceKind::other:
            notes_.push_back({not_a_reference_before, r.text, not_a_reference_after});
            break;
        case ReferenceKind::see:
        case ReferenceKind::see_also: targets[target_count++] = r.target; break;
        case ReferenceKind::page: {
            const Seen now{r.style, r.first, r.last};
            bool repeated = false;
            for (size_t k = 0; k < seen; ++k)
                if (pages[k].style == now.style && pages[k].first == now.first &&
                    pages[k].last == now.last)
                    repeated = true;
            if (repeated) {
                notes_.push_back({repeated_before, r.text, repeated_after});
            } else if (seen > 0) {
                const Seen& last = pages[seen - 1];
                if (last.style > now.style || (last.style == now.style && last.first > now.first))
                    notes_.push_back({out_of_order_before, r.text, out_of_order_after});
            }
            pages[seen++] = now;
            break;
        }
        }
    }
    for (size_t t = 0; t < target_count; ++t)
        if (!items_.names(targets[t]))
            notes_.push_back({no_entry_before, targets[t], no_entry_after});
}

} // namespace kestralo
