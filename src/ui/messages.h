// The messages by name, the message and prompt lines, confirmations and key waits.
#pragma once

#include <string_view>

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
    // completion and the entry form
    empty_level,
    entry_stored,
    // undo and redo
    undone,
    redone,
    nothing_to_undo,
    nothing_to_redo,
    step_stored,
    step_deleted,
    step_edit,
    step_merge,
    step_clear,
    step_settings,
    heading_of_sub_entries,
    // help in every mode
    help_back,
    help_menu_move,
    help_menu_enter,
    help_menu_exit,
    help_main_choose,
    help_main_quit,
    help_print_choose,
    help_print_whole,
    help_print_page,
    help_print_item,
    help_print_disk,
    help_print_lines,
    help_print_set,
    help_utilities_choose,
    help_utilities_about,
    help_utilities_merge,
    help_utilities_settings,
    help_typing_move,
    help_typing_delete,
    help_typing_insert,
    help_typing_clear,
    help_enter_enter,
    help_enter_save,
    help_enter_fields,
    help_enter_caret,
    help_enter_esc,
    help_edit_store,
    help_edit_delete,
    help_edit_paging,
    help_edit_ends,
    help_edit_fields,
    help_edit_esc,
    help_browse_pages,
    help_browse_ends,
    help_browse_letter,
    help_browse_style,
    help_back_to_menu,
    help_find_next,
    help_find_edit,
    help_find_text,
    help_ignored,
    help_find_empty,
    help_requester_keys,
    help_file_name,
    help_file_extension,
    help_setup_title,
    help_setup_keys,
    help_setup_stop,
    help_page_prompt,
    help_item_prompt,
    help_lines_prompt,
    help_settings_rows,
    help_settings_step,
    help_settings_last_page,
    help_settings_esc,
    help_last_page_number,
    // the statistics and the disk listing
    statistics_information,
    listing_written,
    // help for the typing aids, undo and the statistics
    help_utilities_statistics,
    help_enter_complete,
    help_enter_carry,
    help_enter_flip,
    help_edit_aids,
    help_history,
};

inline constexpr int message_count = 145;

const char* getMessage(Msg message);
void putMessage(Msg message);
// A text of the program's own making on the message line, cut with "»" where it is longer.
void putMessageText(std::string_view text);
void putPrompt(Msg message);
void showMessage(Msg message);
int askConfirmation(Msg warning, Msg message);
// The same with message `prompt` on the prompt line in place of Msg::cancel_or_continue.
int askConfirmation(Msg warning, Msg message, Msg prompt);
// `question` on the message line with the y/n prompt and a beep; true for y, false for n,
// every other key ignored.
bool askYesOrNo(Msg question);
bool askYesOrNo(std::string_view question);
int askAreYouSure();
void beep(int time);
void pause();

} // namespace kestralo
