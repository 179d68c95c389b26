#include "lines.h"

#include "collation.h"
#include "item_text.h"
#include "page_references.h"
#include "store.h"

#include <string_view>

namespace kestralo {

namespace {

// Head, then the leader and the references ending in the line's last column; a line too
// long for that has the references behind a blank, cut at the edge.
std::string withTail(std::string head, std::string_view references) {
    if (!references.empty()) {
        const size_t head_chars = charCount(head), references_chars = charCount(references);
        if (head_chars + references_chars < line_width) {
            head += leaderDots(head_chars, references_chars);
        } else {
            head += ' ';
        }
        head += references;
    }
    return cutWithMark(head, line_width);
}

} // namespace

std::string_view leadingLevels(std::string_view item, int levels) {
    size_t end = 0;
    for (int level = 0; level < levels; ++level) {
        end = item.find('^', level == 0 ? 0 : end + 1);
        if (end == std::string_view::npos) return item;
    }
    return item.substr(0, end);
}

int sharedLevels(std::string_view a, std::string_view b) {
    const int most = std::min(levelCount(a), levelCount(b));
    int shared = 0;
    while (shared < most &&
           compareItems(leadingLevels(a, shared + 1), leadingLevels(b, shared + 1)) == 0)
        ++shared;
    return shared;
}

bool subEntryHeading(const Entry* rec, std::string& heading) {
    const std::string_view item = rec->description;
    const size_t caret = item.rfind('^');
    if (caret == std::string_view::npos || item.find('^') == 0) return false;
    heading.assign(item.substr(0, caret));
    return true;
}

bool orphanHeading(const Entry* rec, std::string& heading) {
    if (!subEntryHeading(rec, heading)) return false;
    if (!rec->prior) return true;
    const int above = levelCount(rec->description) - 1;
    return sharedLevels(rec->prior->description, rec->description) < above;
}

std::string makeRawLine(const Entry* rec) {
    return withTail(rec->description, rec->references);
}

FormattedPages formattedPages(std::string_view pages, const WritingSettings& writing) {
    WritingSettings after_pages = writing;
    after_pages.see_also = SeeAlsoPlacement::after_pages;
    const WrittenReferences written = writeReferences(
        readPagesText(pages), after_pages, plain_format,
        [](std::string_view a, std::string_view b) { return compareItems(a, b) < 0; });
    return {written.text, written.lead == ". "};
}

std::string makeFormattedLine(const Entry* rec, const WritingSettings& writing) {
    const std::string_view item = rec->description;
    const FormattedPages pages = formattedPages(rec->references, writing);
    std::string head;
    if (rec->prior && compareItems(rec->prior->description, item) == 0) {
        head = ditto_marks;
    } else {
        const std::vector<std::string_view> levels = splitLevels(item);
        head.assign(level_indent * (levels.size() - 1), ' ');
        head += readLevel(levels.back()).shown;
    }
    if (pages.run_on && head != ditto_marks)
        return cutWithMark(head + ". " + pages.text, line_width);
    return withTail(std::move(head), pages.text);
}

ListingEntry listingEntry(const Entry* rec, LineStyle style, const WritingSettings& writing) {
    ListingEntry entry;
    const std::vector<std::string_view> own = splitLevels(rec->description);
    for (std::string_view level : own)
        entry.levels.push_back(style == LineStyle::raw ? std::string(level)
                                                       : readLevel(level).shown);
    entry.repeats_item = rec->prior && compareItems(rec->prior->description, rec->description) == 0;
    if (style == LineStyle::raw) {
        entry.pages = rec->references;
    } else if (FormattedPages pages = formattedPages(rec->references, writing);
               pages.run_on && !entry.repeats_item) {
        entry.levels.back() += ". " + pages.text;
    } else {
        entry.pages = std::move(pages.text);
    }
    if (!rec->prior) return entry;
    const std::vector<std::string_view> prior = splitLevels(rec->prior->description);
    entry.standing = standingLevels(
        prior, own, [](std::string_view a, std::string_view b) { return compareItems(a, b) == 0; });
    return entry;
}

} // namespace kestralo
