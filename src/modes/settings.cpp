/*
 * Puts an index's order in force and runs the box in which the user changes that order and the way
 * references are written. The loop in editSettings draws the rows from the state, reads a key and
 * hands the chosen row to stepRow, or to editLastPage for the one row that is typed. Order changes
 * are made on a copy and reach the state through useSettings, which sorts the list again; the
 * other values change in the state at once. Changes go to the journal with the settings before and
 * after, so the "before" half has to be taken first.
 */
#include "settings.h"

#include "console.h"
#include "editor.h"
#include "help.h"
#include "history.h"
#include "keys.h"
#include "merge.h"
#include "messages.h"
#include "screen.h"
#include "store.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kestralo {

void useSettings(ProgramState& state, const OrderSettings& settings) {
    if (setEntryOrder(settings)) {
        state.settings = settings;
    } else {
        // Both halves fall back, not the language alone: letter by letter with a collation that
        // cannot be opened ends as word by word in the root order. state.settings so keeps naming
        // the order that is in force.
        state.settings = OrderSettings{};
        setEntryOrder(state.settings);
    }
    // The entries still stand as the former order had them, so the list is sorted in either case.
    sortList(state.list);
}

std::string sortRuleText(SortRule rule) {
    return rule == SortRule::word_by_word ? "word by word" : "letter by letter";
}

std::string collationText(const std::string& language) {
    return language.empty() ? "none (root order)" : language;
}

namespace {

constexpr Place place{13, 7};
constexpr int box_width = 56;
constexpr int value_column = place.left + 22;
// Values start at column 13 + 22 = 35 and end at 64, which a box 56 wide from column 13 has room
// for.
constexpr int value_width = 30;

// The languages in the order Enter and Space step through them: none first.
std::vector<std::string> languageSteps() {
    std::vector<std::string> steps{""};
    const std::vector<std::string>& known = collationLanguages();
    steps.insert(steps.end(), known.begin(), known.end());
    return steps;
}

// The rows of the box, top to bottom.
enum class Row { sort_rule, collation, range_style, join_runs, see_also, layout, last_page };
// Must equal the number of values in Row: the arrays in drawSettings have this size, and
// editSettings casts the highlighted index to a Row.
inline constexpr int row_count = 7;

int screenRow(int row) {
    return place.top + 2 + row;
}

void drawRow(int row, const char* label, const std::string& value, bool chosen) {
    gotoxy(place.left + 3, screenRow(row));
    textattr(attr_label);
    cputs(label);
    gotoxy(value_column, screenRow(row));
    // Blanks the whole field first, so that a shorter value leaves nothing of a longer one behind
    // and the bar spans the full width.
    cputRepeated(' ', chosen ? attr_bar : attr_field, value_width);
    gotoxy(value_column, screenRow(row));
    textattr(chosen ? attr_bar : attr_field);
    putText(value);
}

std::string lastPageText(int page) {
    return page == 0 ? "not set" : std::to_string(page);
}

void drawSettings(const ProgramState& state, int chosen) {
    const WritingSettings& writing = state.references.writing;
    // The values stand in the order of Row, as do the labels below; a new row needs the same place
    // in all three.
    const std::string rows[row_count] = {
        sortRuleText(state.settings.sort_rule),
        collationText(state.settings.language),
        writing.range_style == RangeStyle::shortened ? "shortened (321-28)" : "whole (321-328)",
        writing.join_runs ? "on (12-14)" : "off (12, 13, 14)",
        writing.see_also == SeeAlsoPlacement::after_pages ? "after the pages" : "last sub-entry",
        state.references.layout == Layout::indented ? "indented" : "run-in",
        lastPageText(state.references.last_page),
    };
    static const char* const labels[row_count] = {
        "Sort rule     :", "Collation     :", "Range style   :", "Join runs     :",
        "See also      :", "Layout        :", "Last page     :"};
    for (int row = 0; row < row_count; ++row) drawRow(row, labels[row], rows[row], row == chosen);
}

// The book's last page typed in its row: a number up to the highest page, or nothing for
// none; another text is refused with a beep and the page stays as it was.
void editLastPage(ProgramState& state) {
    const HelpScope help(HelpTopic::last_page);
    // Page 0 stands for none and is offered as empty text. The cursor starts behind the last
    // digit.
    std::string text = state.references.last_page ? std::to_string(state.references.last_page) : "";
    int column = static_cast<int>(text.size());
    setCursorShape(2);
    textattr(attr_field);
    gotoxy(value_column, screenRow(static_cast<int>(Row::last_page)));
    cputRepeated(' ', attr_field, value_width);
    const EditorExit exit =
        editText(text, {value_column, screenRow(static_cast<int>(Row::last_page)), 7, attr_field},
                 6, column, EditMode::requester, state.editor);
    setCursorShape(0);
    if (exit == EditorExit::esc) return;
    int page = 0;
    for (char c : text) {
        // The page is tested before each digit is added, which stops it growing once it has passed
        // the limit; the value after the last digit is tested below the loop. "12a" goes 1, 12,
        // -1, while empty text skips the loop and leaves 0, not set.
        if (c < '0' || c > '9' || page > highest_page) {
            page = -1;
            break;
        }
        page = page * 10 + (c - '0');
    }
    if (page < 0 || page > highest_page) {
        beep(250);
        return;
    }
    // Typing the same page again makes no journal step and does not mark the index as unsaved.
    if (page != state.references.last_page) {
        JournalStep step;
        step.kind = StepKind::settings;
        step.before = {state.settings, state.references};
        state.references.last_page = page;
        step.after = {state.settings, state.references};
        recordStep(state, std::move(step));
        state.unsaved_changes = true;
    }
}

// Steps the value of `row` on; true when the list must be sorted again.
bool stepRow(ProgramState& state, Row row, OrderSettings& order,
             const std::vector<std::string>& languages) {
    WritingSettings& writing = state.references.writing;
    switch (row) {
    case Row::sort_rule:
        order.sort_rule = order.sort_rule == SortRule::word_by_word ? SortRule::letter_by_letter
                                                                    : SortRule::word_by_word;
        return true;
    case Row::collation: {
        auto at = std::find(languages.begin(), languages.end(), order.language);
        // The last language, or one that is not in the list, is followed by the first step, none.
        // The end is tested before at + 1 is formed. With the steps none, "de", "fr", "de" goes to
        // "fr" and "fr" to none.
        at = at == languages.end() || at + 1 == languages.end() ? languages.begin() : at + 1;
        order.language = *at;
        return true;
    }
    case Row::range_style:
        writing.range_style = writing.range_style == RangeStyle::shortened ? RangeStyle::whole
                                                                           : RangeStyle::shortened;
        break;
    case Row::join_runs: writing.join_runs = !writing.join_runs; break;
    case Row::see_also:
        writing.see_also = writing.see_also == SeeAlsoPlacement::after_pages
                               ? SeeAlsoPlacement::last_sub_entry
                               : SeeAlsoPlacement::after_pages;
        break;
    case Row::layout:
        state.references.layout =
            state.references.layout == Layout::indented ? Layout::run_in : Layout::indented;
        break;
    case Row::last_page: break;
    }
    return false;
}

} // namespace

