/*
 * Runs the program as a loop around the main menu: each pass gets a choice from the menu, calls
 * the action of that row with the one state object of the run, and ends when an action answers
 * leave. The state lives on the stack of the run, and a file-level pointer to it lets a hang-up
 * reach the unsaved work. A guard object clears that pointer and frees the list however the run
 * ends.
 */
#include "kestralo.h"

#include "clear.h"
#include "console.h"
#include "disk.h"
#include "display.h"
#include "enter.h"
#include "find.h"
#include "history.h"
#include "menu.h"
#include "messages.h"
#include "print.h"
#include "recovery.h"
#include "screen.h"
#include "store.h"
#include "util.h"

#include <cstring>

namespace kestralo {

const char* const credit_lines[5] = {
    "KESTRALO", "The indexing program", "for books and", "magazines.", "(c) 1993 Kestralo",
};

namespace {

// A mode chosen from the main menu, which shows itself again after it.
template <auto mode> ModeResult thenMenu(ProgramState& state) {
    mode(state);
    return ModeResult::stay;
}

// The one row that can end the loop; a refused confirmation brings the menu back with the list
// untouched.
ModeResult quitMode(ProgramState& state) {
    return cleanUp(state) ? ModeResult::leave : ModeResult::stay;
}

constexpr MenuRow main_rows[] = {
    {" 1. Load           ", 'L', thenMenu<loadFile>},
    {" 2. Save           ", 'S', thenMenu<saveFile>},
    {" 3. Display        ", 'D', thenMenu<display>},
    {" 4. Enter          ", 'E', thenMenu<enter>},
    {" 5. Find           ", 'F', thenMenu<find>},
    {" 6. Print          ", 'P', thenMenu<print>},
    {" 7. Utilities      ", 'U', thenMenu<utilities>},
    {" 8. Clear          ", 'C', thenMenu<clearIndex>},
    {" 9. Quit           ", 'Q', quitMode},
};
static_assert(distinctLetters(main_rows));
constexpr Menu main_menu{"MAIN MENU", main_rows, false, HelpTopic::main_menu, true};

// The run in progress, whose work a hang-up keeps.
ProgramState* running_state = nullptr;

// Frees whatever the list still holds when a run ends without Quit (a test script
// that ran out of keys), so that no run leaks its entries, and gives the memory of the
// records back.
struct ListGuard {
    ProgramState& state;
    ~ListGuard() {
        // Cleared first, so that keepRunningWork finds no run once the freeing starts.
        running_state = nullptr;
        forgetSteps(state.journal);
        freeList(state.list);
        releaseRecordMemory();
    }
};

} // namespace

int runKestralo(ProgramState** observer) {
    ProgramState state;
    // Declared after the state, so it is destroyed before it, while its reference still holds.
    ListGuard guard{state};
    running_state = &state;
    if (observer) *observer = &state;
    clearEntry(&state.recent);
    initScreen(state.filename, &state.list.size);
    offerRecoveredWork(state);
    for (;;) {
        const int choice = mainMenu(state, {31, 8});
        // Choices count from 1 and rows from 0: choice 9 runs main_rows[8], Quit.
        if (main_rows[choice - 1].action(state) == ModeResult::leave) break;
    }
    if (observer) *observer = nullptr;
    return 0;
}

int mainMenu(ProgramState& state, Place place) {
    clearMiddle();
    if (!state.credits_shown) {
        // Only the first visit sets the row, top 8 giving 10; later visits keep what the state
        // holds.
        state.main_menu.row = place.top + 2;
        textattr(attr_credits);
        for (int i = 0; i < 5; ++i) {
            gotoxy(5, 11 + i);
            cputs(credit_lines[i]);
        }
        gotoxy(55, 13);
        cputs("This is version 1.01");
        gotoxy(55, 14);
        cputs("released 02/19/93");
        state.credits_shown = true;
    }
    putMessage(Msg::menu_mode);
    drawMenuBox(main_menu, place);
    putPrompt(Msg::select_by_number_or_letter);
    for (;;) {
        const int choice = menuHandler(main_menu, state.main_menu, place);
        // Undo and redo are handled here and the menu is read again, so neither value reaches the
        // caller, which indexes the rows with the answer.
        if (choice != menu_undo && choice != menu_redo) return choice;
        stepThroughHistory(state, choice == menu_redo);
    }
}

MenuKey getMainNum() {
    return decodeMenu(main_menu);
}

void keepRunningWork() {
    if (running_state) keepUnsavedWork(*running_state);
}

bool cleanUp(ProgramState& state) {
    // Without unsaved changes no question is asked; a refusal returns before anything is cleared
    // or freed.
    if (state.unsaved_changes && !askConfirmation(Msg::warning, Msg::file_not_saved)) return false;
    textattr(attr_plain);
    clrscr();
    setCursorShape(2);
    forgetSteps(state.journal);
    freeList(state.list);
    return true;
}

} // namespace kestralo
