#include "reference_writing.h"

#include <algorithm>
#include <tuple>

namespace kestralo {

namespace {

// How loosely a reference says where it ends: a page or a range exactly, "f." and "ff."
// less so. Of two that cover the same pages the loosest is absorbed.
int looseness(const PageReference& ref) {
    switch (ref.form) {
    case ReferenceForm::page_and_next: return 1;
    case ReferenceForm::page_and_following: return 2;
    default: return 0;
    }
}

bool isNote(const PageReference& ref) {
    return ref.form == ReferenceForm::note;
}

// Whether `outer`, at `outer_index`, absorbs `inner`, at `inner_index`.
bool absorbs(const PageReference& outer, std::size_t outer_index, const PageReference& inner,
             std::size_t inner_index) {
    if (outer.numbering != inner.numbering) return false;
    if (inner.emphasis != Emphasis::plain && inner.emphasis != outer.emphasis) return false;
    if (isNote(inner) || isNote(outer)) {
        // A note is absorbed by a repeat of itself only.
        if (!isNote(inner) || !isNote(outer) || inner.first != outer.first ||
            inner.note_number != outer.note_number)
            return false;
    } else if (outer.first > inner.first || inner.last > outer.last) {
        return false;
    }
    const bool same_pages = outer.first == inner.first && outer.last == inner.last;
    if (!same_pages || inner.emphasis != outer.emphasis) return true;
    // The same pages in the same style: one of them stays, the most exact, else the first.
    if (looseness(inner) != looseness(outer)) return looseness(inner) > looseness(outer);
    return inner_index > outer_index;
}

void dropAbsorbed(std::vector<PageReference>& pages) {
    std::vector<PageReference> kept;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        bool absorbed = false;
        for (std::size_t j = 0; j < pages.size() && !absorbed; ++j)
            absorbed = j != i && absorbs(pages[j], j, pages[i], i);
        if (!absorbed) kept.push_back(pages[i]);
    }
    pages = std::move(kept);
}

bool exact(const PageReference& ref) {
    return ref.form == ReferenceForm::page || ref.form == ReferenceForm::range;
}

auto writtenOrder(const PageReference& ref) {
    return std::tuple(ref.numbering, ref.first, isNote(ref), ref.note_number, ref.last,
                      ref.emphasis, ref.form);
}

bool writtenBefore(const PageReference& a, const PageReference& b) {
    return writtenOrder(a) < writtenOrder(b);
}

// Whether the exact reference `later`, which starts no earlier, joins `earlier`: they
// overlap or adjoin, and two pages adjoin for a join only with `join_runs`.
bool joins(const PageReference& earlier, const PageReference& later, bool join_runs) {
    if (later.first > earlier.last + 1) return false;
    return later.first <= earlier.last || earlier.form == ReferenceForm::range ||
           later.form == ReferenceForm::range || join_runs;
}

// Exact references of one numbering and style joined where they overlap or adjoin.
void joinRanges(std::vector<PageReference>& pages, bool join_runs) {
    std::sort(pages.begin(), pages.end(), writtenBefore);
    std::vector<PageReference> joined;
    for (const PageReference& ref : pages) {
        if (!exact(ref)) {
            joined.push_back(ref);
            continue;
        }
        // Taken in order of their start, one can reach only the latest of its kind kept;
        // joined to it, it may reach the one before that (12, 13 and then 14-16).
        PageReference current = ref;
        while (true) {
            auto latest = std::find_if(joined.rbegin(), joined.rend(), [&](const auto& kept) {
                return exact(kept) && kept.numbering == current.numbering &&
                       kept.emphasis == current.emphasis;
            });
            if (latest == joined.rend() || !joins(*latest, current, join_runs)) break;
            current.first = latest->first;
            current.last = std::max(current.last, latest->last);
            current.offset = latest->offset;
            current.length = latest->length;
            if (current.last > current.first) current.form = ReferenceForm::range;
            joined.erase(std::next(latest).base());
        }
        joined.push_back(current);
    }
    pages = std::move(joined);
}

// The targets of all cross-references of `kind` in one, in order, repeats dropped.
void gatherTargets(const ReferenceList& list, CrossKind kind, const TargetOrder& before,
                   std::vector<CrossReference>& out) {
    CrossReference gathered;
    gathered.kind = kind;
    bool found = false;
    for (const CrossReference& cross : list.cross_references) {
        if (cross.kind != kind) continue;
        if (!found) {
            gathered.offset = cross.offset;
            gathered.length = cross.length;
            found = true;
        }
        gathered.targets.insert(gathered.targets.end(), cross.targets.begin(), cross.targets.end());
    }
    if (gathered.targets.empty()) return;
    // A target typed twice is written once.
    std::vector<CrossTarget> targets;
    for (const CrossTarget& target : gathered.targets)
        if (std::none_of(targets.begin(), targets.end(),
                         [&](const CrossTarget& kept) { return kept.text == target.text; }))
            targets.push_back(target);
    std::stable_sort(targets.begin(), targets.end(), [&](const auto& a, const auto& b) {
        return before ? before(a.text, b.text) : a.text < b.text;
    });
    gathered.targets = std::move(targets);
    out.push_back(std::move(gathered));
}

void appendText(std::string& out, std::string_view text, const ReferenceFormat& format) {
    if (format.escape)
        format.escape(out, text);
    else
        out += text;
}

// The words of a cross-reference, a capital first letter when `capital`.
void appendSeeWords(std::string& out, CrossKind kind, bool capital, const ReferenceFormat& format) {
    out += format.see_open;
    out += capital ? 'S' : 's';
    out += kind == CrossKind::see ? "ee" : "ee also";
    out += format.see_close;
}

bool writtenAsIs(const Refusal& refusal) {
    return refusal.reason != RefusalReason::empty &&
           refusal.reason != RefusalReason::empty_target && !refusal.text.empty();
}

} // namespace

