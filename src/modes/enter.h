// Data entry: the two-field form, its last-entry box, and the form drawing that
// find and edit share.
#pragma once

#include "editor.h"
#include "entry.h"
#include "entry_form.h"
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
    undo,     // Ctrl+Z
    redo,     // Ctrl+Y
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
    undo,
    redo,
};
// The form's fields by number: 1 Item, 2 Pages. `next_move` turns the exit code of
// field `fieldnum` into the next move.
using FieldTable = FieldMove (*)(EditorExit exitcode, int fieldnum);

// Where the cursor stands in the form: the field by number and the column in it.
struct FormCursor {
    int field = 1;
    int column = 0;
};

// Data entry: the form at its place, entries stored until Esc.
void enter(ProgramState& state);
FormResult enterRecord(Entry* rec, Place place, EditorSettings& editor, const FormAids& aids,
                       FormCursor* cursor = nullptr);
// The moves of data entry and of edit mode.
FieldMove calcAddField(EditorExit exitcode, int fieldnum);
FieldMove calcEditField(EditorExit exitcode, int fieldnum);
void drawEnterMask(Place place);
// One pass through the form's Item and Pages fields with the editor in `mode` and the
// fields' `aids`, the cursor column shared, until `next_move` leads out of the form. With
// `cursor`, the pass starts where it stands and leaves it where the pass ended.
FormResult editFields(Entry* rec, Place place, EditMode mode, FieldTable next_move,
                      EditorSettings& editor, const FormAids& aids, FormCursor* cursor = nullptr);
void drawLastMask(Place place);
// The entry's texts in the form's fields.
void fillEnterMask(const Entry* rec, Place place);

} // namespace kestralo
