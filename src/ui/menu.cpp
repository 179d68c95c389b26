/*
 * Shows a menu's rows, moves a highlight bar over them and turns keys into a 1-based choice.
 * decodeMenuKey translates keys into moves, menuHandler acts on them until one is a choice or a
 * history request, and subMenu draws the box before that. runSubMenu repeats subMenu and runs the
 * chosen row's action until it answers leave. The bar's place lives in the caller's MenuCursor,
 * whose index and row must change together, the row being place.top + 2 + index.
 */
#include "menu.h"

#include "console.h"
#include "keys.h"
#include "messages.h"
#include "screen.h"

#include <cstring>

namespace kestralo {

namespace {

void showMenu(const Menu& menu, Place place, int colors) {
    textattr(colors);
    for (size_t i = 0; i < menu.rows.size(); ++i) {
        gotoxy(place.left + 1, place.top + 2 + static_cast<int>(i));
        cputs(menu.rows[i].label);
    }
}

int rowCount(const Menu& menu) {
    return static_cast<int>(menu.rows.size());
}

} // namespace

// The number of letters is taken as the number of items, so `letters` needs one for each row. With
// 8 letters, '3' gives choice 3, and Esc gives 8 when `esc_exits` is set.
MenuKey decodeMenuKey(const char* letters, bool esc_exits, bool history_keys) {
    const int n = static_cast<int>(std::strlen(letters));
    for (;;) {
        Key k = getKeyWithHelp();
        if (k.extended) {
            if (k.code == key::down) return {MenuMove::down};
            if (k.code == key::up) return {MenuMove::up};
            continue;
        }
        if (history_keys && k == key::ctrl_z) return {MenuMove::undo};
        if (history_keys && k == key::ctrl_y) return {MenuMove::redo};
        if (k == key::space) return {MenuMove::down};
        if (k == key::enter) return {MenuMove::choose_highlighted};
        if (k == key::escape && esc_exits) return {MenuMove::choose, n};
        // The choices are digits and ASCII letters.
        if (k.code > 0x7F) continue;
        const int c = static_cast<int>(k.code);
        if (c >= '1' && c < '1' + n) return {MenuMove::choose, c - '0'};
        int upper = (c >= 'a' && c <= 'z') ? c - 32 : c;
        // strchr also finds the closing zero, so a key of code 0 is turned away. In "FRP", 'r'
        // becomes 'R' at offset 1 and gives choice 2.
        if (const char* hit = std::strchr(letters, upper); hit && upper != 0)
            return {MenuMove::choose, static_cast<int>(hit - letters) + 1};
    }
}

MenuKey decodeMenu(const Menu& menu) {
    // Room for 15 letters and the closing zero at which decodeMenuKey stops counting.
    char letters[16] = {};
    for (size_t i = 0; i < menu.rows.size() && i + 1 < sizeof letters; ++i)
        letters[i] = menu.rows[i].letter;
    return decodeMenuKey(letters, menu.esc_exits, menu.history_keys);
}

int menuHandler(const Menu& menu, MenuCursor& cursor, Place place) {
    const HelpScope help(menu.help);
    const int numitems = rowCount(menu);
    auto label = [&] { return menu.rows[cursor.index].label; };
    highlight(label(), place.left + 1, cursor.row, attr_bar);
    MenuKey value = decodeMenu(menu);
    while (value.move == MenuMove::down || value.move == MenuMove::up) {
        highlight(label(), place.left + 1, cursor.row, attr_label);
        if (value.move == MenuMove::down) {
            ++cursor.index;
            ++cursor.row;
            if (cursor.index == numitems) {
                cursor.index = 0;
                cursor.row = place.top + 2;
            }
        } else {
            --cursor.index;
            --cursor.row;
            if (cursor.index < 0) {
                cursor.index = numitems - 1;
                // The last label's row: with top 8 and 5 items the labels are on rows 10 to 14,
                // and 8 + 5 + 1 is 14.
                cursor.row = place.top + numitems + 1;
            }
        }
        highlight(label(), place.left + 1, cursor.row, attr_bar);
        value = decodeMenu(menu);
    }
    if (value.move == MenuMove::undo) return menu_undo;
    if (value.move == MenuMove::redo) return menu_redo;
    // The bar jumps to an item chosen by number, letter or Esc. Enter leaves it where it is with
    // value.choice at 0, hence the index in the return below.
    if (value.move == MenuMove::choose) {
        highlight(label(), place.left + 1, cursor.row, attr_label);
        cursor.index = value.choice - 1;
        cursor.row = place.top + 2 + cursor.index;
        highlight(label(), place.left + 1, cursor.row, attr_bar);
    }
    return value.move == MenuMove::choose_highlighted ? cursor.index + 1 : value.choice;
}

int subMenu(const Menu& menu, MenuCursor& cursor, Place place, bool keep_message) {
    if (!cursor.placed) {
        cursor.row = place.top + 2;
        cursor.index = 0;
        cursor.placed = true;
    }
    if (!keep_message) putMessage(Msg::menu_mode);
    clearMiddle();
    drawMenuBox(menu, place);
    putPrompt(Msg::select_by_number_or_letter);
    int answer = menuHandler(menu, cursor, place);
    // The last row counts as Exit: the next visit starts on the first item, while other answers
    // keep the bar's place.
    if (answer == rowCount(menu)) cursor.placed = false;
    return answer;
}

void drawMenuBox(const Menu& menu, Place place) {
    drawBox(menu.title, place, 21, rowCount(menu) + 3, box_colours::window);
    showMenu(menu, place, attr_label);
}

int runSubMenu(const Menu& menu, MenuCursor& cursor, ProgramState& state) {
    for (ModeResult result = ModeResult::stay;;) {
        int answer = subMenu(menu, cursor, {31, 8}, result == ModeResult::stay_with_message);
        // The answer is used as a row number, so the menu must have history_keys off: menu_undo
        // and menu_redo are negative.
        result = menu.rows[answer - 1].action(state);
        if (result == ModeResult::leave) return answer;
    }
}

ModeResult leaveMenu(ProgramState&) {
    return ModeResult::leave;
}

} // namespace kestralo
