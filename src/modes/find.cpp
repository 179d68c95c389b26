#include "find.h"

#include <cstddef>
#include <cstring>

#include "console.h"
#include "disk.h"
#include "edit.h"
#include "editor.h"
#include "enter.h"
#include "filters.h"
#include "help.h"
#include "history.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

namespace kestralo {

// ---------------------------------------------------------------------------
// Find mode: the search requester, the search along the list and the result box.
// ---------------------------------------------------------------------------

// Esc, Enter, Tab or Space, and Shift+Tab as their match_key; every other key is read
// whole and ignored.
int readMatchKey() {
    for (;;) {
        Key k = getKeyWithHelp();
        if (k.extended) {
            if (k.code == key::shift_tab) return match_key::back;
            continue;
        }
        switch (k.code) {
        case key::ctrl_z: return match_key::undo;
        case key::ctrl_y: return match_key::redo;
        case key::escape: return match_key::leave;
        case key::enter: return match_key::edit;
        case key::tab:
        case key::space: return match_key::forward;
        default: break;
        }
    }
}

// The first entry from `record` on, in the direction `flow`, whose item text or
// references contain `substr`, matched as the order's first level sees letters.
Entry* findText(std::string_view substr, Entry* record, SearchDirection flow) {
    if (substr.empty()) return record;
    PrimarySearch search(entryOrder(), substr);
    while (record) {
        if (search.foundIn(record->description) || search.foundIn(record->references))
            return record;
        record = flow == SearchDirection::forward ? record->next : record->prior;
    }
    return nullptr;
}

namespace {

// One search from the requester with `string` on: true, with `redo` set, when Ctrl+Z or
// Ctrl+Y ended it, the match shown or edited then no longer to be used.
bool searchFrom(ProgramState& state, const std::string& string, Place place, bool& redo) {
    SearchDirection flow = SearchDirection::forward;
    bool match_shown = false; // the result box is drawn; a miss after it turns round
    Entry* rec = state.list.first;
    int answer = 1;
    const HelpScope match_help(HelpTopic::find_match);
    while (answer) {
        putMessage(Msg::searching);
        putPrompt(Msg::please_wait);
        presentNow();
        rec = findText(string, rec, flow);
        if (rec) {
            if (!match_shown) {
                clearMiddle();
                drawBox("FIND", place, 56, 10, box_colours::window);
                match_shown = true;
            }
            drawEnterMask(place);
            fillEnterMask(rec, place);
            putMessage(Msg::match_found);
            putPrompt(Msg::find_keys);
            answer = readMatchKey();
            switch (answer) {
            case match_key::leave: answer = 0; break;
            case match_key::undo:
            case match_key::redo: redo = answer == match_key::redo; return true;
            case match_key::edit:
                if (const FormResult ended = edit(state, rec, place);
                    ended == FormResult::undo || ended == FormResult::redo) {
                    redo = ended == FormResult::redo;
                    return true;
                }
                if (!rec) {
                    // The last entry is gone: the index is empty and nameless again.
                    clearTitle({1, 3}, 80, 1, attr_frame);
                    putTitle("EMPTY", {1, 3}, 80, attr_frame);
                    clearEntry(&state.recent);
                    state.filename[0] = '\0';
                    answer = 0;
                }
                break;
            case match_key::forward:
                if (stepTo(rec, rec->next)) flow = SearchDirection::forward;
                break;
            case match_key::back:
                if (stepTo(rec, rec->prior)) flow = SearchDirection::backward;
                break;
            }
        } else if (match_shown) {
            // Nothing further this way: turn round and start again from the other end.
            if (flow == SearchDirection::forward) {
                rec = state.list.last;
                flow = SearchDirection::backward;
            } else {
                rec = state.list.first;
                flow = SearchDirection::forward;
            }
            showMessage(Msg::no_more_matches);
            if (answer == match_key::leave || answer == match_key::edit) answer = 0;
        } else {
            showMessage(Msg::no_match);
            answer = 0;
        }
    }
    return false;
}

} // namespace

// After Ctrl+Z or Ctrl+Y the entries shown may be gone: the search starts again from the
// requester, its text kept and the message line saying what was undone or redone.
void find(ProgramState& state) {
    std::string string;
    std::string note;
    const Place place{13, 5};

    if (!state.list.first) {
        showMessage(Msg::no_data);
        return;
    }
    for (;;) {
        {
            const HelpScope text_help(HelpTopic::find_text);
            if (!strRequester("FIND", "Text :", string, place, 36, item_max_chars,
                              Msg::enter_search_text, state.editor, note))
                return;
        }
        bool redo = false;
        if (!searchFrom(state, string, place, redo)) return;
        stepThroughHistory(state, redo, &note);
        if (!state.list.first) return;
    }
}

} // namespace kestralo
