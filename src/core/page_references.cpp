/*
 * Reads a pages text from left to right into page references, cross-references and refused parts,
 * and joins two such texts into one. readPagesText cuts the text into parts: whether a part starts
 * with "see" decides how its end is found and which reader gets it. The page readers see one
 * trimmed part and hand back a reference or a reason; the loop then adds the position in the whole
 * text. A cross-reference runs on until another "see", so no page reference can follow one, and
 * joinPagesTexts relies on this when it splits a text in two.
 */
#include "page_references.h"

#include <algorithm>
#include <optional>

namespace kestralo {

namespace {

constexpr std::string_view en_dash_bytes = "\xE2\x80\x93";

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Gives text.size() when only blanks are left, which callers compare with to find that nothing
// follows.
std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && text[at] == ' ') ++at;
    return at;
}

// Whether `word` (lower-case letters) stands at `at` in any case, followed by a blank or
// the end of the text.
bool wordAt(std::string_view text, std::size_t at, std::string_view word) {
    // The subtraction is unsigned, so `at` must not lie past the end of the text; skipBlanks keeps
    // to that when it starts within the text or at its end.
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = text[at + i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
        if (lower != word[i]) return false;
    }
    // Without this test "seed" would pass for "see".
    const std::size_t after = at + word.size();
    return after == text.size() || text[after] == ' ';
}

bool seeAt(std::string_view text, std::size_t at) {
    return wordAt(text, at, "see");
}

// Whether the comma or semicolon at `at` is followed, past blanks, by another "see".
bool seeFollows(std::string_view text, std::size_t at) {
    return seeAt(text, skipBlanks(text, at + 1));
}

// Where the reference that starts at `at` ends: at the next comma, or at a semicolon that
// a cross-reference follows; at the end of the text after the last one.
std::size_t pageReferenceEnd(std::string_view text, std::size_t at) {
    // A semicolon with no "see" after it stays inside the part, so "5; 7" is one part, which
    // readSinglePage refuses as not_a_page.
    for (; at < text.size(); ++at)
        if (text[at] == ',' || (text[at] == ';' && seeFollows(text, at))) break;
    return at;
}

// Where the cross-reference that starts at `at` ends: at the comma or semicolon before
// another "see", or at the end of the text.
std::size_t crossReferenceEnd(std::string_view text, std::size_t at) {
    // In "see Müller, Johannes, see charts" the first comma belongs to the target and only the
    // second ends the reference.
    for (; at < text.size(); ++at)
        if ((text[at] == ',' || text[at] == ';') && seeFollows(text, at)) break;
    return at;
}

// A page as typed at the start of a reference: the digits, or the roman letters.
std::size_t pageLength(std::string_view text) {
    std::size_t length = 0;
    // The first character settles whether digits or letters are counted: "45n3" gives 2, "xivn"
    // gives 3. Letters of both cases are counted here; readPage turns a mixture down.
    const bool digits = !text.empty() && text[0] >= '0' && text[0] <= '9';
    while (length < text.size()) {
        const char c = text[length];
        const bool fits =
            digits ? c >= '0' && c <= '9'
                   : std::string_view("ivxlcdmIVXLCDM").find(c) != std::string_view::npos;
        if (!fits) break;
        ++length;
    }
    return length;
}

int digitCount(int value) {
    int count = 1;
    for (; value >= 10; value /= 10) ++count;
    return count;
}

// `reason` has a meaning only while `reference` is empty; the successful returns put a value there
// that must be ignored.
struct PartReading {
    std::optional<PageReference> reference;
    RefusalReason reason = RefusalReason::not_a_page;
};

PartReading refused(RefusalReason reason) {
    return {std::nullopt, reason};
}

// A range: two pages joined by a hyphen or an en dash.
PartReading readRange(std::string_view start_text, std::string_view end_text) {
    // Both sides must be pages to their last character, so "12-15n" is refused, and so is
    // "12-13-14", which is split at its first dash.
    const std::optional<Page> start = readPage(start_text);
    const std::optional<Page> end = readPage(end_text);
    if (!start || !end) return refused(RefusalReason::not_a_page);
    if (start->numbering != end->numbering) return refused(RefusalReason::mixed_numbering);
    int last = end->value;
    // A shortened end stands for the start's last digits.
    const int shortened = static_cast<int>(end_text.size());
    if (start->numbering == Numbering::arabic && start->value >= 100 &&
        shortened < digitCount(start->value)) {
        // `place` is 10 to the power of the digits typed for the end. For 1496-500 it is 1000, and
        // 1496 - 496 + 500 gives 1500. The digits are counted in the text, not the value, so
        // 102-04 replaces two digits and gives 104. The end is shorter than a start of at most
        // nine digits, so `place` fits an int.
        int place = 1;
        for (int i = 0; i < shortened; ++i) place *= 10;
        last = start->value - start->value % place + end->value;
    }
    // Tested after the end is filled out, or 102-4 would fail. An end equal to the start passes:
    // 12-12 is a range of one page.
    if (last < start->value) return refused(RefusalReason::end_before_start);
    PageReference ref;
    ref.numbering = start->numbering;
    ref.first = start->value;
    ref.last = last;
    ref.form = ReferenceForm::range;
    return {ref, {}};
}

