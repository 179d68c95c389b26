#include "enter.h"

#include "console.h"
#include "editor.h"
#include "help.h"
#include "history.h"
#include "item_text.h"
#include "lines.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

#include <iterator>
#include <string>
#include <utility>

namespace kestralo {

namespace {

// The cells of the form's two fields, as the editor scrolls them and the form shows them.
constexpr int item_field_width = 36;
constexpr int pages_field_width = 30;

} // namespace

void drawEnterMask(Place place) {
    textattr(attr_label);
    gotoxy(place.left + 5, place.top + 3);
    cputs("Item :");
    gotoxy(place.left + 5, place.top + 6);
    cputs("Pages:");
    gotoxy(place.left + 13, place.top + 3);
    cputRepeated(' ', attr_field, item_field_width);
    gotoxy(place.left + 13, place.top + 6);
    cputRepeated(' ', attr_field, pages_field_width);
}

void drawLastMask(Place place) {
    gotoxy(place.left + 3, place.top + 2);
    cputRepeated(' ', attr_field, 70);
}

namespace {

// The field moves by exit code: data entry's from the Item field and from the Pages
// field, then edit mode's from each.
using M = FieldMove;
constexpr FieldMove moves[][4] = {
    {M::leave, M::leave, M::leave, M::leave},       // stay (never an exit)
    {M::store, M::store, M::store, M::store},       // save
    {M::leave, M::leave, M::leave, M::leave},       // esc
    {M::pages, M::item, M::pages, M::item},         // up
    {M::pages, M::item, M::pages, M::item},         // down
    {M::pages, M::item, M::pages, M::item},         // right
    {M::pages, M::item, M::pages, M::item},         // left
    {M::pages, M::store, M::pages, M::item},        // cr
    {M::leave, M::leave, M::previous, M::previous}, // pgup
    {M::leave, M::leave, M::next, M::next},         // pgdn
    {M::leave, M::leave, M::last, M::last},         // c_end
    {M::leave, M::leave, M::first, M::first},       // c_home
    {M::remove, M::remove, M::remove, M::remove},   // del
    {M::undo, M::undo, M::undo, M::undo},           // undo
    {M::redo, M::redo, M::redo, M::redo},           // redo
};
static_assert(std::size(moves) == code_count);

// The result of a move out of the form: the one of the same name.
FormResult resultOf(FieldMove move) {
    switch (move) {
    case FieldMove::store: return FormResult::store;
    case FieldMove::remove: return FormResult::remove;
    case FieldMove::previous: return FormResult::previous;
    case FieldMove::next: return FormResult::next;
    case FieldMove::first: return FormResult::first;
    case FieldMove::last: return FormResult::last;
    case FieldMove::undo: return FormResult::undo;
    case FieldMove::redo: return FormResult::redo;
    case FieldMove::leave:
    case FieldMove::item:
    case FieldMove::pages: break;
    }
    return FormResult::leave;
}

// Codes outside the table move as `stay` does.
FieldMove lookUp(EditorExit exitcode, int column) {
    const int row = static_cast<int>(exitcode);
    return moves[(row >= 0 && row < code_count) ? row : static_cast<int>(EditorExit::stay)][column];
}

} // namespace

FieldMove calcAddField(EditorExit exitcode, int fieldnum) {
    return lookUp(exitcode, fieldnum == 1 ? 0 : 1);
}

FieldMove calcEditField(EditorExit exitcode, int fieldnum) {
    return lookUp(exitcode, fieldnum == 1 ? 2 : 3);
}

FormResult editFields(Entry* rec, Place place, EditMode mode, FieldTable next_move,
                      EditorSettings& editor, const FormAids& aids, FormCursor* cursor) {
    int fieldnum = cursor ? cursor->field : 1;
    int column = cursor ? cursor->column : 0;
    FieldMove move;
    textattr(attr_field);
    do {
        EditorExit exitcode =
            fieldnum == 1
                ? editText(rec->description,
                           {place.left + 13, place.top + 3, item_field_width, attr_field},
                           item_max_chars, column, mode, editor, aids.item)
                : editText(rec->references,
                           {place.left + 13, place.top + 6, pages_field_width, attr_field},
                           pages_max_chars, column, mode, editor, aids.pages);
        move = next_move(exitcode, fieldnum);
        if (move == FieldMove::item || move == FieldMove::pages)
            fieldnum = move == FieldMove::item ? 1 : 2;
    } while (move == FieldMove::item || move == FieldMove::pages);
    if (cursor) *cursor = {fieldnum, column};
    return resultOf(move);
}

FormResult enterRecord(Entry* rec, Place place, EditorSettings& editor, const FormAids& aids,
                       FormCursor* cursor) {
    putPrompt(Msg::enter_keys);
    return editFields(rec, place, EditMode::no_paging, calcAddField, editor, aids, cursor);
}

namespace {

// Stores the form's entry as a step of its own; the LAST ENTRY texts become those of the
// entry that holds it.
void storeEntry(ProgramState& state, const Entry& typed, Entry* rec) {
    JournalStep step;
    step.kind = StepKind::store;
    step.label = typed.description;
    copyTexts(step.recent, state.recent);
    *rec = typed;
    linkNoted(state.list, step, rec);
    step.stored = rec;
    copyTexts(state.recent, *rec);
    recordStep(state, std::move(step));
}

// The LAST ENTRY box: drawn once the index has an entry, with the most recent entry, or
// blank when there is none.
void showLastEntry(ProgramState& state, Place place, bool& drawn) {
    if (!state.list.first && !drawn) return;
    if (!drawn) {
        drawBox("LAST ENTRY", {place.left - 9, place.top + 12}, 74, 5, box_colours::last_entry);
        if (!state.filename[0]) putFilename("NEW", 1, attr_frame);
        drawn = true;
    }
    drawLastMask({3, 17});
    textattr(attr_field);
    putText(makeRawLine(&state.recent));
}

} // namespace

void enter(ProgramState& state) {
    const HelpScope help(HelpTopic::data_entry);
    constexpr Place place{13, 5};
    Entry record{};
    Entry* temp = &record;
    bool last_box_drawn = false;
    FormCursor cursor;
    FormResult answer;
    const FormAids aids = formAids(state);
    PagesDoubt doubt;

    clearEntry(temp);
    putMessage(Msg::data_entry_mode);
    showTotal(&state.list.size);
    clearMiddle();
    drawBox("ENTER", place, 56, 10, box_colours::window);
    drawEnterMask(place);
    do {
        showLastEntry(state, place, last_box_drawn);
        answer = enterRecord(temp, place, state.editor, aids, &cursor);
        if (answer == FormResult::undo || answer == FormResult::redo) {
            // The typed texts and the cursor stay for the next pass.
            stepThroughHistory(state, answer == FormResult::redo);
            continue;
        }
        cursor = {};
        if (answer != FormResult::store) continue;
        std::string item;
        const StoreCheck check = checkBeforeStoring(state, *temp, doubt, item);
        if (check == StoreCheck::refused || check == StoreCheck::refused_shape)
            putMessage(Msg::data_entry_mode);
        // A doubtful pages text waits at the end of its field for the second store; the
        // editor keeps the column on the text.
        if (check == StoreCheck::doubted) cursor = {2, pages_max_chars};
        if (check != StoreCheck::ready) continue;
        putMessage(Msg::data_entry_mode);
        Entry* rec = newRecord();
        if (!rec) {
            showMessage(Msg::out_of_memory);
            putMessage(Msg::data_entry_mode);
            continue;
        }
        drawEnterMask(place);
        temp->description = std::move(item);
        storeEntry(state, *temp, rec);
        showTotal(&state.list.size);
        clearEntry(temp);
        state.unsaved_changes = true;
        putMessage(Msg::data_entry_mode);
    } while (answer != FormResult::leave);
}

// A text longer than its field is cut as the editor shows it from its start.
void fillEnterMask(const Entry* rec, Place place) {
    textattr(attr_field);
    gotoxy(place.left + 13, place.top + 3);
    putText(cutWithMark(rec->description, item_field_width));
    gotoxy(place.left + 13, place.top + 6);
    putText(cutWithMark(rec->references, pages_field_width));
}

} // namespace kestralo
