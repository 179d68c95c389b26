/*
 * Keeps one current help topic, set and given back by HelpScope guards, and turns it into a box of
 * message lines when F3 is pressed. getKeyWithHelp is the way in: it reads keys, hands F3 to
 * showHelp while a topic is set, and gives other keys to its caller. showHelp gathers the topic's
 * lines with helpLines, saves the screen, draws the centred box, waits for one key and restores
 * the screen. A topic's number is the index of its page, so the enum and the table of pages must
 * stay in the same order.
 */
#include "help.h"

#include "console.h"
#include "messages.h"
#include "screen.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

namespace kestralo {

namespace {

// Written by HelpScope alone; while it is none, F3 stays an ordinary key for the caller.
HelpTopic current_topic = HelpTopic::none;

// ---- The lines of each mode, top to bottom; a field's box ends with the typing keys ----

using enum Msg;

constexpr Msg main_menu_lines[] = {help_main_choose, help_menu_move, help_menu_enter, help_history,
                                   help_main_quit};
constexpr Msg print_menu_lines[] = {
    help_print_choose, help_print_whole, help_print_page, help_print_item, help_print_disk,
    help_print_lines,  help_print_set,   help_menu_move,  help_menu_enter, help_menu_exit};
constexpr Msg utilities_menu_lines[] = {
    help_utilities_choose,     help_utilities_about, help_utilities_merge, help_utilities_settings,
    help_utilities_statistics, help_menu_move,       help_menu_enter,      help_menu_exit};
constexpr Msg data_entry_lines[] = {help_enter_enter, help_enter_save,     help_enter_fields,
                                    help_enter_caret, help_enter_complete, help_enter_carry,
                                    help_enter_flip,  help_history,        help_enter_esc};
constexpr Msg edit_lines[] = {help_edit_store,  help_edit_delete, help_edit_paging, help_edit_ends,
                              help_edit_fields, help_edit_aids,   help_history,     help_edit_esc};
constexpr Msg browse_lines[] = {help_browse_pages, help_browse_ends, help_browse_letter,
                                help_browse_style, help_history,     help_back_to_menu};
constexpr Msg find_text_lines[] = {help_find_text, help_ignored, help_find_empty};
constexpr Msg find_match_lines[] = {help_find_next, help_find_edit, help_history,
                                    help_back_to_menu};
constexpr Msg file_name_lines[] = {help_file_name, help_file_extension, help_requester_keys};
constexpr Msg print_setup_lines[] = {help_setup_title, help_setup_keys, help_setup_stop};
constexpr Msg page_prompt_lines[] = {help_page_prompt, help_requester_keys};
constexpr Msg item_prompt_lines[] = {help_item_prompt, help_ignored, help_requester_keys};
constexpr Msg page_length_lines[] = {help_lines_prompt, help_requester_keys};
constexpr Msg settings_lines[] = {help_settings_rows, help_settings_step, help_settings_last_page,
                                  help_settings_esc};
constexpr Msg last_page_lines[] = {help_last_page_number, help_requester_keys};

// The keys of every field, after the lines of a mode that types in one.
constexpr Msg typing_lines[] = {help_typing_move, help_typing_delete, help_typing_insert,
                                help_typing_clear};

struct HelpPage {
    HelpTopic topic;
    std::span<const Msg> lines;
    bool typing; // the typing keys follow
};

// The row for none has no lines, which makes showHelp return without drawing. Where the last
// member is true, helpLines adds the four typing lines: data_entry has 9 of its own, so 13 in its
// box.
constexpr HelpPage pages[] = {
    {HelpTopic::none, {}, false},
    {HelpTopic::main_menu, main_menu_lines, false},
    {HelpTopic::print_menu, print_menu_lines, false},
    {HelpTopic::utilities_menu, utilities_menu_lines, false},
    {HelpTopic::data_entry, data_entry_lines, true},
    {HelpTopic::edit, edit_lines, true},
    {HelpTopic::browse, browse_lines, false},
    {HelpTopic::find_text, find_text_lines, true},
    {HelpTopic::find_match, find_match_lines, false},
    {HelpTopic::file_name, file_name_lines, true},
    {HelpTopic::print_setup, print_setup_lines, true},
    {HelpTopic::page_prompt, page_prompt_lines, true},
    {HelpTopic::item_prompt, item_prompt_lines, true},
    {HelpTopic::page_length, page_length_lines, true},
    {HelpTopic::settings, settings_lines, false},
    {HelpTopic::last_page, last_page_lines, true},
};

// helpLines uses a topic's value as the index here, so a row out of its place would show another
// mode's keys; this stops the build instead.
static_assert([] {
    for (int i = 0; i < static_cast<int>(std::size(pages)); ++i)
        if (static_cast<int>(pages[i].topic) != i) return false;
    return true;
}());

// ---- The box ----

// The box stays inside the frame, rows 4 to 23, with a blank row and column inside its
// border all round.
constexpr int top_row = 4, bottom_row = 23;
constexpr int margin = 2; // border and blank column on each side
// One column stays free on each side of the widest box: it is screen_cols - 2 wide and starts at
// column 2.
constexpr int widest_line = screen_cols - 2 * margin - 2;
// Rows 4 to 23 are 20 rows, less 4 for the borders and blank rows, which leaves 16 lines.
constexpr int most_lines = bottom_row - top_row + 1 - 2 * margin;

void drawHelpBox(const std::vector<Msg>& lines) {
    int longest = 0;
    for (Msg line : lines)
        longest = std::max(longest, static_cast<int>(std::strlen(getMessage(line))));
    const int count = std::min(static_cast<int>(lines.size()), most_lines);
    const int width = std::min(longest, widest_line) + 2 * margin;
    const int height = count + 2 * margin;
    // Centred both ways: 13 lines make a box 17 rows high, from row 4 + (16 - 13) / 2 = 5 down to
    // row 21.
    const Place place{(screen_cols - width) / 2 + 1, top_row + (most_lines - count) / 2};
    drawBox("HELP", place, width, height, box_colours::window);
    textattr(attr_label);
    for (int i = 0; i < count; ++i) {
        gotoxy(place.left + margin, place.top + margin + i);
        cprintf("%.*s", widest_line, getMessage(lines[i]));
    }
}

} // namespace

HelpTopic currentHelp() {
    return current_topic;
}

// The outer topic is taken before the new one replaces it. Guards nest, so they must end in the
// reverse order of their making, as local ones do.
HelpScope::HelpScope(HelpTopic topic) : outer_(current_topic) {
    current_topic = topic;
}

HelpScope::~HelpScope() {
    current_topic = outer_;
}

std::vector<Msg> helpLines(HelpTopic topic) {
    const HelpPage& page = pages[static_cast<int>(topic)];
    std::vector<Msg> lines(page.lines.begin(), page.lines.end());
    if (page.typing) lines.insert(lines.end(), std::begin(typing_lines), std::end(typing_lines));
    return lines;
}

void showHelp() {
    const std::vector<Msg> lines = helpLines(current_topic);
    if (lines.empty()) return;
    // Copied before the box and the prompt are drawn, so that restoring it removes both.
    const ScreenModel before = screenModel();
    drawHelpBox(lines);
    putPrompt(Msg::help_back);
    setCursorShape(0);
    // Plain getKey, so F3 closes the box like another key instead of opening a second one.
    getKey();
    restoreScreenModel(before);
}

Key getKeyWithHelp() {
    for (;;) {
        const Key k = getKey();
        if (k != extendedKey(key::f3) || current_topic == HelpTopic::none) return k;
        showHelp();
    }
}

} // namespace kestralo
