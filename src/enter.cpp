/*
 * Runs the two-field entry form as a loop: text is edited in a local record, and a store answer
 * copies it into a new list entry, which is linked, counted and remembered for the last-entry box.
 * The field editor's exit codes go through a callback that picks the next field or a leaving
 * value, and that value decides whether the loop stores, goes round or ends. The mask drawing and
 * the editing use the same offsets from the box corner, so they have to change together.
 */
#include "enter.h"

#include "console.h"
#include "editor.h"
#include "lines.h"
#include "mess.h"
#include "screen.h"
#include "store.h"

namespace kestralo {

void drawEnterMask(int leftedge, int topedge) {
    textattr(attr_label);
    gotoxy(leftedge + 5, topedge + 3);
    cputs("Item :");
    gotoxy(leftedge + 5, topedge + 6);
    cputs("Pages:");
    gotoxy(leftedge + 13, topedge + 3);
    cputNC(' ', attr_field, 36);
    gotoxy(leftedge + 13, topedge + 6);
    cputNC(' ', attr_field, 30);
}

void drawLastMask(int leftedge, int topedge) {
    gotoxy(leftedge + 3, topedge + 2);
    cputNC(' ', attr_field, 70);
}

// Results 1 and 2 name the next field; larger ones leave the form and reach the caller less 2.
// Save gives 4, returned as 2 (store), and esc gives 3, returned as 1 (leave). Enter moves on from
// field 1 but stores from field 2.
int calcAddField(code exitcode, int fieldnum) {
    switch (exitcode) {
    case save: return 4;
    case esc: return 3;
    case up:
    case left:
    case down:
    case right: return fieldnum == 1 ? 2 : 1;
    case cr: return fieldnum == 1 ? 2 : 4;
    case help: return 5;
    case del: return 6;
    default: return 3;
    }
}

int editFields(index_item* rec, int leftedge, int topedge, int mode,
               int (*calcField)(code exitcode, int fieldnum)) {
    int fieldnum = 1;
    int column = leftedge + 13;
    textattr(attr_field);
    do {
        code exitcode =
            fieldnum == 1
                ? getStr(rec->description, leftedge + 13, topedge + 3, 36, &column, 7, mode)
                : getStr(rec->references, leftedge + 13, topedge + 6, 30, &column, 7, mode);
        fieldnum = calcField(exitcode, fieldnum);
    } while (fieldnum == 1 || fieldnum == 2);
    return fieldnum - 2;
}

int enterRec(index_item* rec, int leftedge, int topedge) {
    putPrompt(14);
    return editFields(rec, leftedge, topedge, 2, calcAddField);
}

int enter(index_item*& first, index_item*& last, index_item* recent, char* filename, int* total,
          int* warnflag, int leftedge, int topedge) {
    index_item record{}; // zeroed, so no byte of a saved entry is left undefined
    index_item* temp = &record;
    char string[81];
    int flag = 0;
    int answer;

    initRec(temp);
    putMessage(5);
    putTotal(total);
    clrMiddle();
    drawBox("ENTER", leftedge, topedge, 56, 10, 1, 7, 14);
    drawEnterMask(leftedge, topedge);
    do {
        if (first) {
            if (!flag) {
                drawBox("LAST ENTRY", leftedge - 9, topedge + 12, 74, 5, 1, 7, 7);
                if (!filename[0]) putFilename("NEW", 1, attr_frame);
                flag = 1;
            }
            drawLastMask(3, 17);
            makeLine(recent, string);
            textattr(attr_field);
            cputs(string);
        }
        answer = enterRec(temp, leftedge, topedge);
        // In a do-while, continue jumps to the closing test, so answer 1 ends the loop from here.
        if (answer != 2) continue;
        if (!temp->description[0]) {
            showMessage(4);
            putMessage(5);
            continue;
        }
        index_item* rec = newRecord();
        if (!rec) {
            showMessage(16);
            putMessage(5);
            continue;
        }
        drawEnterMask(leftedge, topedge);
        *rec = *temp;
        // The copy above overwrites the links too, so it must come before link puts the entry in
        // the list.
        if (link(first, last, rec)) ++*total;
        putTotal(total);
        initRec(temp);
        *recent = *rec;
        *warnflag = 1;
    } while (answer != 1);
    return 1;
}

} // namespace kestralo
