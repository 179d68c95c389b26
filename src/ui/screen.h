// The fixed screen layout and the drawing primitives every mode paints with.
#pragma once

namespace kestralo {

// Attributes of the layout.
inline constexpr int attr_status = 0x70;  // message, count and prompt lines
inline constexpr int attr_frame = 0x03;   // frame and title line
inline constexpr int attr_border = 0x17;  // box borders
inline constexpr int attr_label = 0x1E;   // box titles, labels, menu items
inline constexpr int attr_bar = 0x4F;     // menu highlight bar
inline constexpr int attr_field = 0x07;   // fields and lists
inline constexpr int attr_plain = 0x07;   // the whole screen when it is cleared
inline constexpr int attr_credits = 0x0F; // the credits of the first main menu
inline constexpr int attr_about = 0x4F;   // the text of the About box

// The colours of a box: its background, its border and its title, as PC colour numbers.
struct BoxColours {
    int background;
    int foreground;
    int textcolor;
};

// Every box the program draws takes its colours from here.
namespace box_colours {
inline constexpr BoxColours window{1, 7, 14};    // menus, forms and requesters: blue, yellow title
inline constexpr BoxColours last_entry{1, 7, 7}; // the last entry under the data entry form
inline constexpr BoxColours about{4, 7, 14};     // the About box, on red
} // namespace box_colours

// The top left corner of a box, a form or a menu on the screen: its column and row.
struct Place {
    int left;
    int top;
};

// Code page 437 box characters: single set, then double set.
extern const unsigned char box_char[12];

void cputRepeated(char ch, int attr, int num);
void putVerticalRun(char ch, int colors, int num);
void clearRect(int col1, int row1, int col2, int row2, int color);
void clearMiddle();
void drawBorder(Place place, int width, int height, int style, int colors);
void drawBox(const char* title, Place place, int width, int height, const BoxColours& colours);
void clearTitle(Place place, int width, int style, int colors);
void putTitle(const char* title, Place place, int width, int textcolors);
void putFilename(const char* filename, int style, int colors);
// The count slot of row 2: "Total Entries: " and up to seven digits, columns 58 to 79.
inline constexpr int total_width = 22;
void showTotal(const int* total);
void highlight(const char* string, int col, int row, int colors);
void initScreen(const char* filename, const int* total);

} // namespace kestralo
