// The program's main loop, its shared state, the menus' selection logic, Clear and Quit.
#pragma once

#include "store.h"

namespace kestralo {

// The whole state of a run, owned by runKestralo and handed to the modes.
struct ProgramState {
    EntryList list;
    index_item record{};
    index_item* recent = &record;
    int entries = 0;
    int* total = &entries;
    int warning = 0;
    int* warnflag = &warning;
    char filename[36] = {};
    int answer = 0;
};

// Runs the program on the installed back end until Quit; returns 0. When `observer`
// is given it receives the state, for tests that look at it while the run goes on.
int runKestralo(ProgramState** observer = nullptr);

int mainMenu(int leftedge, int topedge);
int menuHandler(const char* const* item, int& row, int& index, int leftedge, int topedge,
                int numitems, int menu);
int getMenuNum(int menu);
// A sub-menu's visit of its menu: the bar on the first item when `flag` is 0, the box
// titled `title` with its `numitems` labels, the choice; choosing the last item (Exit)
// clears `flag`, so the next visit starts on the first item again.
int subMenu(const char* title, const char* const* item, int numitems, int menu, int& flag, int& row,
            int& index, int leftedge, int topedge);
int getMainNum();
// Reads keys until one of a menu of n items: the digits 1 to n and `letters` (one
// upper-case first letter per item) choose, Down and Space move down, Up up, Enter
// chooses the highlighted item, and Esc chooses the last item when `esc_exits`.
int decodeMenuKey(const char* letters, bool esc_exits);
int clrMem(EntryList& list, index_item* recent, char* filename, int* warnflag, int* total);
int cleanUp(EntryList& list, int* warnflag);

// Credits and version lines of the first main menu.
extern const char* const credit_lines[5];

} // namespace kestralo
