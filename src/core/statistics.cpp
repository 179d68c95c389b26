/*
 * Gathers the figures in one pass over the entry list and turns them into printable lines. For
 * every entry the pass compares its item with the one before, then has its pages text parsed and
 * tallied into the same IndexStatistics. The comparisons use the process-wide entry order, so a
 * list sorted by another order would have equal items apart and counted more than once.
 */
#include "statistics.h"

#include "item_text.h"
#include "page_references.h"
#include "store.h"

#include <algorithm>
#include <string_view>

namespace kestralo {

namespace {

// Whether two texts name one item or heading: the same bytes, or equal in the entry order.
bool sameItem(std::string_view a, std::string_view b) {
    return a == b || compareItems(a, b) == 0;
}

void countReferences(IndexStatistics& figures, const ReferenceList& list, int last_page) {
    figures.page_references += list.pages.size();
    for (const PageReference& ref : list.pages) {
        if (ref.form == ReferenceForm::range) ++figures.ranges;
        // Roman references are already in the two counts above; their numbers run separately from
        // the arabic ones, so they must not reach the page figures below.
        if (ref.numbering != Numbering::arabic) continue;
        figures.highest_page = std::max(figures.highest_page, ref.last);
        // The end of the reference decides: with a last page of 200, the range 195-205 counts
        // once.
        if (last_page > 0 && ref.last > last_page) ++figures.beyond_last_page;
    }
    for (const CrossReference& cross : list.cross_references)
        ++(cross.kind == CrossKind::see ? figures.see : figures.see_also);
}

} // namespace

IndexStatistics indexStatistics(const Entry* first, int last_page) {
    IndexStatistics figures;
    // In the entry order equal headings, and equal items, stand together: each is counted
    // where it differs from the one before.
    const Entry* before = nullptr;
    // `before` takes the old `rec` before it advances, and is null only for the first entry, which
    // therefore counts as new.
    for (const Entry* rec = first; rec; before = rec, rec = rec->next) {
        ++figures.entries;
        const std::string_view item = rec->description;
        const std::string_view heading = headingOf(item);
        if (!before || !sameItem(headingOf(before->description), heading)) ++figures.headings;
        const int levels = levelCount(item);
        // Heading A, its sub-entry b twice, then its sub-entry c give 4 entries, 1 heading and 2
        // in slot 0.
        if (levels >= 2 && levels <= max_levels &&
            (!before || levelCount(before->description) != levels ||
             !sameItem(before->description, item)))
            ++figures.sub_entries[levels - 2];
        // Twins each add their own references, unlike their items.
        if (!rec->references.empty())
            countReferences(figures, readPagesText(rec->references), last_page);
    }
    return figures;
}

std::vector<std::string> statisticsLines(const IndexStatistics& figures) {
    // A figure is shown only if it has a row here. The cast of highest_page is sound because it
    // starts at 0 and is only ever raised.
    const struct {
        const char* label;
        std::size_t value;
    } rows[] = {
        {"Entries", figures.entries},
        {"Headings", figures.headings},
        {"Sub-entries, level 2", figures.sub_entries[0]},
        {"Sub-entries, level 3", figures.sub_entries[1]},
        {"Sub-entries, level 4", figures.sub_entries[2]},
        {"Page references", figures.page_references},
        {"Ranges", figures.ranges},
        {"See references", figures.see},
        {"See also references", figures.see_also},
        {"Highest page", static_cast<std::size_t>(figures.highest_page)},
        {"Beyond the last page", figures.beyond_last_page},
    };
    std::vector<std::string> lines;
    for (const auto& row : rows)
        lines.push_back(std::string(row.label) + ": " + std::to_string(row.value));
    return lines;
}

} // namespace kestralo
