// Data entry: the two-field form, its last-entry box, and the form drawing that
// find and edit share.
#pragma once

#include "editor.h"
#include "entry.h"
#include "state.h"

namespace kestralo {

// What a pass through the form ends with.
enum class FormResult {
    leave,    // Esc
    store,    // F2, or Enter in the Pages field of data entry
    remove,   // F10
    previous, // PgUp
    next,     // PgDn
    first,    // Ctrl+Home
    last,     // Ctrl+End
};

// Where an exit from a field leads: into the Item or the Pages field, or out of the
// form with the FormResult of the same name.
enum class FieldMove {
    item,
    pages,
    leave,
    store,
    remove,
    previous,
    next,
    first,
    last,
};
// The form's fields by number: 1 Item, 2 Pages. `next_move` turns the exit code of
// field `fieldnum` into the next move.
using FieldTable = FieldMove (*)(EditorExit exitcode, int fieldnum);

// Data entry: the form at its place, entries stored until Esc.
void enter(ProgramState& state);
FormResult enterRecord(Entry* rec, Place place, EditorSettings& editor);
// The moves of data entry and of edit mode.
FieldMove calcAddField(EditorExit exitcode, int fieldnum);
FieldMove calcEditField(EditorExit exitcode, int fieldnum);
void drawEnterMask(Place place);
// One pass through the form's Item and Pages fields with the editor in `mode`, the
// cursor column shared, until `next_move` leads out of the form.
FormResult editFields(Entry* rec, Place place, EditMode mode, FieldTable next_move,
                      EditorSettings& editor);
void drawLastMask(Place place);
// The entry's texts in the form's fields.
void fillEnterMask(const Entry* rec, Place place);

} // namespace kestralo
