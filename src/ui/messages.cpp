#include "messages.h"

#include "console.h"
#include "entry.h"
#include "keys.h"
#include "screen.h"

#include <cstring>

namespace kestralo {

namespace {

const char* const message[] = {
    "(unused)",
    "Clear",
    "Loading...",
    "Saving...",
    "No item.",
    "Data entry mode",
    "Searching...",
    "Print mode",
    "Utilities",
    "Esc = cancel  Enter = continue",
    "Select by number or first letter.",
    "Menu mode",
    "Press any key to continue.",
    "File not saved.",
    "Esc = Exit  F2 = Save",
    "Esc = Exit  F2 = Save  PgDn = Next  PgUp = Previous  F10 = Delete",
    "Out of memory.",
    "WARNING: ",
    "Please wait.",
    "Can't read file.",
    "Disk full.",
    "Esc=exit PgDn/SpcBar=next PgUp=prev Home=first End=last Letter=goto Ins=style",
    "No data in memory.",
    "Enter or change filename.",
    "File not found.",
    "Cannot open file.",
    "Enter or change search string.",
    "No match found.",
    "Match found.",
    "Esc = escape  Tab or SpcBar = search fwd  BackTab = search back  Enter = edit",
    "Edit/Delete mode",
    "No more records.",
    "No more matches.",
    "Are you sure? (y/n)",
    "Press 'y' for yes or 'n' for no.",
    "Esc = cancel  Enter = print",
    "Press any key to stop printing.",
    "Letter too high.",
    "Display Raw",
    "Display Formatted",
    "Disk files...",
    "Deleting...",
    "Updating...",
    "Existing file will be replaced.",
    "Merging...",
    "Registration and copyright information.",
    "Error: Number too big or too small.",
    "Error: Invalid number.",
    "Error: Not an Elorvan file.",
    "",
    "Printer not ready.",
    "Disk drive not ready.",
    "Invalid file name.",
    "Lines per page.  Min: 20  Max: 132",
    "File changed by someone else since it was loaded.",
    "Esc = keep it  Enter = replace it",
};

static_assert(sizeof message / sizeof message[0] == message_count);

// From column 2 to the column before the count slot.
constexpr int message_width = screen_cols - total_width - 2;

} // namespace

const char* getMessage(int num) {
    return message[num];
}

void putMessage(int num) {
    textattr(attr_status);
    gotoxy(2, 2);
    cputs(message[num]);
    int rest = message_width - static_cast<int>(std::strlen(message[num]));
    if (rest > 0) cputNC(' ', attr_status, rest);
}

void putPrompt(int num) {
    textattr(attr_status);
    gotoxy(2, 25);
    cputs(message[num]);
    clreol();
}

void showMessage(int num) {
    putMessage(num);
    putPrompt(12);
    beep(250);
    pause();
}

int getOK(int num1, int num2) {
    return getOK(num1, num2, 9);
}

int getOK(int num1, int num2, int prompt) {
    gotoxy(2, 2);
    textattr(0xF4);
    cputs(message[num1]);
    textattr(attr_status);
    cputs(message[num2]);
    putPrompt(prompt);
    beep(250);
    for (;;) {
        Key k = getKey();
        if (k == key::escape) return 0;
        if (k == key::enter) return 1;
    }
}

int areUSure() {
    putMessage(33);
    putPrompt(34);
    beep(250);
    for (;;) {
        Key k = getKey();
        if (k == 'y' || k == 'Y') return 1;
        if (k == 'n' || k == 'N') return 0;
    }
}

void beep(int time) {
    sound(880);
    delay(time);
    nosound();
}

void pause() {
    getKey();
}

} // namespace kestralo
