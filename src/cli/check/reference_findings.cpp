#include "reference_findings.h"

#include "bytes16.h"
#include "folded_hash.h"

#include <bit>
#include <cstddef>
#include <cstring>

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

ReferenceFindings::ReferenceFindings(const ItemFacts& items) : items_(items), slots_(256) {}

std::span<const ReferenceNote> ReferenceFindings::of(const Entry& rec) {
    // The field and the record's bytes behind it give whole words. The terminator is found
    // and whatever follows it cleared sixteen bytes at a time, with no branch on where the
    // field ends: its length varies from entry to entry.
    static_assert(offsetof(Entry, references) + field_words * sizeof(std::uint64_t) <=
                  sizeof(Entry));
    constexpr size_t block = 16;
    Bytes16 low = Bytes16::load(rec.references);
    Bytes16 high = Bytes16::load(rec.references + block);
    const Bytes16 zero{};
    const unsigned ends = low.equal(zero).mask() | high.equal(zero).mask() << block;
    const size_t size = ends ? static_cast<size_t>(std::countr_zero(ends)) : 2 * block;
    const Bytes16 below = Bytes16::every(static_cast<unsigned char>(size));
    low = low & Bytes16::places().below(below);
    high = high & (Bytes16::places() + Bytes16::every(block)).below(below);
    std::uint64_t words[field_words];
    low.store(words);
    high.store(words + 2);
    // The words multiplied side by side: a field is short, and most are told apart here.
    std::uint64_t hash = (words[0] * 0x9E3779B97F4A7C15u) ^ (words[1] * 0xC2B2AE3D27D4EB4Fu) ^
                         (words[2] * 0x165667B19E3779F9u) ^ (words[3] * 0xD6E8FEB86659FD93u);
    hash = hashFinish(hash ^ (hash >> 32), size);
    const size_t slot = slots_.find(hash, [&](std::uint32_t held) {
        return std::memcmp(outcomes_[held - 1].words, words, sizeof words) == 0;
    });
    if (const std::uint32_t held = slots_.value(slot)) {
        const Outcome& known = outcomes_[held - 1];
        return {notes_.data() + known.first_note, known.notes};
    }
    const auto first = static_cast<std::uint32_t>(notes_.size());
    work({rec.references, size});
    Outcome& made = outcomes_.emplace_back();
    std::memcpy(made.words, words, sizeof words);
    made.hash = hash;
    made.first_note = first;
    made.notes = static_cast<std::uint32_t>(notes_.size()) - first;
    slots_.set(slot, hash, static_cast<std::uint32_t>(outcomes_.size()));
    if (2 * outcomes_.size() > slots_.size())
        slots_.grow([&](std::uint32_t held) { return outcomes_[held - 1].hash; });
    return {notes_.data() + first, notes_.size() - first};
}

void ReferenceFindings::work(std::string_view field) {
    struct Seen {
        PageStyle style;
        int first, last;
    };
    Seen pages[sizeof(Entry::references)];
    size_t seen = 0;
    std::string_view targets[sizeof(Entry::references)];
    size_t target_count = 0;
    parseReferences(field, refs_);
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
