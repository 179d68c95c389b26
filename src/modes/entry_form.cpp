/*
 * Gives the entry form its typing aids and decides whether its texts may be stored. The aids are
 * callbacks that the field editor runs while a text is typed. The check runs on a store and hands
 * back the cleaned item; its memory of a doubted text lives with the caller between calls.
 */
#include "entry_form.h"

#include "completion.h"
#include "item_shape.h"
#include "item_text.h"
#include "keys.h"
#include "messages.h"
#include "pages_findings.h"

#include <optional>
#include <string_view>

namespace kestralo {

namespace {

bool hasRecent(const ProgramState& state) {
    return !state.recent.description.empty();
}

} // namespace

FormAids formAids(const ProgramState& state) {
    FormAids aids;
    // Captured by reference, so aids built once before the form's loop still see entries stored
    // later.
    aids.item.proposal = [&state](std::string_view typed) {
        return completionOf(state.list, typed);
    };
    aids.item.text_keys = {
        {key::f4,
         [&state](std::string_view) -> std::optional<std::string> {
             if (!hasRecent(state)) return std::nullopt;
             return carriedPath(state.recent.description);
         }},
        {key::f6, [](std::string_view text) { return flippedLevels(text); }},
    };
    aids.pages.text_keys = {
        {key::f4,
         [&state](std::string_view) -> std::optional<std::string> {
             // Tests the item, not the pages, so a last entry without pages still yields its empty
             // text.
             if (!hasRecent(state)) return std::nullopt;
             return state.recent.references;
         }},
    };
    return aids;
}

StoreCheck checkBeforeStoring(const ProgramState& state, const Entry& form, PagesDoubt& doubt,
                              std::string& item) {
    std::string cleaned = cleanItem(form.description);
    const auto refuse = [](Msg message, StoreCheck check) {
        showMessage(message);
        return check;
    };
    if (cleaned.empty()) return refuse(Msg::no_item, StoreCheck::refused);
    if (levelCount(cleaned) > max_levels) return refuse(Msg::too_many_levels, StoreCheck::refused);
    if (hasEmptyLevel(cleaned)) return refuse(Msg::empty_level, StoreCheck::refused_shape);
    // Compares the texts as typed, before cleaning: "7-3" doubted once passes on a second store,
    // but a change to either field has it checked again.
    const bool seen =
        doubt.shown && doubt.item == form.description && doubt.pages == form.references;
    if (!seen) {
        if (const auto finding = firstPagesFinding(form.references, state.references.last_page)) {
            doubt = {form.description, form.references, true};
            putMessageText(*finding);
            beep(250);
            return StoreCheck::doubted;
        }
    }
    // Forgets the accepted doubt, or the same texts typed for a later entry would pass unchecked.
    doubt = {};
    item = std::move(cleaned);
    return StoreCheck::ready;
}

} // namespace kestralo
