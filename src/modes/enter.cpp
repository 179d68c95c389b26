#include "enter.h"

#include "console.h"
#include "editor.h"
#include "help.h"
#include "item_text.h"
#include "lines.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

#include <iterator>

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
                      EditorSettings& editor) {
    int fieldnum = 1;
    int column = 0;
    FieldMove move;
    textattr(attr_field);
    do {
        EditorExit exitcode =
            fieldnum == 1
                ? editText(rec->description,
                           {place.left + 13, place.top + 3, item_field_width, attr_field},
                           item_max_chars, column, mode, editor)
                : editText(rec->references,
                           {place.left + 13, place.top + 6, pages_field_width, attr_field},
                           pages_max_chars, column, mode, editor);
        move = next_move(exitcode, fieldnum);
        fieldnum = move == FieldMove::item ? 1 : 2; // read only while the move stays in the form
    } while (move == FieldMove::item || move == FieldMove::pages);
    return resultOf(move);
}

FormResult enterRecord(Entry* rec, Place place, EditorSettings& editor) {
    putPrompt(Msg::enter_keys);
    return editFields(rec, place, EditMode::no_paging, calcAddField, editor);
}

void enter(ProgramState& state) {
    const HelpScope help(HelpTopic::data_entry);
    constexpr Place place{13, 5};
    Entry record{};
    Entry* temp = &record;
    bool last_box_drawn = false;
    FormResult answer;

    clearEntry(temp);
    putMessage(Msg::data_entry_mode);
    showTotal(&state.list.size);
    clearMiddle();
    drawBox("ENTER", place, 56, 10, box_colours::window);
    drawEnterMask(place);
    do {
        if (state.list.first) {
            if (!last_box_drawn) {
                drawBox("LAST ENTRY", {place.left - 9, place.top + 12}, 74, 5,
                        box_colours::last_entry);
                if (!state.filename[0]) putFilename("NEW", 1, attr_frame);
                last_box_drawn = true;
            }
            drawLastMask({3, 17});
            textattr(attr_field);
            putText(makeRawLine(&state.recent));
        }
        answer = enterRecord(temp, place, state.editor);
        if (answer != FormResult::store) continue;
        if (temp->description.empty()) {
            showMessage(Msg::no_item);
            putMessage(Msg::data_entry_mode);
            continue;
        }
        if (levelCount(temp->description) > max_levels) {
            showMessage(Msg::too_many_levels);
            putMessage(Msg::data_entry_mode);
            continue;
        }
        Entry* rec = newRecord();
        if (!rec) {
            showMessage(Msg::out_of_memory);
            putMessage(Msg::data_entry_mode);
            continue;
        }
        drawEnterMask(place);
        *rec = *temp;
        link(state.list, rec);
        showTotal(&state.list.size);
        clearEntry(temp);
        copyTexts(state.recent, *rec);
        state.unsaved_changes = true;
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
