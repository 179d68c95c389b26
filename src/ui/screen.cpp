/*
 * Paints the text screen of 80 columns and 25 rows, from single runs of characters up to whole
 * boxes and the opening layout. Columns and rows count from 1. Borders and title lines take their
 * characters from box_char. Drawing them moves the cursor and changes the text attribute, so a
 * caller sets both again before writing.
 */
#include "screen.h"

#include "console.h"

#include <cstdio>
#include <cstring>

namespace kestralo {

// Each set runs top left, top right, horizontal, vertical, bottom left, bottom right; drawBorder
// and clearTitle index it by that order.
const unsigned char box_char[12] = {0xDA, 0xBF, 0xC4, 0xB3, 0xC0, 0xD9,
                                    0xC9, 0xBB, 0xCD, 0xBA, 0xC8, 0xBC};

void cputRepeated(char ch, int attr, int num) {
    // Where char is signed, a box character such as 0xC4 would be a negative number without the
    // cast.
    videoWriteRun(static_cast<unsigned char>(ch), attr, num);
}

// Starts at the cursor and leaves it in the same column, one row below the run.
void putVerticalRun(char ch, int colors, int num) {
    int col = wherex(), row = wherey();
    for (int i = 0; i < num; ++i) {
        gotoxy(col, row + i);
        cputRepeated(ch, colors, 1);
    }
    gotoxy(col, row + num);
}

void clearRect(int col1, int row1, int col2, int row2, int color) {
    // The corners are shifted to count from 0, and the colour moves to the background half of the
    // attribute: 1 becomes 0x10.
    videoBlankRect(col1 - 1, row1 - 1, col2 - 1, row2 - 1, (color * 16) & 0xFF);
}

void clearMiddle() {
    // Stops one cell short of the frame initScreen draws, which occupies columns 1 and 80 and rows
    // 3 and 24.
    clearRect(2, 4, 79, 23, 0);
}

void drawBorder(Place place, int width, int height, int style, int colors) {
    const int s = style == 0 ? 0 : 6;
    // Width and height include the border: 80 by 22 at column 1, row 3 ends at column 80, row 24.
    const int right = place.left + width - 1, bottom = place.top + height - 1;
    auto at = [](int col, int row, int index, int attr, int num) {
        gotoxy(col, row);
        cputRepeated(static_cast<char>(box_char[index]), attr, num);
    };
    textattr(colors);
    at(place.left, place.top, s + 0, colors, 1);
    at(place.left + 1, place.top, s + 2, colors, width - 2);
    at(right, place.top, s + 1, colors, 1);
    at(place.left, bottom, s + 4, colors, 1);
    at(place.left + 1, bottom, s + 2, colors, width - 2);
    at(right, bottom, s + 5, colors, 1);
    gotoxy(place.left, place.top + 1);
    putVerticalRun(static_cast<char>(box_char[s + 3]), colors, height - 2);
    gotoxy(right, place.top + 1);
    putVerticalRun(static_cast<char>(box_char[s + 3]), colors, height - 2);
}

void drawBox(const char* title, Place place, int width, int height, const BoxColours& colours) {
    const int background = colours.background;
    clearRect(place.left + 1, place.top + 1, place.left + width - 2, place.top + height - 2,
              background);
    drawBorder(place, width, height, 1, background * 16 + colours.foreground);
    // The title comes last because it overwrites part of the top border.
    putTitle(title, place, width, background * 16 + colours.textcolor);
}

void clearTitle(Place place, int width, int style, int colors) {
    gotoxy(place.left + 1, place.top);
    cputRepeated(static_cast<char>(box_char[style == 0 ? 2 : 8]), colors, width - 2);
}

void putTitle(const char* title, Place place, int width, int textcolors) {
    char text[81];
    std::snprintf(text, sizeof text, " %s ", title);
    int len = static_cast<int>(std::strlen(text));
    // Both halves round down: " EMPTY " has 7 characters, so in a width of 80 from column 1 it
    // starts at 1 + 40 - 3 = 38.
    gotoxy(place.left + (width / 2 - len / 2), place.top);
    textattr(textcolors);
    cputs(text);
}

void putFilename(const char* filename, int style, int colors) {
    // Without this a shorter name would leave the ends of a longer one standing.
    clearTitle({1, 3}, 80, style, colors);
    putTitle(filename, {1, 3}, 80, colors);
}

void showTotal(const int* total) {
    // The count ends at column 79 and grows to the left, up to seven digits from
    // column 58; those columns are blanked first, so a count that shrinks leaves no
    // digit behind.
    char text[32];
    int length = std::snprintf(text, sizeof text, "Total Entries: %4d", *total);
    int width = length > total_width ? length : total_width;
    gotoxy(80 - width, 2);
    textattr(attr_status);
    cprintf("%*s", width, text);
}

void highlight(const char* string, int col, int row, int colors) {
    gotoxy(col, row);
    textattr(colors);
    cputs(string);
}

void initScreen(const char* filename, const int* total) {
    setCursorShape(0);
    // clrscr fills with the current attribute, so this has to come first.
    textattr(attr_plain);
    clrscr();
    putTitle("KESTRALO", {1, 1}, 80, attr_frame);
    textattr(attr_status);
    gotoxy(1, 2);
    clreol();
    showTotal(total);
    gotoxy(1, 25);
    clreol();
    drawBorder({1, 3}, 80, 22, 1, attr_frame);
    putTitle(filename[0] ? filename : "EMPTY", {1, 3}, 80, attr_frame);
}

} // namespace kestralo
