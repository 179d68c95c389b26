// The findings of pages texts, worked out once for each different text: texts repeat,
// single pages above all and the same see reference under several entries.
#pragma once

#include "item_findings.h"
#include "pages_findings.h"
#include "see_facts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestralo {

class ReferenceFindings {
  public:
    // Targets are looked up among the items of `items` and the see references of `sees`;
    // pages beyond `last_page` are reported unless it is 0.
    ReferenceFindings(const ItemFacts& items, const SeeFacts& sees, int last_page);

    // The findings of the pages text of `rec`, in the order of its references, those of
    // cross-reference targets last. They stay valid while the records do.
    std::span<const ReferenceNote> of(const Entry& rec);

  private:
    struct Outcome {
        std::uint32_t first_note;
        std::uint32_t notes;
    };

    void work(std::string_view field);

    const ItemFacts& items_;
    const SeeFacts& sees_;
    PagesTextFindings text_findings_;
    // Of each text met, where its notes are; the keys are views of the records' texts.
    std::unordered_map<std::string_view, Outcome> outcomes_;
    std::vector<ReferenceNote> notes_;
};

} // namespace kestralo
