// The program's main loop and main menu, Clear and Quit.
#pragma once

#include "entry.h"
#include "state.h"

namespace kestralo {

// Runs the program on the installed back end until Quit; returns 0. When `observer`
// is given it receives the state, for tests that look at it while the run goes on.
// A run begins by offering the recovery files of the current directory.
int runKestralo(ProgramState** observer = nullptr);
// At a hang-up: the unsaved changes of the run in progress written to their recovery
// file (see keepUnsavedWork); nothing without a run or changes.
void keepRunningWork();

// The main menu: the credits on its first visit, the box, the choice (1-based).
int mainMenu(ProgramState& state, Place place);
// The main menu's keys, read until one answers: decodeMenu of the main menu.
MenuKey getMainNum();
// Quit: after a confirmation when the list has unsaved changes, frees it and clears
// the screen; false when the indexer stays.
bool cleanUp(ProgramState& state);

// Credits and version lines of the first main menu.
extern const char* const credit_lines[5];

} // namespace kestralo
