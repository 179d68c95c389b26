/*
 * Holds the program's fixed texts and writes them on two screen rows: messages on row 2, key
 * prompts on row 25. A Msg value indexes the table through getMessage, and putMessage and
 * putPrompt draw the result, while putMessageText draws text made at run time. The questions draw
 * their text and prompt first, then beep, then loop on getKey until a key they accept comes, so
 * the user sees what is asked before the program blocks.
 */
#include "messages.h"

#include "console.h"
#include "entry.h"
#include "item_text.h"
#include "keys.h"
#include "screen.h"

#include <cstring>
#include <string>

namespace kestralo {

namespace {

// Each text beside its name, in the order of Msg.
struct NamedText {
    Msg name;
    const char* text;
};

// Some texts repeat the same fact and must change together: the limits 20 and 132 stand in
// lines_per_page, help_print_lines and help_lines_prompt. A text that ends in a space, such as
// "WARNING: ", can have another written straight after it, as askConfirmation does with its two.
// heading_of_sub_entries is a format, whose %d needs a number put in before the text is shown.
constexpr NamedText table[] = {
    {Msg::unused, "(unused)"},
    {Msg::clear, "Clear"},
    {Msg::loading, "Loading..."},
    {Msg::saving, "Saving..."},
    {Msg::no_item, "No item."},
    {Msg::data_entry_mode, "Data entry mode"},
    {Msg::searching, "Searching..."},
    {Msg::print_mode, "Print mode"},
    {Msg::utilities, "Utilities"},
    {Msg::cancel_or_continue, "Esc = cancel  Enter = continue"},
    {Msg::select_by_number_or_letter, "Select by number or first letter."},
    {Msg::menu_mode, "Menu mode"},
    {Msg::press_any_key, "Press any key to continue."},
    {Msg::file_not_saved, "File not saved."},
    {Msg::enter_keys, "Esc = Exit  F2 = Save  End = Complete  F4 = Last entry  F6 = Flip"},
    {Msg::edit_keys, "Esc = Exit  F2 = Save  PgDn = Next  PgUp = Previous  F10 = Delete"},
    {Msg::out_of_memory, "Out of memory."},
    {Msg::warning, "WARNING: "},
    {Msg::please_wait, "Please wait."},
    {Msg::cannot_read_file, "Can't read file."},
    {Msg::disk_full, "Disk full."},
    {Msg::display_keys,
     "Esc=exit PgDn/SpcBar=next PgUp=prev Home=first End=last Letter=goto Ins=style"},
    {Msg::no_data, "No data in memory."},
    {Msg::enter_filename, "Enter or change filename."},
    {Msg::file_not_found, "File not found."},
    {Msg::cannot_open_file, "Cannot open file."},
    {Msg::enter_search_text, "Enter or change search string."},
    {Msg::no_match, "No match found."},
    {Msg::match_found, "Match found."},
    {Msg::find_keys,
     "Esc = escape  Tab or SpcBar = search fwd  BackTab = search back  Enter = edit"},
    {Msg::edit_delete_mode, "Edit/Delete mode"},
    {Msg::no_more_records, "No more records."},
    {Msg::no_more_matches, "No more matches."},
    {Msg::are_you_sure, "Are you sure? (y/n)"},
    {Msg::answer_yes_or_no, "Press 'y' for yes or 'n' for no."},
    {Msg::print_keys, "Esc = cancel  Enter = print"},
    {Msg::stop_printing_key, "Press any key to stop printing."},
    {Msg::letter_too_high, "Letter too high."},
    {Msg::display_raw, "Display Raw"},
    {Msg::display_formatted, "Display Formatted"},
    {Msg::disk_files, "Disk files..."},
    {Msg::deleting, "Deleting..."},
    {Msg::updating, "Updating..."},
    {Msg::file_will_be_replaced, "Existing file will be replaced."},
    {Msg::merging, "Merging..."},
    {Msg::about_information, "Registration and copyright information."},
    {Msg::number_out_of_range, "Error: Number too big or too small."},
    {Msg::invalid_number, "Error: Invalid number."},
    {Msg::not_an_index_file, "Error: Not an Elorvan file."},
    {Msg::blank, ""},
    {Msg::printer_not_ready, "Printer not ready."},
    {Msg::drive_not_ready, "Disk drive not ready."},
    {Msg::invalid_file_name, "Invalid file name."},
    {Msg::lines_per_page, "Lines per page.  Min: 20  Max: 132"},
    {Msg::changed_since_loaded, "File changed by someone else since it was loaded."},
    {Msg::keep_or_replace, "Esc = keep it  Enter = replace it"},
    {Msg::load_kept_changes, "Unsaved changes were kept in this file. Load it? (y/n)"},
    {Msg::file_cut_short, "File cut short: its partial last record is left out."},
    {Msg::listing_over_index, "Error: An index file. The listing needs another name."},
    {Msg::put_back_saved_copy, "A save did not finish. Put back the saved copy? (y/n)"},
    {Msg::saved_copy_not_put_back, "The saved copy could not be put back."},
    {Msg::foreign_link_refused, "Refused: a link planted by another user."},
    {Msg::link_to, "Link to:"},
    {Msg::saved_long_format, "Saved in the long format, which older programs cannot read."},
    {Msg::too_many_levels, "An item has four levels at most."},
    {Msg::settings_keys, "Settings of this index."},
    {Msg::settings_prompt, "Up/Down = choose  Enter/Space = change  Esc = leave"},
    {Msg::sorting, "Sorting the index..."},
    // completion and the entry form
    {Msg::empty_level, "Items cannot begin or end with ^ or have an empty level."},
    {Msg::entry_stored, "Entry stored."},
    // undo and redo
    {Msg::undone, "Undone: "},
    {Msg::redone, "Redone: "},
    {Msg::nothing_to_undo, "Nothing to undo."},
    {Msg::nothing_to_redo, "Nothing to redo."},
    {Msg::step_stored, "entry stored: "},
    {Msg::step_deleted, "entry deleted: "},
    {Msg::step_edit, "edit: "},
    {Msg::step_merge, "Merge of "},
    {Msg::step_clear, "Clear"},
    {Msg::step_settings, "settings"},
    {Msg::heading_of_sub_entries, "Change the heading of its %d sub-entries too? (y/n)"},
    // help in every mode
    {Msg::help_back, "Any key = back"},
    {Msg::help_menu_move, "Down, Space / Up = moves the highlight bar"},
    {Msg::help_menu_enter, "Enter = chooses the highlighted item"},
    {Msg::help_menu_exit, "Exit, Esc = back to the main menu"},
    {Msg::help_main_choose, "1 to 9, or the first letter = chooses at once"},
    {Msg::help_main_quit, "Quit is the way out; Esc does nothing here"},
    {Msg::help_print_choose, "1 to 8, or the first letter = chooses at once"},
    {Msg::help_print_whole, "Formatted, Raw = the whole index on the printer"},
    {Msg::help_print_page, "Page = the entries whose pages mention a page number"},
    {Msg::help_print_item, "Item = the entries whose item contains a text"},
    {Msg::help_print_disk, "Disk = the formatted listing into a text file"},
    {Msg::help_print_lines, "Lines = the page length, 20 to 132"},
    {Msg::help_print_set, "Set = tests the printer"},
    {Msg::help_utilities_choose, "1 to 5, or a letter (T = Statistics) = chooses"},
    {Msg::help_utilities_about, "About = the program and the settings of the index"},
    {Msg::help_utilities_merge, "Merge = adds the entries of another index file"},
    {Msg::help_utilities_settings, "Settings = the settings of the index"},
    {Msg::help_typing_move, "Left, Right, Home, End = move the cursor in the text"},
    {Msg::help_typing_delete, "Backspace, Del = delete before or at the cursor"},
    {Msg::help_typing_insert, "Ins = switches insert and overwrite"},
    {Msg::help_typing_clear, "Alt+X = clears the field  F1 = undo"},
    {Msg::help_enter_enter, "Enter = in Item: on to Pages; in Pages: saves the entry"},
    {Msg::help_enter_save, "F2 = saves the entry from either field"},
    {Msg::help_enter_fields, "Tab, Shift+Tab, Up, Down = switch between the fields"},
    {Msg::help_enter_caret, "A caret makes a sub-entry: Fruit^apples"},
    {Msg::help_enter_esc, "Esc = back to the main menu; the form is not saved"},
    {Msg::help_edit_store, "F2 = stores the change"},
    {Msg::help_edit_delete, "F10 = deletes the entry (answer y or n)"},
    {Msg::help_edit_paging, "PgDn / PgUp = next / previous entry"},
    {Msg::help_edit_ends, "Ctrl+End / Ctrl+Home = last / first entry"},
    {Msg::help_edit_fields, "Enter, Tab, arrows = switch between Item and Pages"},
    {Msg::help_edit_esc, "Esc = back to Find; what F2 did not store is dropped"},
    {Msg::help_browse_pages, "PgDn, Space / PgUp = next / previous page of 20"},
    {Msg::help_browse_ends, "Home / End = first page / the last 20 entries"},
    {Msg::help_browse_letter, "A letter = jumps to the first entry at or after it"},
    {Msg::help_browse_style, "Ins = switches between raw and formatted lines"},
    {Msg::help_back_to_menu, "Esc = back to the main menu"},
    {Msg::help_find_next, "Tab, Space / Shift+Tab = next / previous match"},
    {Msg::help_find_edit, "Enter = edit the match"},
    {Msg::help_find_text, "Type a search text and press Enter"},
    {Msg::help_ignored, "Capitals and accents are ignored"},
    {Msg::help_find_empty, "Esc or an empty text = back"},
    {Msg::help_requester_keys, "Enter = go on  Esc = cancel"},
    {Msg::help_file_name, "Type or edit the file name and press Enter"},
    {Msg::help_file_extension, ".IDX is added to a name without a period"},
    {Msg::help_setup_title, "The optional printout title (upper-cased)"},
    {Msg::help_setup_keys, "Enter = starts the job  Esc = cancels it"},
    {Msg::help_setup_stop, "Any key during a listing stops it"},
    {Msg::help_page_prompt, "A page number: the entries whose pages mention it"},
    {Msg::help_item_prompt, "A text: the entries whose item contains it"},
    {Msg::help_lines_prompt, "The page length, 20 to 132, kept for the run"},
    {Msg::help_settings_rows, "Up, Down = choose a row"},
    {Msg::help_settings_step, "Enter, Space = steps its value"},
    {Msg::help_settings_last_page, "On Last page, Enter lets you type the number"},
    {Msg::help_settings_esc, "Esc = leaves the settings"},
    {Msg::help_last_page_number, "The book's last page: up to 99999, empty for none"},
    // the statistics and the disk listing
    {Msg::statistics_information, "Figures of the index in memory."},
    {Msg::listing_written, "Listing written to the text file."},
    // help for the typing aids, undo and the statistics
    {Msg::help_utilities_statistics, "Statistics = the figures of the index"},
    {Msg::help_enter_complete, "End = takes the heading proposed in dark grey"},
    {Msg::help_enter_carry, "F4 = the last entry's heading (Item) or pages (Pages)"},
    {Msg::help_enter_flip, "F6 = swaps the first two levels of the item"},
    {Msg::help_edit_aids, "End, F4, F6 = complete, carry forward, flip"},
    {Msg::help_history, "Ctrl+Z / Ctrl+Y = undo / redo the last change"},
};

// The table must have exactly message_count rows: getMessage does not check its index, and a value
// past the end would read beyond the table.
static_assert(sizeof table / sizeof table[0] == message_count);
// The count alone would not notice two swapped rows, which would give each name the other's text.
// This compares every row's name with its position, starting with unused at 0.
static_assert([] {
    for (int i = 0; i < message_count; ++i)
        if (static_cast<int>(table[i].name) != i) return false;
    return true;
}());

// From column 2 to the column before the count slot.
constexpr int message_width = screen_cols - total_width - 2;

} // namespace

// A direct index with no search and no range check, so `message` must be one of the table's names.
// The pointer is to a string literal: it stays valid for the whole run and must not be freed.
const char* getMessage(Msg message) {
    return table[static_cast<int>(message)].text;
}

// Blanks after the text wipe out a longer earlier message: "Saving..." has 9 characters, so
// message_width - 9 blanks follow it. Nothing cuts the text here, so a message meant for this row
// must fit in message_width.
void putMessage(Msg message) {
    textattr(attr_status);
    gotoxy(2, 2);
    cputs(getMessage(message));
    // strlen counts bytes, which equals cells here because the table's texts are plain ASCII.
    int rest = message_width - static_cast<int>(std::strlen(getMessage(message)));
    // Blanks up to the count slot rather than clreol, which would wipe the count on the same row
    // too.
    if (rest > 0) cputRepeated(' ', attr_status, rest);
}

// For text made at run time, which can be of any length and hold accented letters. It is cut
// first, and both the drawing and the padding go by the cut text.
void putMessageText(std::string_view utf8) {
    const std::string shown = cutWithMark(utf8, message_width);
    textattr(attr_status);
    gotoxy(2, 2);
    putText(shown);
    // Characters, not bytes: "é" takes two bytes in UTF-8 but one cell, so size() would leave the
    // padding one blank short.
    const int rest = message_width - static_cast<int>(charCount(shown));
    if (rest > 0) cputRepeated(' ', attr_status, rest);
}

void putPrompt(Msg message) {
    textattr(attr_status);
    gotoxy(2, 25);
    cputs(getMessage(message));
    // Clears from where the text ended to the end of the row, so a longer earlier prompt leaves
    // nothing behind.
    clreol();
}

// Returns after one key, which is dropped, and leaves both the message and the prompt on the
// screen; a caller that goes on must write over them itself.
void showMessage(Msg message) {
    putMessage(message);
    putPrompt(Msg::press_any_key);
    beep(250);
    pause();
}

int askConfirmation(Msg warning, Msg message) {
    return askConfirmation(warning, message, Msg::cancel_or_continue);
}

// Esc gives 0 and Enter 1; other keys are passed over. The keys are the same whatever `prompt`
// says, so a prompt must offer Esc for no and Enter for yes, as cancel_or_continue and
// keep_or_replace do.
int askConfirmation(Msg warning, Msg message, Msg prompt) {
    gotoxy(2, 2);
    textattr(0xF4);
    cputs(getMessage(warning));
    textattr(attr_status);
    cputs(getMessage(message));
    putPrompt(prompt);
    beep(250);
    for (;;) {
        Key k = getKey();
        if (k == key::escape) return 0;
        if (k == key::enter) return 1;
    }
}

namespace {

// The y/n prompt and a beep under a question already on the message line.
bool waitForYesOrNo() {
    putPrompt(Msg::answer_yes_or_no);
    beep(250);
    // Neither Enter nor Esc counts as an answer, unlike in askConfirmation; the loop goes on until
    // y or n, in upper or lower case.
    for (;;) {
        const Key k = getKey();
        if (k == 'y' || k == 'Y') return true;
        if (k == 'n' || k == 'N') return false;
    }
}

} // namespace

bool askYesOrNo(Msg question) {
    putMessage(question);
    return waitForYesOrNo();
}

// Goes through putMessageText, so a question longer than the message line is cut instead of
// running into the count slot.
bool askYesOrNo(std::string_view question) {
    putMessageText(question);
    return waitForYesOrNo();
}

// The answer as an int, 1 for yes and 0 for no, the same values askConfirmation returns.
int askAreYouSure() {
    return askYesOrNo(Msg::are_you_sure) ? 1 : 0;
}

// Blocks for `time`: sound starts a tone of 880 Hz and returns at once, delay holds it, and
// nosound ends it. Without the last call the tone would go on.
void beep(int time) {
    sound(880);
    delay(time);
    nosound();
}

// The key is read and dropped, so it does not reach the next mode as a command.
void pause() {
    getKey();
}

} // namespace kestralo
