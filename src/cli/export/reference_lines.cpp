/*
 * Turns the selected entries into lines with their references written, then lays those lines out.
 * The first walk reads one entry ahead to learn whether the current one has sub-entries, and
 * stacks see-also lines until those sub-entries are done. The layout walk pulls from it, also one
 * line ahead, and either passes each line on or joins a heading with everything below it.
 */
#include "reference_lines.h"
#include "page_references.h"
#include "store.h"
#include "writers.h"

namespace kestralo {

bool targetBefore(std::string_view a, std::string_view b) {
    return entryOrder().before(a, b);
}

// The settings are copied but the format is held by reference, so it must outlive the walk.
ReferenceLineWalk::ReferenceLineWalk(const EntrySelection& entries, const WritingSettings& settings,
                                     const ReferenceFormat& format)
    : walk_(entries), settings_(settings), format_(format) {
    has_coming_ = walk_.next(coming_);
}

void ReferenceLineWalk::take(const IndexLine& from) {
    taken_.level = from.level;
    taken_.text.assign(from.text);
    taken_.sort.assign(from.sort);
    taken_.made = from.made;
    taken_.group = from.group;
    for (int level = 0; level < max_levels; ++level) taken_.path[level].assign(from.path[level]);
    taken_.see_also = false;
    taken_.lead = {};
    taken_.references.clear();
}

bool ReferenceLineWalk::next(ReferenceLine& line) {
    // A see-also line owed goes before the next line that is no sub-entry of its owner.
    if (!see_also_.empty() && (!has_coming_ || coming_.level <= see_also_.back().level)) {
        // One owed line goes per call, deepest owner first: with owners at levels 0 and 1 and a
        // level 0 line coming, three calls give levels 2, 1 and 0.
        SeeAlso& owed = see_also_.back();
        line = ReferenceLine{};
        line.level = owed.level + 1;
        line.group = owed.group;
        line.see_also = true;
        line.references = std::move(owed.text);
        see_also_.pop_back();
        return true;
    }
    if (!has_coming_) return false;
    // The line is copied before the walk gives the one behind it, which tells whether it
    // has sub-entries.
    take(coming_);
    // Copied because the next step overwrites `coming_`.
    const std::string pages(coming_.references);
    has_coming_ = walk_.next(coming_);
    const bool sub_entries = has_coming_ && coming_.level > taken_.level;
    if (!pages.empty()) {
        WritingSettings settings = settings_;
        if (!sub_entries) settings.see_also = SeeAlsoPlacement::after_pages;
        WrittenReferences written =
            writeReferences(readPagesText(pages), settings, format_, targetBefore);
        taken_.lead = written.lead;
        // A text that ends in a period takes no second one: "Dr. See Doctor".
        if (taken_.lead == ". " && !taken_.text.empty() && taken_.text.back() == '.')
            taken_.lead = " ";
        taken_.references = std::move(written.text);
        if (!written.see_also_line.empty())
            see_also_.push_back({taken_.level, taken_.group, std::move(written.see_also_line)});
    }
    // The swap leaves the caller's old line in `taken_` for its string room, so `take` must reset
    // every field.
    std::swap(line, taken_);
    return true;
}

} // namespace kestralo

namespace kestralo {

LayoutWalk::LayoutWalk(const ExportInput& in, const ReferenceFormat& format, TextEscape escape)
    : walk_(in.entries, in.references.writing, format), layout_(in.references.layout),
      escape_(escape) {
    has_held_ = walk_.next(held_);
}

std::string LayoutWalk::bodyOf(const ReferenceLine& line) const {
    // Already written in the output's format, so it must not be escaped again.
    if (line.see_also) return line.references;
    std::string body;
    if (escape_)
        escape_(body, line.text);
    else
        body = line.text;
    body += line.lead;
    body += line.references;
    return body;
}

bool LayoutWalk::next(LayoutLine& line) {
    if (!has_held_) return false;
    line.level = held_.level;
    line.group = held_.group;
    line.body = bodyOf(held_);
    // Noted before the walk overwrites `held_`.
    const bool heading_references = !held_.references.empty();
    has_held_ = walk_.next(held_);
    if (layout_ != Layout::run_in || line.level != 0) return true;
    // A heading without references gives "Fruit: apples, 5; pears, 7. See also X"; with
    // references, the first separator is "; " too.
    for (bool first = true; has_held_ && held_.level > 0; first = false) {
        // A see also closes the paragraph as a sentence of its own.
        line.body += held_.see_also ? ". " : first && !heading_references ? ": " : "; ";
        line.body += bodyOf(held_);
        has_held_ = walk_.next(held_);
    }
    return true;
}

} // namespace kestralo
