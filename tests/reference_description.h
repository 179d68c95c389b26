// A reference list as one line of text, for tables of expected readings: the page
// references as they are typed (a range with its end whole, "/b" or "/i" after a bold or
// italic one), "see[a|b]" and "also[a|b]" for the cross-references, "!reason'text'" for
// what is no reference. Positions are left out.
#pragma once

#include "page_references.h"

#include <string>

namespace kestralo::test {

inline std::string describePage(const PageReference& ref) {
    std::string text = pageText({ref.numbering, ref.first});
    switch (ref.form) {
    case ReferenceForm::page: break;
    case ReferenceForm::note:
        text += "n";
        if (ref.note_number > 0) text += std::to_string(ref.note_number);
        break;
    case ReferenceForm::range: text += "-" + pageText({ref.numbering, ref.last}); break;
    case ReferenceForm::page_and_next: text += "f."; break;
    case ReferenceForm::page_and_following: text += "ff."; break;
    }
    if (ref.emphasis == Emphasis::bold) text += "/b";
    if (ref.emphasis == Emphasis::italic) text += "/i";
    return text;
}

inline std::string describeCross(const CrossReference& cross) {
    std::string text = cross.kind == CrossKind::see ? "see[" : "also[";
    for (std::size_t i = 0; i < cross.targets.size(); ++i)
        text += (i ? "|" : "") + cross.targets[i].text;
    return text + "]";
}

inline std::string describeRefusal(const Refusal& refusal) {
    static const char* const reasons[] = {"empty", "page", "before", "mixed", "target"};
    return "!" + std::string(reasons[static_cast<int>(refusal.reason)]) + "'" + refusal.text + "'";
}

// The page and cross-references only, or with the refusals after them.
inline std::string describe(const ReferenceList& list, bool with_refusals = true) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    for (const PageReference& ref : list.pages) add(describePage(ref));
    for (const CrossReference& cross : list.cross_references) add(describeCross(cross));
    if (with_refusals)
        for (const Refusal& refusal : list.refusals) add(describeRefusal(refusal));
    return text;
}

} // namespace kestralo::test
