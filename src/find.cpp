#include "find.h"

#include <cstddef>
#include <cstring>

#include "console.h"
#include "disk.h"
#include "editor.h"
#include "enter.h"
#include "findfilter.h"
#include "mess.h"
#include "screen.h"
#include "store.h"

namespace kestralo {

// ---------------------------------------------------------------------------
// Find mode: the search requester, the search along the list and the result box.
// ---------------------------------------------------------------------------

// Esc, Enter, Tab or Space, and Shift+Tab as their match_key; every other key is read
// whole and ignored.
int getXKey() {
    for (;;) {
        int k = getch();
        if (k == 0) {
            if (getch() == key::shift_tab) return match_key::back;
            continue;
        }
        switch (k) {
        case key::escape: return match_key::leave;
        case key::enter: return match_key::edit;
        case key::tab:
        case key::space: return match_key::forward;
        default: break;
        }
    }
}

namespace {

// A text as find compares it: the primary weights of its letters, so that case and accents
// fall away and a ligature stands for its two letters.
struct Folded {
    unsigned char weights[2 * 36];
    size_t length;
};

Folded fold(const char* text, size_t capacity) {
    Folded f;
    f.length = primaryWeights({text, strnlen(text, capacity)}, f.weights);
    return f;
}

bool holds(const Folded& text, const Folded& needle) {
    if (needle.length == 0) return text.length != 0;
    for (size_t at = 0; at + needle.length <= text.length; ++at)
        if (std::memcmp(text.weights + at, needle.weights, needle.length) == 0) return true;
    return false;
}

} // namespace

// 1 when str2 occurs in str1, letters matched whatever their case or accents.
int instr(const char* str1, const char* str2) {
    return holds(fold(str1, 36), fold(str2, 36));
}

namespace {

// The search text folded once, with the quick test of its first two letters.
struct Needle {
    Folded folded;
    QuickTest quick;
};

Needle makeNeedle(const char* substr) {
    Needle n{};
    n.folded = fold(substr, 36);
    n.quick = makeQuickTest(n.folded.weights, n.folded.length);
    return n;
}

} // namespace

// The first entry from `record` on, along next (flow >= 0) or prior (flow < 0),
// whose item text or references contain `substr`.
index_item* findSubStr(const char* substr, index_item* record, int flow) {
    const Needle needle = makeNeedle(substr);
    while (record) {
        const unsigned hits = mayHold(*record, needle.quick);
        if (((hits & hit_item) &&
             holds(fold(record->description, sizeof record->description), needle.folded)) ||
            ((hits & hit_references) &&
             holds(fold(record->references, sizeof record->references), needle.folded)))
            return record;
        record = flow >= 0 ? record->next : record->prior;
    }
    return nullptr;
}

void fillEnterMask(const index_item* rec, int leftedge, int topedge) {
    textattr(attr_field);
    gotoxy(leftedge + 13, topedge + 3);
    cputs(rec->description);
    gotoxy(leftedge + 13, topedge + 6);
    cputs(rec->references);
}

namespace {

// Moves `rec` to its neighbour `to`; beeps when there is none. True when it moved.
bool stepTo(index_item*& rec, index_item* to) {
    if (!to) {
        beep(250);
        return false;
    }
    rec = to;
    return true;
}

} // namespace

void find(ProgramState& state) {
    char string[36] = {};
    const int leftedge = 13;
    const int topedge = 5;
    int flow = 1;
    int flag = 0;
    int answer = 0;
    index_item* rec = state.list.first;

    if (!state.list.first) {
        showMessage(22);
        return;
    }
    answer = strRequester("FIND", "Text :", string, leftedge, topedge, 36, 26, state.t_mode);
    if (!answer) return;

    while (answer) {
        putMessage(6);
        putPrompt(18);
        presentNow();
        rec = findSubStr(string, rec, flow);
        if (rec) {
            if (!flag) {
                clrMiddle();
                drawBox("FIND", leftedge, topedge, 56, 10, box_colours::window);
                flag = 1;
            }
            drawEnterMask(leftedge, topedge);
            fillEnterMask(rec, leftedge, topedge);
            putMessage(28);
            putPrompt(29);
            answer = getXKey();
            switch (answer) {
            case match_key::leave: answer = 0; break;
            case match_key::edit:
                edit(state, rec, leftedge, topedge);
                if (!rec) {
                    // The last entry is gone: the index is empty and nameless again.
                    clrTitle(1, 3, 80, 1, attr_frame);
                    putTitle("EMPTY", 1, 3, 80, attr_frame);
                    initRec(&state.recent);
                    state.filename[0] = '\0';
                    answer = 0;
                }
                break;
            case match_key::forward:
                if (stepTo(rec, rec->next)) flow = 1;
                break;
            case match_key::back:
                if (stepTo(rec, rec->prior)) flow = -1;
                break;
            }
        } else if (flag) {
            // Nothing further this way: turn round and start again from the other end.
            if (flow == 1) {
                rec = state.list.last;
                flow = -1;
            } else {
                rec = state.list.first;
                flow = 1;
            }
            showMessage(32);
            if (answer == match_key::leave || answer == match_key::edit) answer = 0;
        } else {
            showMessage(27);
            answer = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Edit and delete mode, entered from a match in find mode.
// ---------------------------------------------------------------------------

FormResult editRec(index_item* rec, int leftedge, int topedge, int& t_mode) {
    putMessage(30);
    putPrompt(15);
    return editFields(rec, leftedge, topedge, 3, calcEditField, t_mode);
}

namespace {

void titleBox(const char* title, int leftedge, int topedge) {
    clrTitle(leftedge, topedge, 56, 1, attr_border);
    putTitle(title, leftedge, topedge, 56, attr_label);
}

// Replaces the current entry by the edited copy, which goes to its sorted place or
// merges. The new record is taken before the old entry is removed, so that a lack of
// memory leaves the entry as it was.
void storeEdit(ProgramState& state, index_item*& rec, const index_item* temp) {
    if (!temp->description[0]) {
        showMessage(4);
        return;
    }
    index_item* fresh = newRecord();
    if (!fresh) {
        showMessage(16);
        return;
    }
    putMessage(42);
    presentNow();
    unLink(state.list, rec);
    *fresh = *temp;
    if (!link(state.list, fresh)) {
        --state.total;
        putTotal(&state.total);
    }
    rec = fresh;
    state.warnflag = 1;
    beep(250);
    putMessage(30);
}

// Deletes the current entry after a confirmation; true when the list has become empty.
bool deleteEntry(ProgramState& state, index_item*& rec) {
    if (!areUSure()) return false;
    putMessage(41);
    presentNow();
    rec = unLink(state.list, rec);
    --state.total;
    putTotal(&state.total);
    const bool empty = !rec;
    state.warnflag = empty ? 0 : 1;
    beep(250);
    putMessage(30);
    return empty;
}

} // namespace

void edit(ProgramState& state, index_item*& rec, int leftedge, int topedge) {
    index_item record{};
    index_item* temp = &record;
    FormResult answer;

    putMessage(30);
    titleBox("EDIT/DELETE", leftedge, topedge);
    do {
        *temp = *rec;
        answer = editRec(temp, leftedge, topedge, state.t_mode);
        switch (answer) {
        case FormResult::store: storeEdit(state, rec, temp); break;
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
        drawEnterMask(leftedge, topedge);
        if (rec) fillEnterMask(rec, leftedge, topedge);
    } while (answer != FormResult::leave);
    titleBox("FIND", leftedge, topedge);
}

} // namespace kestralo
