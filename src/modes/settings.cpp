#include "settings.h"

#include "console.h"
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
        state.settings = OrderSettings{};
        setEntryOrder(state.settings);
    }
    sortList(state.list);
}

std::string sortRuleText(SortRule rule) {
    return rule == SortRule::word_by_word ? "word by word" : "letter by letter";
}

std::string collationText(const std::string& language) {
    return language.empty() ? "none (root order)" : language;
}

namespace {

constexpr Place place{13, 8};
constexpr int box_width = 56;
constexpr int value_column = place.left + 20;
constexpr int value_width = 30;

// The languages in the order Enter and Space step through them: none first.
std::vector<std::string> languageSteps() {
    std::vector<std::string> steps{""};
    const std::vector<std::string>& known = collationLanguages();
    steps.insert(steps.end(), known.begin(), known.end());
    return steps;
}

void drawRow(int row, const char* label, const std::string& value, bool chosen) {
    gotoxy(place.left + 5, place.top + 2 + 2 * row);
    textattr(attr_label);
    cputs(label);
    gotoxy(value_column, place.top + 2 + 2 * row);
    cputRepeated(' ', chosen ? attr_bar : attr_field, value_width);
    gotoxy(value_column, place.top + 2 + 2 * row);
    textattr(chosen ? attr_bar : attr_field);
    putText(value);
}

void drawSettings(const OrderSettings& settings, int chosen) {
    drawRow(0, "Sort rule :", sortRuleText(settings.sort_rule), chosen == 0);
    drawRow(1, "Collation :", collationText(settings.language), chosen == 1);
}

} // namespace

void editSettings(ProgramState& state) {
    const std::vector<std::string> languages = languageSteps();
    int chosen = 0;
    clearMiddle();
    drawBox("SETTINGS", place, box_width, 7, box_colours::window);
    putMessage(Msg::settings_keys);
    putPrompt(Msg::settings_prompt);
    setCursorShape(0);
    for (;;) {
        drawSettings(state.settings, chosen);
        const Key k = getKey();
        if (k == key::escape) break;
        if (k.extended && (k.code == key::up || k.code == key::down)) {
            chosen = 1 - chosen;
            continue;
        }
        if (k != key::enter && k != key::space) continue;
        OrderSettings changed = state.settings;
        if (chosen == 0) {
            changed.sort_rule = changed.sort_rule == SortRule::word_by_word
                                    ? SortRule::letter_by_letter
                                    : SortRule::word_by_word;
        } else {
            auto at = std::find(languages.begin(), languages.end(), changed.language);
            at = at == languages.end() || at + 1 == languages.end() ? languages.begin() : at + 1;
            changed.language = *at;
        }
        putMessage(Msg::sorting);
        presentNow();
        useSettings(state, changed);
        state.unsaved_changes = true;
        putMessage(Msg::settings_keys);
    }
    setCursorShape(2);
}

} // namespace kestralo
