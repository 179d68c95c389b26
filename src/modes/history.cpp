#include "history.h"

#include "messages.h"
#include "screen.h"

#include <cstring>
#include <string>

namespace kestralo {

namespace {

// The step as the message line names it: "entry stored: maps^portolan", "Clear".
std::string stepText(const JournalStep& step) {
    switch (step.kind) {
    case StepKind::store: return getMessage(Msg::step_stored) + step.label;
    case StepKind::edit: return getMessage(Msg::step_edit) + step.label;
    case StepKind::remove: return getMessage(Msg::step_deleted) + step.label;
    case StepKind::merge_file: return getMessage(Msg::step_merge) + step.label;
    case StepKind::clear: return getMessage(Msg::step_clear);
    case StepKind::settings: return getMessage(Msg::step_settings);
    }
    return {};
}

// The LAST ENTRY texts: those of the newest store still made, as its entry now stands
// (nothing once that entry is gone); with no store left, what they were before the store
// just taken back; else as they were.
void followRecent(ProgramState& state, const JournalStep& step, bool redo) {
    const LatestStore latest = latestStored(state.journal);
    if (latest.found) {
        if (latest.entry)
            copyTexts(state.recent, *latest.entry);
        else
            clearEntry(&state.recent);
    } else if (!redo && step.kind == StepKind::store) {
        copyTexts(state.recent, step.recent);
    }
}

// A Clear gives back the file name with the list, and takes it again.
void followFileName(ProgramState& state, const JournalStep& step, bool redo) {
    if (step.kind != StepKind::clear) return;
    std::memset(state.filename, 0, sizeof state.filename);
    if (!redo) step.file_name.copy(state.filename, sizeof state.filename - 1);
    clearTitle({1, 3}, 80, 1, attr_frame);
    if (state.filename[0])
        putFilename(state.filename, 1, attr_frame);
    else
        putTitle("EMPTY", {1, 3}, 80, attr_frame);
}

} // namespace

void recordStep(ProgramState& state, JournalStep&& step) {
    addStep(state.journal, std::move(step));
}

bool stepThroughHistory(ProgramState& state, bool redo, std::string* said) {
    IndexSettings settings{state.settings, state.references};
    const JournalTarget target{state.list, settings};
    const JournalStep* step =
        redo ? redoStep(state.journal, target) : undoStep(state.journal, target);
    if (!step) {
        const Msg refusal = redo ? Msg::nothing_to_redo : Msg::nothing_to_undo;
        putMessage(refusal);
        beep(250);
        if (said) *said = getMessage(refusal);
        return false;
    }
    state.settings = settings.order;
    state.references = settings.references;
    state.unsaved_changes = true;
    followRecent(state, *step, redo);
    followFileName(state, *step, redo);
    showTotal(&state.list.size);
    const std::string text = getMessage(redo ? Msg::redone : Msg::undone) + stepText(*step);
    putMessageText(text);
    if (said) *said = text;
    return true;
}

} // namespace kestralo
