/*
 * Turns an entry into what is shown of it: one line of at most line_width characters, or a
 * ListingEntry of levels and pages that is still to be laid out. Raw forms take the texts as
 * stored; formatted ones send the references through writeReferences and the levels through
 * readLevel. The neighbours decide the rest: `prior` gives ditto marks and standing headings,
 * `next` tells whether sub-entries follow, so the answers hold only for an entry linked into a
 * list in the entry order.
 */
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
        // A sum equal to line_width leaves no column for a leader, so it takes the other branch;
        // the blank makes the line one too long and cutWithMark shortens it.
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
        // Each later search starts behind the caret just found: for "a^b^c" and 2 levels `end`
        // goes from 1 to 3, giving "a^b". An item with too few carets comes back whole.
        end = item.find('^', level == 0 ? 0 : end + 1);
        if (end == std::string_view::npos) return item;
    }
    return item.substr(0, end);
}

// Compares ever longer leading parts and stops at the first that differ, so a level counts only
// when those above it match too: "a^b" and "c^b" share none.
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
    // Looks at the first character as well as the last caret, so "^a^b" is refused too; `heading`
    // then keeps what it held.
    if (caret == std::string_view::npos || item.find('^') == 0) return false;
    heading.assign(item.substr(0, caret));
    return true;
}

bool orphanHeading(const Entry* rec, std::string& heading) {
    // This fills `heading` before the prior entry is looked at, so `heading` may have changed even
    // when the result is false.
    if (!subEntryHeading(rec, heading)) return false;
    if (!rec->prior) return true;
    // For "a^b^c" this is 2: a prior "a^d" shares only one level and leaves "a^b" missing, while a
    // prior "a^b" or "a^b^a" supplies it.
    const int above = levelCount(rec->description) - 1;
    return sharedLevels(rec->prior->description, rec->description) < above;
}

std::string makeRawLine(const Entry* rec) {
    return withTail(rec->description, rec->references);
}

namespace {

// The references of a pages text written as the formatted forms write them, targets in the
// entry order; the "see also" apart where `writing` places it as the last sub-entry.
WrittenReferences writtenInListing(std::string_view pages, const WritingSettings& writing) {
    return writeReferences(
        readPagesText(pages), writing, plain_format,
        [](std::string_view a, std::string_view b) { return compareItems(a, b) < 0; });
}

} // namespace

FormattedPages formattedPages(std::string_view pages, const WritingSettings& writing) {
    WritingSettings after_pages = writing;
    // The result has no place for a "see also" kept apart, so it is made to stay in the text
    // whatever `writing` asks for.
    after_pages.see_also = SeeAlsoPlacement::after_pages;
    WrittenReferences written = writtenInListing(pages, after_pages);
    return {std::move(written.text), written.lead == ". "};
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
    // Ditto marks give a cross-reference no item text to run on from, so it goes behind a leader
    // instead.
    if (pages.run_on && head != ditto_marks)
        return cutWithMark(head + ". " + pages.text, line_width);
    return withTail(std::move(head), pages.text);
}

bool headsSubEntries(const Entry* rec) {
    const int levels = levelCount(rec->description);
    // Entries below an item follow it directly in the entry order, so the first one that does not
    // share all its levels ends the search. Twins share them without being deeper and are passed
    // over.
    for (const Entry* next = rec->next; next; next = next->next) {
        if (sharedLevels(rec->description, next->description) < levels) return false;
        if (levelCount(next->description) > levels) return true;
    }
    return false;
}

namespace {

// The formatted references of `rec`, its "see also" kept apart when it goes as the last
// sub-entry line and `rec` has sub-entries to put it under.
FormattedPages formattedReferences(const Entry* rec, const WritingSettings& writing,
                                   std::string* see_also_line) {
    // On this path `see_also_line` is left untouched and the "see also" stays with the pages, so
    // it is not lost when there is no sub-entry to follow.
    if (!see_also_line || writing.see_also != SeeAlsoPlacement::last_sub_entry ||
        !headsSubEntries(rec))
        return formattedPages(rec->references, writing);
    WrittenReferences written = writtenInListing(rec->references, writing);
    *see_also_line = std::move(written.see_also_line);
    return {std::move(written.text), written.lead == ". "};
}

std::vector<std::string> shownLevels(const Entry* rec, LineStyle style) {
    std::vector<std::string> levels;
    for (std::string_view level : splitLevels(rec->description))
        levels.push_back(style == LineStyle::raw ? std::string(level) : readLevel(level).shown);
    return levels;
}

} // namespace

ListingEntry listingEntry(const Entry* rec, LineStyle style, const WritingSettings& writing,
                          std::string* see_also_line) {
    ListingEntry entry;
    // The stored levels are split again because `standing` is judged on them and not on the shown
    // text, which lacks the sort forms.
    const std::vector<std::string_view> own = splitLevels(rec->description);
    entry.levels = shownLevels(rec, style);
    entry.repeats_item = rec->prior && compareItems(rec->prior->description, rec->description) == 0;
    if (style == LineStyle::raw) {
        entry.pages = rec->references;
    } else if (FormattedPages pages = formattedReferences(rec, writing, see_also_line);
               pages.run_on && !entry.repeats_item) {
        // The cross-reference becomes part of the last level's text and `pages` stays empty, so
        // listingLines draws no leader for it.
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

ListingEntry seeAlsoEntry(const Entry* owner, std::string see_also_line) {
    ListingEntry entry;
    entry.levels = shownLevels(owner, LineStyle::formatted);
    // Counted before the new line is added, so just that line gets written: an owner "a^b" has 2
    // levels standing out of 3.
    entry.standing = entry.levels.size();
    entry.levels.push_back(std::move(see_also_line));
    return entry;
}

} // namespace kestralo
