#include "messages.h"

#include "console.h"
#include "entry.h"
#include "keys.h"
#include "screen.h"

#include <cstring>

namespace kestralo {

namespace {

// Each text beside its name, in the order of Msg.
struct NamedText {
    Msg name;
    const char* text;
};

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
    {Msg::enter_keys, "Esc = Exit  F2 = Save"},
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
    // the statistics and the disk listing
    {Msg::statistics_information, "Figures of the index in memory."},
    {Msg::listing_written, "Listing written to the text file."},
};

static_assert(sizeof table / sizeof table[0] == message_count);
static_assert([] {
    for (int i = 0; i < message_count; ++i)
        if (static_cast<int>(table[i].name) != i) return false;
    return true;
}());

// From column 2 to the column before the count slot.
constexpr int message_width = screen_cols - total_width - 2;

} // namespace

const char* getMessage(Msg message) {
    return table[static_cast<int>(message)].text;
}

void putMessage(Msg message) {
    textattr(attr_status);
    gotoxy(2, 2);
    cputs(getMessage(message));
    int rest = message_width - static_cast<int>(std::strlen(getMessage(message)));
    if (rest > 0) cputRepeated(' ', attr_status, rest);
}

void putPrompt(Msg message) {
    textattr(attr_status);
    gotoxy(2, 25);
    cputs(getMessage(message));
    clreol();
}

void showMessage(Msg message) {
    putMessage(message);
    putPrompt(Msg::press_any_key);
    beep(250);
    pause();
}

int askConfirmation(Msg warning, Msg message) {
    return askConfirmation(warning, message, Msg::cancel_or_continue);
}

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

bool askYesOrNo(Msg question) {
    putMessage(question);
    putPrompt(Msg::answer_yes_or_no);
    beep(250);
    for (;;) {
        const Key k = getKey();
        if (k == 'y' || k == 'Y') return true;
        if (k == 'n' || k == 'N') return false;
    }
}

int askAreYouSure() {
    return askYesOrNo(Msg::are_you_sure) ? 1 : 0;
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
