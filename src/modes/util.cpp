#include "util.h"

#include "console.h"
#include "disk.h"
#include "history.h"
#include "indexfile.h"
#include "menu.h"
#include "messages.h"
#include "screen.h"
#include "settings.h"
#include "statistics.h"

#include <string>

namespace kestralo {

namespace {

const char* const about_lines[5] = {
    "Kestralo v. 1.01 (02/19/93)",
    "Builds the index of a book or of magazines:",
    "items with their page references, kept in",
    "alphabetical order, saved in .IDX files and",
    "printed as listings or written to text files.",
};

ModeResult about(ProgramState& state) {
    clearMiddle();
    drawBox("ABOUT KESTRALO", {13, 8}, 56, 9, box_colours::about);
    drawAboutMask({13, 8});
    // The index's settings on the box's last inner row, within the margin of the lines
    // above: the root order is named shorter than the settings box names it.
    const std::string& language = state.settings.language;
    const std::string settings = "Sort: " + sortRuleText(state.settings.sort_rule) +
                                 "   Collation: " + (language.empty() ? "none" : language);
    gotoxy(13 + 5, 8 + 7);
    textattr(attr_about);
    putText(settings);
    putMessage(Msg::about_information);
    putPrompt(Msg::press_any_key);
    pause();
    return ModeResult::stay;
}

// A merge that went through ends the utilities menu.
ModeResult merge(ProgramState& state) {
    if (!state.list.first) {
        showMessage(Msg::no_data);
        return ModeResult::stay;
    }
    return mergeFile(state) ? ModeResult::leave : ModeResult::stay;
}

ModeResult settings(ProgramState& state) {
    editSettings(state);
    return ModeResult::stay;
}

// The figures of the index, one "label: number" a line, until a key.
ModeResult statistics(ProgramState& state) {
    const std::vector<std::string> lines =
        statisticsLines(indexStatistics(state.list.first, state.references.last_page));
    constexpr Place place{13, 6};
    clearMiddle();
    drawBox("STATISTICS", place, 56, static_cast<int>(lines.size()) + 4, box_colours::window);
    textattr(attr_label);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        gotoxy(place.left + 5, place.top + 2 + static_cast<int>(i));
        putText(lines[i]);
    }
    putMessage(Msg::statistics_information);
    putPrompt(Msg::press_any_key);
    pause();
    return ModeResult::stay;
}

// A letter chooses the first row that has it: a row whose first letter an earlier row
// took has the next letter of its name that is free (Statistics: T).
constexpr MenuRow util_rows[] = {
    {" 1. About          ", 'A', about},     {" 2. Merge          ", 'M', merge},
    {" 3. Settings       ", 'S', settings},  {" 4. Statistics     ", 'T', statistics},
    {" 5. Exit           ", 'E', leaveMenu},
};
static_assert(distinctLetters(util_rows));
constexpr Menu util_menu{"UTILITIES MENU", util_rows, true, HelpTopic::utilities_menu};

} // namespace

int utilities(ProgramState& state) {
    return runSubMenu(util_menu, state.util_menu, state);
}

void drawAboutMask(Place place) {
    textattr(attr_about);
    for (int i = 0; i < 5; ++i) {
        gotoxy(place.left + 5, place.top + 2 + i);
        cputs(about_lines[i]);
    }
}

bool mergeFile(ProgramState& state) {
    char newfile[36] = {};
    bool answer = true;
    Entry toss{};   // the other file's recent entry, dropped
    IndexHead head; // its settings give way to this index's
    if (!getFilename(newfile, {13, 5}, FileRequest::merge, state.editor, state.filename)) {
        answer = false;
    } else if (FilePtr fp = openToRead(newfile, Msg::merging, &toss, &head); !fp) {
        answer = false;
    } else {
        JournalStep step;
        step.kind = StepKind::merge_file;
        step.label = newfile;
        const ReadResult merged = linkRecords(fp.get(), state.list, nullptr, &head, &step.changes);
        recordStep(state, std::move(step));
        state.unsaved_changes = true;
        switch (merged) {
        case read_no_memory:
            showMessage(Msg::out_of_memory);
            answer = false;
            break;
        case read_cut_short: showMessage(Msg::file_cut_short); break;
        default: break;
        }
    }
    showTotal(&state.list.size);
    return answer;
}

MenuKey getUtilNum() {
    return decodeMenu(util_menu);
}

} // namespace kestralo
