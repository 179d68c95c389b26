/*
 * Runs the utilities menu until Exit is chosen or a merge succeeds. The menu comes back after the
 * About box, after a merge that fails and when the list is empty. A merge links the records of a
 * chosen file into the current list and then shows the new total. The menu's state is held at file
 * level, so it outlasts a call until resetUtil sets it back to zero.
 */
#include "util.h"

#include "console.h"
#include "disk.h"
#include "indexfile.h"
#include "kestralo.h"
#include "mess.h"
#include "screen.h"

namespace kestralo {

namespace {

// The utilities menu's run-long statics.
const char* const menuitem[3] = {
    " 1. About          ",
    " 2. Merge          ",
    " 3. Exit           ",
};
int flag = 0;
int row = 0;
int index = 0;

const char* const about_lines[5] = {
    "Kestralo v. 1.01 (02/19/93)",
    "Builds the index of a book or of magazines:",
    "items with their page references, kept in",
    "alphabetical order, saved in .IDX files and",
    "printed as listings or written to text files.",
};

} // namespace

// Returns 3 for Exit and 2 as soon as a merge has succeeded.
int utilities(EntryList& list, int* warnflag, int* total) {
    int answer = utilMenu(31, 8);
    while (answer != 3) {
        if (answer == 1) {
            clrMiddle();
            drawBox("ABOUT KESTRALO", 13, 8, 56, 9, box_colours::about);
            drawAboutMask(13, 8);
            putMessage(45);
            putPrompt(12);
            pause();
        } else if (answer == 2) {
            if (!list.first)
                showMessage(22);
            else if (mergeFile(list, warnflag, total))
                return 2;
        }
        answer = utilMenu(31, 8);
    }
    return answer;
}

int utilMenu(int leftedge, int topedge) {
    return subMenu("UTILITIES MENU", menuitem, 3, 3, flag, row, index, leftedge, topedge);
}

void drawAboutMask(int leftedge, int topedge) {
    textattr(0x4F);
    for (int i = 0; i < 5; ++i) {
        // For the box at column 13, row 8 the text starts in column 18 and fills rows 10 to 14,
        // leaving a blank row inside the border above and below.
        gotoxy(leftedge + 5, topedge + 2 + i);
        cputs(about_lines[i]);
    }
}

// Returns 1 once the records are linked, and 0 when no name is given, the file does not open or
// memory runs out. In that last case *warnflag is set all the same.
int mergeFile(EntryList& list, int* warnflag, int* total) {
    char newfile[36] = {};
    int answer = 1;
    index_item toss{}; // the other file's recent entry, dropped
    if (!getFilename(newfile, 13, 5, 2)) {
        answer = 0;
    } else if (FilePtr fp = openToRead(newfile, 44, &toss); !fp) {
        answer = 0;
    } else {
        if (linkRecords(fp.get(), list, total) == read_no_memory) {
            showMessage(16);
            answer = 0;
        }
        *warnflag = 1;
    }
    putTotal(total);
    return answer;
}

int getUtilNum() {
    // The initials of About, Merge and Exit, in the order of menuitem.
    return decodeMenuKey("AME", true);
}

void resetUtil() {
    flag = 0;
    row = 0;
    index = 0;
}

} // namespace kestralo
