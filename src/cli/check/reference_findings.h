// The findings of references fields, worked out once for each different field: fields
// repeat, single pages above all and the same see reference under several entries.
#pragma once

#include "item_findings.h"
#include "references.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestralo {

// One finding on a references field: its text is `before`, `quoted`, then `after`.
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
    struct Outcome {
        std::uint32_t first_note;
        std::uint32_t notes;
    };

    void work(std::string_view field);

    const ItemFacts& items_;
    // Of each field met, where its notes are; the keys are views of the records' fields.
    std::unordered_map<std::string_view, Outcome> outcomes_;
    std::vector<ReferenceNote> notes_;
    std::vector<Reference> refs_;
};

} // namespace kestralo
