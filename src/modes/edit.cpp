#include "edit.h"

#include "item_text.h"

#include "console.h"
#include "editor.h"
#include "enter.h"
#include "help.h"
#include "history.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// Moves `rec` to its neighbour `to`; beeps when there is none. True when it moved.
bool stepTo(Entry*& rec, Entry* to) {
    if (!to) {
        beep(250);
        return false;
    }
    rec = to;
    return true;
}

FormResult editRecord(Entry* rec, Place place, EditorSettings& editor, const FormAids& aids,
                      FormCursor* cursor) {
    putPrompt(Msg::edit_keys);
    return editFields(rec, place, EditMode::every_exit, calcEditField, editor, aids, cursor);
}

namespace {

void titleBox(const char* title, Place place) {
    clearTitle(place, 56, 1, attr_border);
    putTitle(title, place, 56, attr_label);
}

// The entries whose heading is the one-level item of `rec`, which it heads, in list order:
// from `rec` on, past its twins. Empty when `rec` has levels of its own.
std::vector<Entry*> subEntriesOf(Entry* rec) {
    std::vector<Entry*> found;
    const std::string_view heading = rec->description;
    if (levelCount(heading) != 1) return found;
    for (Entry* e = rec->next; e && compareItems(headingOf(e->description), heading) == 0;
         e = e->next)
        if (levelCount(e->description) > 1) found.push_back(e);
    return found;
}

// The item of sub-entry `sub` under `heading` in place of its own.
std::string underHeading(std::string_view heading, std::string_view sub) {
    return std::string(heading) + std::string(sub.substr(headingOf(sub).size()));
}

// The sub-entries that follow their heading when an edit gives `rec` the item of `temp` with
// another heading, and the user says so; those whose item would grow too long stay.
std::vector<Entry*> subEntriesToMove(Entry* rec, const Entry* temp) {
    const std::string_view heading = headingOf(temp->description);
    if (compareItems(headingOf(rec->description), heading) == 0) return {};
    std::vector<Entry*> moving;
    for (Entry* sub : subEntriesOf(rec))
        if (charCount(underHeading(heading, sub->description)) <= item_max_chars)
            moving.push_back(sub);
    if (moving.empty()) return moving;
    char question[80];
    std::snprintf(question, sizeof question, getMessage(Msg::heading_of_sub_entries),
                  static_cast<int>(moving.size()));
    if (!askYesOrNo(question)) moving.clear();
    return moving;
}

// Replaces the current entry by the edited copy, as one step. An entry whose item stays the
// same in the entry order keeps its place among the entries of that item, its twins
// included; another goes to its sorted place or merges, and the sub-entries it heads may
// follow it to its new heading, each merging as data entry merges. The new records are
// taken before the old entries are removed, so that a lack of memory leaves them as they
// were. The texts have been checked (checkBeforeStoring). True when the entry changed.
bool storeEdit(ProgramState& state, Entry*& rec, const Entry* temp) {
    JournalStep step;
    step.kind = StepKind::edit;
    step.label = temp->description;
    if (compareItems(rec->description, temp->description) == 0) {
        putMessage(Msg::updating);
        presentNow();
        retextNoted(step, rec, *temp);
        recordStep(state, std::move(step));
        state.unsaved_changes = true;
        beep(250);
        putMessage(Msg::entry_stored);
        return true;
    }
    const std::vector<Entry*> moving = subEntriesToMove(rec, temp);
    std::vector<Entry*> fresh;
    for (size_t i = 0; i <= moving.size(); ++i) {
        Entry* made = newRecord();
        if (!made) {
            for (Entry* unused : fresh) freeRecord(unused);
            showMessage(Msg::out_of_memory);
            return false;
        }
        fresh.push_back(made);
    }
    putMessage(Msg::updating);
    presentNow();
    detachNoted(state.list, step, rec);
    copyTexts(*fresh[0], *temp);
    linkNoted(state.list, step, fresh[0]);
    const std::string_view heading = headingOf(fresh[0]->description);
    for (size_t i = 0; i < moving.size(); ++i) {
        Entry* sub = moving[i];
        Entry* moved = fresh[i + 1];
        moved->description = underHeading(heading, sub->description);
        moved->references = sub->references;
        detachNoted(state.list, step, sub);
        linkNoted(state.list, step, moved);
    }
    showTotal(&state.list.size);
    rec = fresh[0];
    recordStep(state, std::move(step));
    state.unsaved_changes = true;
    beep(250);
    putMessage(Msg::entry_stored);
    return true;
}

// Deletes the current entry after a confirmation; true when the list has become empty.
bool deleteEntry(ProgramState& state, Entry*& rec) {
    if (!askAreYouSure()) return false;
    putMessage(Msg::deleting);
    presentNow();
    JournalStep step;
    step.kind = StepKind::remove;
    step.label = rec->description;
    rec = detachNoted(state.list, step, rec);
    recordStep(state, std::move(step));
    showTotal(&state.list.size);
    const bool empty = !rec;
    state.unsaved_changes = !empty;
    beep(250);
    putMessage(Msg::edit_delete_mode);
    return empty;
}

} // namespace

FormResult edit(ProgramState& state, Entry*& rec, Place place) {
    const HelpScope help(HelpTopic::edit);
    Entry record{};
    Entry* temp = &record;
    FormResult answer;
    const FormAids aids = formAids(state);
    PagesDoubt doubt;
    bool keep_form = false;    // the form holds texts that were not stored
    bool keep_message = false; // the message line tells what the last F2 did

    titleBox("EDIT/DELETE", place);
    do {
        if (!keep_form) *temp = *rec;
        if (!keep_message) putMessage(Msg::edit_delete_mode);
        // A doubtful pages text keeps both the form and its finding on the message line.
        FormCursor at_pages_end{2, pages_max_chars};
        const bool doubted = keep_form && keep_message;
        keep_form = keep_message = false;
        answer = editRecord(temp, place, state.editor, aids, doubted ? &at_pages_end : nullptr);
        if (answer != FormResult::store) doubt = {};
        switch (answer) {
        case FormResult::store: {
            std::string item;
            const StoreCheck check = checkBeforeStoring(state, *temp, doubt, item);
            if (check == StoreCheck::ready) {
                temp->description = std::move(item);
                keep_message = storeEdit(state, rec, temp);
            } else {
                keep_form = check == StoreCheck::refused_shape || check == StoreCheck::doubted;
                keep_message = check == StoreCheck::doubted;
            }
            break;
        }
        case FormResult::remove:
            if (deleteEntry(state, rec)) answer = FormResult::leave;
            break;
        case FormResult::previous: stepTo(rec, rec->prior); break;
        case FormResult::next: stepTo(rec, rec->next); break;
        case FormResult::first: rec = state.list.first; break;
        case FormResult::last: rec = state.list.last; break;
        case FormResult::undo:
        case FormResult::redo: titleBox("FIND", place); return answer;
        case FormResult::leave: break;
        }
        drawEnterMask(place);
        if (rec) fillEnterMask(keep_form ? temp : rec, place);
    } while (answer != FormResult::leave);
    titleBox("FIND", place);
    return FormResult::leave;
}

} // namespace kestralo
