#include "util.h"

#include "console.h"
#include "disk.h"
#include "history.h"
#include "indexfile.h"
#include "menu.h"
#include "messages.h"
#include "screen.h"
#include "settings.h"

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

constexpr MenuRow util_rows[] = {
    {" 1. About          ", 'A', about},
    {" 2. Merge          ", 'M', merge},
    {" 3. Settings       ", 'S', settings},
    {" 4. Exit           ", 'E', leaveMenu},
};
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
    if (!getFilename(newfile, {13, 5}, FileRequest::merge, state.editor)) {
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
