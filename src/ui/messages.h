// The messages by name, the message and prompt lines, confirmations and key waits.
#pragma once

namespace kestralo {

// The messages by name, in the order of their table. A name ending in _keys is a mode's key
// help for the prompt line.
enum class Msg : int {
    unused,
    clear,
    loading,
    saving,
    no_item,
    data_entry_mode,
    searching,
    print_mode,
    utilities,
    cancel_or_continue,
    select_by_number_or_letter,
    menu_mode,
    press_any_key,
    file_not_saved,
    enter_keys,
    edit_keys,
    out_of_memory,
    warning,
    please_wait,
    cannot_read_file,
    disk_full,
    display_keys,
    no_data,
    enter_filename,
    file_not_found,
    cannot_open_file,
    enter_search_text,
    no_match,
    match_found,
    find_keys,
    edit_delete_mode,
    no_more_records,
    no_more_matches,
    are_you_sure,
    answer_yes_or_no,
    print_keys,
    stop_printing_key,
    letter_too_high,
    display_raw,
    display_formatted,
    disk_files,
    deleting,
    updating,
    file_will_be_replaced,
    merging,
    about_information,
    number_out_of_range,
    invalid_number,
    not_an_index_file,
    blank,
    printer_not_ready,
    drive_not_ready,
    invalid_file_name,
    lines_per_page,
    changed_since_loaded,
    keep_or_replace,
    load_kept_changes,
    file_cut_short,
    listing_over_index,
    put_back_saved_copy,
    saved_copy_not_put_back,
    foreign_link_refused,
    link_to,
    saved_long_format,
    too_many_levels,
    settings_keys,
    settings_prompt,
    sorting,
    // the statistics and the disk listing
    statistics_information,
    listing_written,
};

inline constexpr int message_count = 70;

const char* getMessage(Msg message);
void putMessage(Msg message);
void putPrompt(Msg message);
void showMessage(Msg message);
int askConfirmation(Msg warning, Msg message);
// The same with message `prompt` on the prompt line in place of Msg::cancel_or_continue.
int askConfirmation(Msg warning, Msg message, Msg prompt);
// `question` on the message line with the y/n prompt and a beep; true for y, false for n,
// every other key ignored.
bool askYesOrNo(Msg question);
int askAreYouSure();
void beep(int time);
void pause();

} // namespace kestralo
