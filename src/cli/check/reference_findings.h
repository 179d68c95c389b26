// The findings of references fields, worked out once for each different field: fields
// repeat, single pages above all and the same see reference under several entries.
#pragma once

#include "hash_slots.h"
#include "item_findings.h"
#include "references.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kestralo {

// One finding on a references field: its text is `before`, `quoted` turned into UTF-8,
// then `after`.
struct ReferenceNote {
    std::string_view before;
    std::string_view quoted;
    std::string_view after;
};

class ReferenceFindings {
  public:
    // See targets are looked up among the items of `items`.
    explicit ReferenceFindings(const ItemFacts& items);

    // The findings of the references field of `rec`, in the order of its references, those
    // of see targets last. They stay valid while the records do.
    std::span<const ReferenceNote> of(const Entry& rec);

  private:
    // A field as whole words, the bytes behind its end cleared.
    static constexpr size_t field_words = 4;
    struct Outcome {
        std::uint64_t words[field_words];
        std::uint64_t hash;
        std::uint32_t first_note;
        std::uint32_t notes;
    };

    void work(std::string_view field);

    const ItemFacts& items_;
    HashSlots slots_; // of each field, its outcome + 1
    std::vector<Outcome> outcomes_;
    std::vector<ReferenceNote> notes_;
    std::vector<Reference> refs_;
};

} // namespace kestralo
