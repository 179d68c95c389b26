/*
 * Browses the entry list a page at a time, one entry to a line, until Esc. The position is held as
 * the entry behind the page shown (null at the end of the list) together with the number of lines
 * on that page. showPage moves the entry forward as it draws, and windBack uses both values to
 * find where a page began. getDKey turns keys into the commands that display carries out.
 */
#include "display.h"

#include "console.h"
#include "lines.h"
#include "mess.h"
#include "screen.h"
#include "store.h"

namespace kestralo {

namespace {
constexpr int page_lines = 20;
} // namespace

void showStyle(int style) {
    putMessage(style == -1 ? 38 : 39);
}

int getDKey(int style) {
    // Commands are 0 to 5, and letters return their own character codes, which start at 65, so the
    // two cannot clash. Other keys leave the result negative and are read past.
    int result = -1;
    while (result < 0) {
        int k = getch();
        // A zero announces an extended key, whose code is fetched by a second getch.
        if (k == 0) {
            switch (getch()) {
            case key::home: result = 1; break;
            case key::pgup: result = 2; break;
            case key::end: result = 3; break;
            case key::pgdn: result = 4; break;
            case key::ins: result = 5; break;
            default: break;
            }
        } else if (k == key::escape) {
            result = 0;
        } else if (k == key::space) {
            result = 4;
        } else if ((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) {
            result = k;
        }
    }
    showStyle(style);
    return result;
}

int showPage(index_item*& rec, int style) {
    char string[81];
    textattr(attr_field);
    clrMiddle();
    if (!rec) return 0;
    int line = 0;
    // `rec` is the caller's own pointer and ends on the first entry not shown. The lines fill rows
    // 4 to 23.
    do {
        ++line;
        // A sub-entry without its heading before it shows its whole item, caret included.
        char heading[36];
        if (style == -1 || orphanHeading(rec, heading))
            makeLine(rec, string);
        else
            makePLine(rec, string);
        gotoxy(6, 3 + line);
        cputs(string);
        rec = rec->next;
    } while (rec && line < page_lines);
    return line;
}

index_item* windBack(index_item* last, index_item* rec, int line) {
    // Null stands one place behind the last entry, so going to `last` already uses up one step.
    // With 50 entries and 10 lines shown, nine more steps lead to entry 41. The walk stops at the
    // head.
    if (!rec) {
        rec = last;
        --line;
    }
    for (int i = 0; i < line && rec->prior; ++i) rec = rec->prior;
    return rec;
}

index_item* getPointer(const EntryList& list, int letter) {
    return firstFrom(list, orderKey(static_cast<unsigned char>(letter)));
}

void display(ProgramState& state) {
    index_item* const first = state.list.first;
    index_item* const last = state.list.last;
    // A reference, so the style chosen here stays in the state after the display is left.
    int& toggle = state.toggle;
    if (!first) {
        showMessage(22);
        return;
    }
    showStyle(toggle);
    putPrompt(21);
    index_item* rec = first;
    int line = showPage(rec, toggle);
    for (int answer = getDKey(toggle); answer != 0; answer = getDKey(toggle)) {
        index_item* temp;
        switch (answer) {
        case 1:
            rec = first;
            line = showPage(rec, toggle);
            break;
        case 2:
            // The first wind finds the start of the page shown, the second the page before it.
            // With entries 21 to 40 shown, `rec` is 41, `temp` becomes 21 and the new page starts
            // at 1.
            temp = windBack(last, rec, line);
            if (temp == first) {
                putMessage(31);
                beep(250);
            } else {
                rec = windBack(last, temp, page_lines);
                line = showPage(rec, toggle);
            }
            break;
        case 3:
            // From an earlier page a full last page is wanted: of 50 entries, 31 to 50. When the
            // end is already shown, `line` keeps its count and the same page is drawn again.
            if (rec) {
                line = page_lines;
                rec = nullptr;
            }
            rec = windBack(last, rec, line);
            line = showPage(rec, toggle);
            break;
        case 4:
            if (rec) {
                line = showPage(rec, toggle);
            } else {
                putMessage(31);
                beep(250);
            }
            break;
        case 5:
            toggle = -toggle;
            showStyle(toggle);
            // Winding back by the lines shown redraws the same entries in the other style.
            rec = windBack(last, rec, line);
            line = showPage(rec, toggle);
            break;
        default:
            // A letter behind which nothing files gives null, and the page stays as it is.
            temp = getPointer(state.list, answer);
            if (temp) {
                rec = temp;
                line = showPage(rec, toggle);
            } else {
                putMessage(37);
                beep(250);
            }
            break;
        }
    }
}

} // namespace kestralo
