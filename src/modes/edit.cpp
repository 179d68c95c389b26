#include "edit.h"

#include "item_text.h"

#include "console.h"
#include "editor.h"
#include "enter.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

#include <string>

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
                      FormStart start) {
    putPrompt(Msg::edit_keys);
    return editFields(rec, place, EditMode::every_exit, calcEditField, editor, aids, start);
}

namespace {

void titleBox(const char* title, Place place) {
    clearTitle(place, 56, 1, attr_border);
    putTitle(title, place, 56, attr_label);
}

// Replaces the current entry by the edited copy. An entry whose item stays the same in the
// entry order keeps its place among the entries of that item, its twins included; another
// goes to its sorted place or merges. The new record is taken before the old entry is
// removed, so that a lack of memory leaves the entry as it was. The texts have been checked
// (checkBeforeStoring). True when the entry changed.
bool storeEdit(ProgramState& state, Entry*& rec, const Entry* temp) {
    if (compareItems(rec->description, temp->description) == 0) {
        putMessage(Msg::updating);
        presentNow();
        copyTexts(*rec, *temp);
        state.unsaved_changes = true;
        beep(250);
        putMessage(Msg::entry_stored);
        return true;
    }
    Entry* fresh = newRecord();
    if (!fresh) {
        showMessage(Msg::out_of_memory);
        return false;
    }
    putMessage(Msg::updating);
    presentNow();
    unlinkEntry(state.list, rec);
    *fresh = *temp;
    if (!link(state.list, fresh)) showTotal(&state.list.size); // merged: one entry fewer
    rec = fresh;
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
        const FormStart start = keep_form && keep_message ? FormStart::pages_end : FormStart::item;
        keep_form = keep_message = false;
        answer = editRecord(temp, place, state.editor, aids, start);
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
        case FormResult::leave:
        case FormResult::help: break;
        }
        drawEnterMask(place);
        if (rec) fillEnterMask(keep_form ? temp : rec, place);
    } while (answer != FormResult::leave);
    titleBox("FIND", place);
}

} // namespace kestralo