ReferenceList orderReferences(const ReferenceList& list, bool join_runs,
                              const TargetOrder& before) {
    ReferenceList ordered;
    ordered.pages = list.pages;
    for (PageReference& ref : ordered.pages)
        if (ref.form == ReferenceForm::range && ref.last == ref.first)
            ref.form = ReferenceForm::page;
    // Absorbed before the joins, so that a plain page inside a bold range does not join a
    // plain range beside it; and after them, for what a join comes to cover.
    dropAbsorbed(ordered.pages);
    joinRanges(ordered.pages, join_runs);
    dropAbsorbed(ordered.pages);
    std::sort(ordered.pages.begin(), ordered.pages.end(), writtenBefore);
    gatherTargets(list, CrossKind::see, before, ordered.cross_references);
    gatherTargets(list, CrossKind::see_also, before, ordered.cross_references);
    ordered.refusals = list.refusals;
    return ordered;
}

std::string rangeEnd(int first, int last, RangeStyle style) {
    const std::string whole = std::to_string(last);
    if (style == RangeStyle::whole || first < 100 || first % 100 == 0 || last <= first)
        return whole;
    const std::string start = std::to_string(first);
    if (start.size() != whole.size()) return whole;
    std::size_t same = 0;
    while (start[same] == whole[same]) ++same;
    std::size_t changed = whole.size() - same;
    if (first % 100 >= 10) changed = std::max<std::size_t>(changed, 2);
    return whole.substr(whole.size() - changed);
}

void appendPageReference(std::string& out, const PageReference& ref, RangeStyle style,
                         const ReferenceFormat& format) {
    const bool bold = ref.emphasis == Emphasis::bold;
    const bool italic = ref.emphasis == Emphasis::italic;
    if (bold) out += format.bold_open;
    if (italic) out += format.italic_open;
    appendPage(out, {ref.numbering, ref.first});
    switch (ref.form) {
    case ReferenceForm::page: break;
    case ReferenceForm::note:
        out += 'n';
        if (ref.note_number > 0) out += std::to_string(ref.note_number);
        break;
    case ReferenceForm::range:
        out += format.dash;
        if (ref.numbering == Numbering::arabic)
            out += rangeEnd(ref.first, ref.last, style);
        else
            appendPage(out, {ref.numbering, ref.last});
        break;
    case ReferenceForm::page_and_next: out += "f."; break;
    case ReferenceForm::page_and_following: out += "ff."; break;
    }
    if (italic) out += format.italic_close;
    if (bold) out += format.bold_close;
}

void appendTarget(std::string& out, std::string_view target, const ReferenceFormat& format) {
    bool first = true;
    while (true) {
        const std::size_t caret = std::min(target.find('^'), target.size());
        std::string_view level = target.substr(0, caret);
        while (!level.empty() && level.front() == ' ') level.remove_prefix(1);
        while (!level.empty() && level.back() == ' ') level.remove_suffix(1);
        if (!level.empty()) {
            if (!first) out += format.level_separator;
            appendText(out, level, format);
            first = false;
        }
        if (caret == target.size()) break;
        target.remove_prefix(caret + 1);
    }
}

void appendCrossReference(std::string& out, const CrossReference& cross, bool capital,
                          const ReferenceFormat& format) {
    appendSeeWords(out, cross.kind, capital, format);
    for (std::size_t i = 0; i < cross.targets.size(); ++i) {
        out += i == 0 ? " " : "; ";
        appendTarget(out, cross.targets[i].text, format);
    }
}

WrittenReferences writeReferences(const ReferenceList& list, const WritingSettings& settings,
                                  const ReferenceFormat& format, const TargetOrder& before) {
    const ReferenceList ordered = orderReferences(list, settings.join_runs, before);
    WrittenReferences written;
    std::string& text = written.text;
    auto separate = [&] {
        if (!text.empty()) text += ", ";
    };
    for (const PageReference& ref : ordered.pages) {
        separate();
        appendPageReference(text, ref, settings.range_style, format);
    }
    for (const Refusal& refusal : ordered.refusals) {
        if (!writtenAsIs(refusal)) continue;
        separate();
        appendText(text, refusal.text, format);
    }
    const bool pages_ahead = !text.empty();
    bool cross_ahead = false;
    for (const CrossReference& cross : ordered.cross_references) {
        if (cross.kind == CrossKind::see_also &&
            settings.see_also == SeeAlsoPlacement::last_sub_entry) {
            appendCrossReference(written.see_also_line, cross, true, format);
            continue;
        }
        // A target may hold commas ("see Müller, Johannes"): a "see also" after a "see"
        // stands behind a semicolon, as its targets do.
        if (cross_ahead) {
            text += "; ";
        } else {
            separate();
        }
        appendCrossReference(text, cross, text.empty(), format);
        cross_ahead = true;
    }
    if (!text.empty()) written.lead = pages_ahead ? ", " : ". ";
    return written;
}

} // namespace kestralo
