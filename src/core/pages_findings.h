// The findings that a pages text has of itself, whatever else the index holds: what is no
// reference, ranges that run backwards, repeats, references out of order, pages beyond the
// book's last page, a see beside page references. Check reports them, and data entry asks
// for a second store of a text that has one.
#pragma once

#include "page_references.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// One finding on a pages text: its text is `before`, `quoted`, then `after`.
struct ReferenceNote {
    std::string_view before;
    std::string_view quoted;
    std::string_view after;
};

class PagesTextFindings {
  public:
    // Pages beyond `last_page` are reported unless it is 0.
    explicit PagesTextFindings(int last_page);

    // Appends the findings of `field`, read as `list`, to `notes` in the order of its
    // references. They hold views of `field` and of this object.
    void note(std::string_view field, const ReferenceList& list,
              std::vector<ReferenceNote>& notes) const;

  private:
    int last_page_;
    std::string beyond_after_; // "\" is beyond the last page, N"
};

// The first finding of `pages` written out; nothing when it has none.
std::optional<std::string> firstPagesFinding(std::string_view pages, int last_page);

} // namespace kestralo
