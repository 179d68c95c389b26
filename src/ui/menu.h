// The menus: each one table of rows, from which its box, its letter keys and what a
// choice does all come. A new choice is one row.
#pragma once

#include "help.h"
#include "screen.h"

#include <cstddef>
#include <span>

namespace kestralo {

struct ProgramState;

// A menu's remembered highlight bar: the item under it and its screen row. A sub-menu
// places the bar on its first item when it is not `placed`, and Exit clears that.
struct MenuCursor {
    int index = 0;
    int row = 0;
    bool placed = false;
};

// What a choice tells its menu: show the menu again, or leave it; `stay_with_message` shows
// the menu again with the message line as the choice left it.
enum class ModeResult { stay, leave, stay_with_message };

struct MenuRow {
    const char* label; // as drawn, padded to the box
    char letter;       // the upper-case key that chooses it
    ModeResult (*action)(ProgramState& state);
};

// Whether every row of a menu has a letter of its own: a letter chooses the first row that
// has it, so a later row with the same letter could be chosen by its number only.
constexpr bool distinctLetters(std::span<const MenuRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].letter == rows[j].letter) return false;
    return true;
}

struct Menu {
    const char* title;
    std::span<const MenuRow> rows;
    bool esc_exits;            // Esc chooses the last row
    HelpTopic help;            // what F3 shows while the menu waits for a choice
    bool history_keys = false; // Ctrl+Z and Ctrl+Y end the menu's handling
};

// What a menu's key asks for: an item by its number, the bar one item down or up, or
// the item under the bar.
enum class MenuMove { choose, down, up, choose_highlighted, undo, redo };
struct MenuKey {
    MenuMove move;
    int choice = 0; // MenuMove::choose: the item, 1-based
    bool operator==(const MenuKey&) const = default;
};

// Reads keys until one of a menu of n items: the digits 1 to n and `letters` (one
// upper-case first letter per item) choose, Down and Space move the bar down, Up up,
// Enter chooses the highlighted item, and Esc chooses the last item when `esc_exits`.
// With `history_keys`, Ctrl+Z and Ctrl+Y ask for undo and redo.
MenuKey decodeMenuKey(const char* letters, bool esc_exits, bool history_keys = false);
// decodeMenuKey with the menu's letters.
MenuKey decodeMenu(const Menu& menu);

// The menu's box and its labels.
void drawMenuBox(const Menu& menu, Place place);
// Moves the bar until a choice and returns it (1-based), or menu_undo or menu_redo for
// Ctrl+Z or Ctrl+Y in a menu with history keys; F3 shows the menu's help.
inline constexpr int menu_undo = -1, menu_redo = -2;
int menuHandler(const Menu& menu, MenuCursor& cursor, Place place);
// A sub-menu's visit of its menu: the bar on the first item unless placed, the box
// with the labels, the choice; choosing the last item (Exit) unplaces the bar. The message
// line says "Menu mode" unless `keep_message`.
int subMenu(const Menu& menu, MenuCursor& cursor, Place place, bool keep_message = false);
// A sub-menu until a choice leaves it; returns the number of that choice.
int runSubMenu(const Menu& menu, MenuCursor& cursor, ProgramState& state);
// The action of a sub-menu's Exit.
ModeResult leaveMenu(ProgramState& state);

} // namespace kestralo
