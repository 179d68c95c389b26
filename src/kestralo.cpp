/*
 * Drives a whole run: the main loop shows the menu, hands the chosen mode the shared state and
 * repeats until Quit is confirmed. Every menu goes through one selection loop, which moves a
 * highlight bar and gets its key codes from a decoder that knows the menu's letters and item
 * count. The bar's position outlives each visit, in statics here for the main menu and in the
 * caller's variables for a sub-menu. Clear and Quit ask first when there are unsaved changes.
 */
#include "kestralo.h"

#include "console.h"
#include "disk.h"
#include "display.h"
#include "editor.h"
#include "enter.h"
#include "find.h"
#include "mess.h"
#include "print.h"
#include "screen.h"
#include "store.h"
#include "util.h"

#include <cstring>

namespace kestralo {

const char* const credit_lines[5] = {
    "KESTRALO", "The indexing program", "for books and", "magazines.", "(c) 1993 Kestralo",
};

namespace {

// The main menu's run-long statics.
const char* const menuitem[9] = {
    " 1. Load           ", " 2. Save           ", " 3. Display        ",
    " 4. Enter          ", " 5. Find           ", " 6. Print          ",
    " 7. Utilities      ", " 8. Clear          ", " 9. Quit           ",
};
// Item and screen row of the bar move together, with row equal to topedge + 2 + index: at topedge
// 8, item 0 stands on row 10.
int menu_index = 0;
int menu_row = 0;
// Stays 0 until the first main menu of a run has drawn the credits.
int menu_flag = 0;

// Frees whatever the list still holds when a run ends without Quit (a test script
// that ran out of keys), so that no run leaks its entries.
struct ListGuard {
    // The guard is declared after the state it refers to, so it is destroyed first, while the list
    // still exists. After Quit it frees a list that cleanUp has already freed, so freeList must
    // leave one that can be freed again.
    ProgramState& state;
    ~ListGuard() { freeList(state.list); }
};

// Statics outlive a run, so a second run in the same process would otherwise start with the first
// one's menu position.
void resetRunStatics() {
    menu_index = 0;
    menu_row = 0;
    menu_flag = 0;
    resetEditor();
    resetDisplay();
    resetPrint();
    resetUtil();
    forgetIndexFile();
}

} // namespace

int runKestralo(ProgramState** observer) {
    resetRunStatics();
    ProgramState state;
    ListGuard guard{state};
    if (observer) *observer = &state;
    initRec(state.recent);
    initScreen(state.filename, state.total);
    while (state.answer != 9) {
        state.answer = mainMenu(31, 8);
        switch (state.answer) {
        case 1:
            state.answer =
                loadFile(state.list, state.recent, state.filename, state.warnflag, state.total);
            break;
        case 2:
            state.answer = saveFile(state.list.first, state.recent, state.filename, state.warnflag);
            break;
        case 3: state.answer = display(state.list); break;
        case 4:
            state.answer =
                enter(state.list, state.recent, state.filename, state.total, state.warnflag, 13, 5);
            break;
        case 5:
            state.answer =
                find(state.list, state.recent, state.filename, state.warnflag, state.total);
            break;
        case 6: state.answer = print(state.list.first, state.filename); break;
        case 7: state.answer = utilities(state.list, state.warnflag, state.total); break;
        case 8:
            state.answer =
                clrMem(state.list, state.recent, state.filename, state.warnflag, state.total);
            break;
        // A refused Quit returns 0, which replaces the chosen 9 and keeps the loop going.
        case 9: state.answer = cleanUp(state.list, state.warnflag); break;
        }
    }
    // The state is a local, so the observer's pointer is cleared before it dangles.
    if (observer) *observer = nullptr;
    return 0;
}

int mainMenu(int leftedge, int topedge) {
    clrMiddle();
    if (menu_flag == 0) {
        menu_row = topedge + 2;
        textattr(0x0F);
        for (int i = 0; i < 5; ++i) {
            gotoxy(5, 11 + i);
            cputs(credit_lines[i]);
        }
        gotoxy(55, 13);
        cputs("This is version 1.01");
        gotoxy(55, 14);
        cputs("released 02/19/93");
        menu_flag = 1;
    }
    putMessage(11);
    drawBox("MAIN MENU", leftedge, topedge, 21, 9 + 3, box_colours::window);
    showMenu(menuitem, leftedge, topedge, 9, attr_label);
    putPrompt(10);
    return menuHandler(menuitem, menu_row, menu_index, leftedge, topedge, 9, 1);
}

// Codes from getMenuNum depend on the item count n: 1 to n choose, n + 1 is Down, n + 2 is Up and
// n + 3 is Enter. With nine items these last three are 10, 11 and 12, so numitems must match the
// number of letters the menu's decoder uses.
int menuHandler(const char* const* item, int& row, int& index, int leftedge, int topedge,
                int numitems, int menu) {
    highLight(item[index], leftedge + 1, row, attr_bar);
    int value = getMenuNum(menu);
    while (value == numitems + 1 || value == numitems + 2) {
        highLight(item[index], leftedge + 1, row, attr_label);
        if (value == numitems + 1) {
            ++index;
            ++row;
            if (index == numitems) {
                index = 0;
                row = topedge + 2;
            }
        } else {
            --index;
            --row;
            // Up from the first item wraps to the last: with nine items at topedge 8, index
            // becomes 8 and row 18.
            if (index < 0) {
                index = numitems - 1;
                row = topedge + numitems + 1;
            }
        }
        highLight(item[index], leftedge + 1, row, attr_bar);
        value = getMenuNum(menu);
    }
    // A digit or letter can choose an item away from the bar, so the bar jumps there and the next
    // visit starts on it.
    if (value >= 1 && value <= numitems) {
        highLight(item[index], leftedge + 1, row, attr_label);
        index = value - 1;
        row = topedge + 2 + index;
        highLight(item[index], leftedge + 1, row, attr_bar);
    }
    return value == numitems + 3 ? index + 1 : value;
}

int subMenu(const char* title, const char* const* item, int numitems, int menu, int& flag, int& row,
            int& index, int leftedge, int topedge) {
    if (flag == 0) {
        row = topedge + 2;
        index = 0;
        flag = 1;
    }
    putMessage(11);
    clrMiddle();
    drawBox(title, leftedge, topedge, 21, numitems + 3, box_colours::window);
    showMenu(item, leftedge, topedge, numitems, attr_label);
    putPrompt(10);
    int answer = menuHandler(item, row, index, leftedge, topedge, numitems, menu);
    if (answer == numitems) flag = 0;
    return answer;
}

int getMenuNum(int menu) {
    switch (menu) {
    case 1: return getMainNum();
    case 2: return getPrintNum();
    case 3: return getUtilNum();
    default: return 0;
    }
}

int decodeMenuKey(const char* letters, bool esc_exits) {
    const int n = static_cast<int>(std::strlen(letters));
    for (;;) {
        int k = getch();
        // An extended key arrives as 0 and then a scan code; the second read keeps that code from
        // being taken for a letter.
        if (k == 0) {
            int scan = getch();
            if (scan == key::down) return n + 1;
            if (scan == key::up) return n + 2;
            continue;
        }
        if (k == key::space) return n + 1;
        if (k == key::enter) return n + 3;
        if (k == key::escape && esc_exits) return n;
        if (k >= '1' && k < '1' + n) return k - '0';
        int upper = (k >= 'a' && k <= 'z') ? k - 32 : k;
        // The letter's position gives the item: P in "LSDEFPUCQ" is at offset 5, so it returns 6.
        // strchr also matches the terminator, hence the test against 0.
        if (const char* hit = std::strchr(letters, upper); hit && upper != 0)
            return static_cast<int>(hit - letters) + 1;
    }
}

int getMainNum() {
    // The letters must stay in the order of menuitem, since their positions become the case
    // numbers in runKestralo.
    return decodeMenuKey("LSDEFPUCQ", false);
}

int clrMem(EntryList& list, index_item* recent, char* filename, int* warnflag, int* total) {
    if (*warnflag == 1 && !getOK(17, 13)) return 0;
    clrTitle(1, 3, 80, 1, attr_frame);
    putTitle("EMPTY", 1, 3, 80, attr_frame);
    *total = 0;
    putTotal(total);
    freeList(list);
    initRec(recent);
    // The parameter is a bare pointer, so the 36 has to follow the size of filename in
    // ProgramState.
    std::memset(filename, 0, 36);
    forgetIndexFile();
    *warnflag = 0;
    return 1;
}

int cleanUp(EntryList& list, int* warnflag) {
    if (*warnflag == 1 && !getOK(17, 13)) return 0;
    textattr(0x07);
    clrscr();
    _setcursortype(2);
    freeList(list);
    return 9;
}

} // namespace kestralo