// A page, a note or a page with "f." or "ff.".
PartReading readSinglePage(std::string_view text) {
    const std::size_t length = pageLength(text);
    const std::optional<Page> page = readPage(text.substr(0, length));
    if (!page) return refused(RefusalReason::not_a_page);
    PageReference ref;
    ref.numbering = page->numbering;
    ref.first = ref.last = page->value;
    std::string_view rest = text.substr(length);
    if (rest.empty()) return {ref, {}};
    // The n must touch the page, because blanks are trimmed only further down: "45 n" is refused
    // while "12 f." is read.
    if (rest[0] == 'n') {
        rest.remove_prefix(1);
        // At most nine digits keep the number summed below within an int.
        if (rest.size() > 9) return refused(RefusalReason::not_a_page);
        for (const char c : rest) {
            if (c < '0' || c > '9') return refused(RefusalReason::not_a_page);
            ref.note_number = ref.note_number * 10 + (c - '0');
        }
        ref.form = ReferenceForm::note;
        return {ref, {}};
    }
    rest = trimBlanks(rest);
    if (rest == "f.") {
        ref.form = ReferenceForm::page_and_next;
        ref.last = ref.first + 1;
        return {ref, {}};
    }
    if (rest == "ff.") {
        ref.form = ReferenceForm::page_and_following;
        ref.last = ref.first + 2;
        return {ref, {}};
    }
    return refused(RefusalReason::not_a_page);
}

// A page reference typed as `text`, blanks around it removed.
PartReading readPageReference(std::string_view text) {
    if (text.empty()) return refused(RefusalReason::empty);
    Emphasis emphasis = Emphasis::plain;
    std::string_view core = text;
    // Bold is tried first, since a bold text also starts and ends with a single asterisk. The size
    // tests keep an asterisk from serving as both opening and closing mark. "**" alone passes as
    // italic with nothing inside and is then refused as not_a_page.
    if (core.size() >= 4 && core.starts_with("**") && core.ends_with("**")) {
        emphasis = Emphasis::bold;
        core = core.substr(2, core.size() - 4);
    } else if (core.size() >= 2 && core.starts_with('*') && core.ends_with('*')) {
        emphasis = Emphasis::italic;
        core = core.substr(1, core.size() - 2);
    }
    core = trimBlanks(core);
    const std::size_t hyphen = core.find('-');
    const std::size_t en_dash = core.find(en_dash_bytes);
    // npos is the largest std::size_t, so the minimum is the first dash present, and npos only
    // when there is neither.
    const std::size_t dash = std::min(hyphen, en_dash);
    PartReading reading;
    if (dash == std::string_view::npos) {
        reading = readSinglePage(core);
    } else {
        const std::size_t dash_length = dash == hyphen ? 1 : en_dash_bytes.size();
        reading = readRange(trimBlanks(core.substr(0, dash)),
                            trimBlanks(core.substr(dash + dash_length)));
    }
    if (reading.reference) reading.reference->emphasis = emphasis;
    return reading;
}

// `offset` counts from the start of the whole pages text, so a caller working inside a part adds
// the part's own offset.
void addRefusal(ReferenceList& list, RefusalReason reason, std::string_view text,
                std::size_t offset) {
    list.refusals.push_back({reason, std::string(text), offset, text.size()});
}

