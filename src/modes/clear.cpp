#include "clear.h"

#include "history.h"
#include "messages.h"
#include "screen.h"
#include "settings.h"
#include "state.h"
#include "store.h"

#include <cstring>
#include <utility>

namespace kestralo {

bool clearIndex(ProgramState& state) {
    if (state.unsaved_changes && !askConfirmation(Msg::warning, Msg::file_not_saved)) return false;
    clearTitle({1, 3}, 80, 1, attr_frame);
    putTitle("EMPTY", {1, 3}, 80, attr_frame);
    // The list and the settings go into a step of their own, which Ctrl+Z gives back.
    JournalStep step;
    step.kind = StepKind::clear;
    step.file_name = state.filename;
    step.before = {state.settings, state.references};
    clearNoted(state.list, step);
    showTotal(&state.list.size);
    clearEntry(&state.recent);
    std::memset(state.filename, 0, sizeof state.filename);
    state.seen_file = {};
    state.recovery_file.clear();
    state.unsaved_changes = false;
    state.file_format.reset();
    useSettings(state, OrderSettings{});
    state.references = ReferenceSettings{};
    step.after = {state.settings, state.references};
    // Clearing an empty index changes nothing that could be taken back.
    const bool changed = step.cleared.first || !step.file_name.empty() ||
                         !(step.before.references == step.after.references) ||
                         step.before.order.sort_rule != step.after.order.sort_rule ||
                         step.before.order.language != step.after.order.language;
    if (changed) recordStep(state, std::move(step));
    return true;
}

} // namespace kestralo