void editSettings(ProgramState& state) {
    const HelpScope help(HelpTopic::settings);
    const std::vector<std::string> languages = languageSteps();
    int chosen = 0;
    clearMiddle();
    drawBox("SETTINGS", place, box_width, row_count + 4, box_colours::window);
    putMessage(Msg::settings_keys);
    putPrompt(Msg::settings_prompt);
    setCursorShape(0);
    for (;;) {
        drawSettings(state, chosen);
        const Key k = getKeyWithHelp();
        if (k == key::escape) break;
        if (k.extended && (k.code == key::up || k.code == key::down)) {
            // Up adds 6 instead of taking 1 away, so the remainder cannot be negative: row 0 goes
            // to 6 % 7 = 6, and Down from row 6 to 7 % 7 = 0.
            chosen = (chosen + (k.code == key::down ? 1 : row_count - 1)) % row_count;
            continue;
        }
        if (k != key::enter && k != key::space) continue;
        const Row row = static_cast<Row>(chosen);
        if (row == Row::last_page) {
            editLastPage(state);
            putPrompt(Msg::settings_prompt);
            continue;
        }
        // Each change is a step of its own.
        JournalStep step;
        step.kind = StepKind::settings;
        step.before = {state.settings, state.references};
        // The order rows change this copy only, because state.settings has to change together with
        // the order in force and the list.
        OrderSettings changed = state.settings;
        if (!stepRow(state, row, changed, languages)) {
            step.after = {state.settings, state.references};
            recordStep(state, std::move(step));
            state.unsaved_changes = true;
            continue;
        }
        putMessage(Msg::sorting);
        presentNow();
        // Has to come before useSettings, while the list is still in its old order.
        noteEqualRuns(state.list, step);
        useSettings(state, changed);
        // Read back from the state and not from the copy, since useSettings may have fallen back
        // to the default settings.
        step.after = {state.settings, state.references};
        recordStep(state, std::move(step));
        state.unsaved_changes = true;
        putMessage(Msg::settings_keys);
    }
    setCursorShape(2);
}

} // namespace kestralo