// The cross-reference typed as `text` at `offset`, from its "see" to its end.
void readCrossReference(std::string_view text, std::size_t offset, ReferenceList& list) {
    CrossReference cross;
    cross.offset = offset;
    cross.length = text.size();
    // Steps over the "see" that the caller has already matched.
    std::size_t at = skipBlanks(text, 3);
    if (wordAt(text, at, "also")) {
        cross.kind = CrossKind::see_also;
        at = skipBlanks(text, at + 4);
    }
    // A bare "see" or "see also" is refused whole, with its own words as the refusal's text.
    if (at == text.size()) {
        addRefusal(list, RefusalReason::empty_target, text, offset);
        return;
    }
    // An empty target is refused alone and the others are kept: "see a; ; b" gives the targets "a"
    // at 4 and "b" at 9 and a refusal at 7, each plus `offset`.
    while (true) {
        const std::size_t end = std::min(text.find(';', at), text.size());
        const std::size_t start = skipBlanks(text, at);
        const std::string_view target = trimBlanks(text.substr(at, end - at));
        if (target.empty())
            addRefusal(list, RefusalReason::empty_target, target, offset + start);
        else
            cross.targets.push_back({std::string(target), offset + start});
        if (end == text.size()) break;
        at = end + 1;
    }
    if (!cross.targets.empty()) list.cross_references.push_back(std::move(cross));
}

// Where the cross-references of `list` begin in its text, or the text's size.
std::size_t crossReferencesStart(const ReferenceList& list, std::size_t size) {
    std::size_t start = size;
    if (!list.cross_references.empty()) start = list.cross_references.front().offset;
    // A bare "see" leaves a refusal and no cross-reference, so refusals of this kind count as
    // well.
    for (const Refusal& refusal : list.refusals)
        if (refusal.reason == RefusalReason::empty_target) start = std::min(start, refusal.offset);
    return start;
}

} // namespace

ReferenceList readPagesText(std::string_view text) {
    ReferenceList list;
    if (trimBlanks(text).empty()) return list;
    std::size_t at = 0;
    while (true) {
        const std::size_t start = skipBlanks(text, at);
        // The kind must be known before the end is sought, since a comma ends a page reference but
        // may belong to a target. "5, 7; see also charts" gives pages at 0 and 3 and a
        // cross-reference at 6.
        const bool cross = seeAt(text, start);
        const std::size_t end =
            cross ? crossReferenceEnd(text, start) : pageReferenceEnd(text, start);
        const std::string_view part = trimBlanks(text.substr(start, end - start));
        if (cross) {
            readCrossReference(part, start, list);
        } else {
            PartReading reading = readPageReference(part);
            if (reading.reference) {
                reading.reference->offset = start;
                reading.reference->length = part.size();
                list.pages.push_back(*reading.reference);
            } else {
                addRefusal(list, reading.reason, part, start);
            }
        }
        // A separator at the very end does not stop the loop: "5," goes round once more and
        // refuses an empty part at offset 2.
        if (end == text.size()) break;
        at = end + 1;
    }
    return list;
}

bool covers(const PageReference& ref, Page page) {
    return ref.numbering == page.numbering && ref.first <= page.value && page.value <= ref.last;
}

bool coversPage(const ReferenceList& list, Page page) {
    return std::any_of(list.pages.begin(), list.pages.end(),
                       [&](const PageReference& ref) { return covers(ref, page); });
}

// `from` must be another list than `into`, as a vector cannot insert a range of its own elements
// this way.
void appendReferences(ReferenceList& into, const ReferenceList& from) {
    into.pages.insert(into.pages.end(), from.pages.begin(), from.pages.end());
    into.cross_references.insert(into.cross_references.end(), from.cross_references.begin(),
                                 from.cross_references.end());
    into.refusals.insert(into.refusals.end(), from.refusals.begin(), from.refusals.end());
}

std::string joinPagesTexts(std::string_view first, std::string_view second) {
    struct Parts {
        std::string_view pages, cross;
    };
    auto split = [](std::string_view text) {
        const std::size_t start = crossReferencesStart(readPagesText(text), text.size());
        // For "5, see also charts" this leaves "5,". If the comma stayed, joining with "14" would
        // give "5,, 14", with an empty part in the middle.
        std::string_view pages = trimBlanks(text.substr(0, start));
        // The separator that led into the cross-references goes with them.
        if (start < text.size() && !pages.empty() && (pages.back() == ',' || pages.back() == ';'))
            pages = trimBlanks(pages.substr(0, pages.size() - 1));
        return Parts{pages, trimBlanks(text.substr(start))};
    };
    const Parts a = split(first);
    const Parts b = split(second);
    std::string joined;
    // Pages go first because a page after a cross-reference would be read as part of its target:
    // "see charts, 14" has the single target "charts, 14".
    for (const std::string_view part : {a.pages, b.pages, a.cross, b.cross}) {
        if (part.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += part;
    }
    return joined;
}

} // namespace kestralo
