#include "edit.h"

#include "item_text.h"

#include "console.h"
#include "editor.h"
#include "enter.h"
#include "help.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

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

FormResult editRecord(Entry* rec, Place place, EditorSettings& editor) {
    putMessage(Msg::edit_delete_mode);
    putPrompt(Msg::edit_keys);
    return editFields(rec, place, EditMode::every_exit, calcEditField, editor);
}

namespace {

void titleBox(const char* title, Place place) {
    clearTitle(place, 56, 1, attr_border);
    putTitle(title, place, 56, attr_label);
}

// Replaces the current entry by the edited copy. An entry whose item stays the same in the
// entry order keeps its place among the entries of that item, its twins included; another
// goes to its sorted place or merges. The new record is taken before the old entry is
// removed, so that a lack of memory leaves the entry as it was.
void storeEdit(ProgramState& state, Entry*& rec, const Entry* temp) {
    if (temp->description.empty()) {
        showMessage(Msg::no_item);
        return;
    }
    if (levelCount(temp->description) > max_levels) {
        showMessage(Msg::too_many_levels);
        return;
    }
    if (compareItems(rec->description, temp->description) == 0) {
        putMessage(Msg::updating);
        presentNow();
        copyTexts(*rec, *temp);
        state.unsaved_changes = true;
        beep(250);
        putMessage(Msg::edit_delete_mode);
        return;
    }
    Entry* fresh = newRecord();
    if (!fresh) {
        showMessage(Msg::out_of_memory);
        return;
    }
    putMessage(Msg::updating);
    presentNow();
    unlinkEntry(state.list, rec);
    *fresh = *temp;
    if (!link(state.list, fresh)) showTotal(&state.list.size); // merged: one entry fewer
    rec = fresh;
    state.unsaved_changes = true;
    beep(250);
    putMessage(Msg::edit_delete_mode);
}

// Deletes the current entry after a confirmation; true when the list has become empty.
bool deleteEntry(ProgramState& state, Entry*& rec) {
    if (!askAreYouSure()) return false;
    putMessage(Msg::deleting);
    presentNow();
    rec = unlinkEntry(state.list, rec);
    showTotal(&state.list.size);
    const bool empty = !rec;
    state.unsaved_changes = !empty;
    beep(250);
    putMessage(Msg::edit_delete_mode);
    return empty;
}

} // namespace

void edit(ProgramState& state, Entry*& rec, Place place) {
    const HelpScope help(HelpTopic::edit);
    Entry record{};
    Entry* temp = &record;
    FormResult answer;

    putMessage(Msg::edit_delete_mode);
    titleBox("EDIT/DELETE", place);
    do {
        *temp = *rec;
        answer = editRecord(temp, place, state.editor);
        switch (answer) {
        case FormResult::store: storeEdit(state, rec, temp); break;
        case FormResult::remove:
            if (deleteEntry(state, rec)) answer = FormResult::leave;
            break;
        case FormResult::previous: stepTo(rec, rec->prior); break;
        case FormResult::next: stepTo(rec, rec->next); break;
        case FormResult::first: rec = state.list.first; break;
        case FormResult::last: rec = state.list.last; break;
        case FormResult::leave: break;
        }
        drawEnterMask(place);
        if (rec) fillEnterMask(rec, place);
    } while (answer != FormResult::leave);
    titleBox("FIND", place);
}

} // namespace kestralo
