#include "clear.h"

#include "messages.h"
#include "screen.h"
#include "settings.h"
#include "state.h"
#include "store.h"

#include <cstring>

namespace kestralo {

bool clearIndex(ProgramState& state) {
    if (state.unsaved_changes && !askConfirmation(Msg::warning, Msg::file_not_saved)) return false;
    clearTitle({1, 3}, 80, 1, attr_frame);
    putTitle("EMPTY", {1, 3}, 80, attr_frame);
    freeList(state.list);
    showTotal(&state.list.size);
    clearEntry(&state.recent);
    std::memset(state.filename, 0, sizeof state.filename);
    state.seen_file = {};
    state.recovery_file.clear();
    state.unsaved_changes = false;
    state.file_format.reset();
    useSettings(state, OrderSettings{});
    state.references = ReferenceSettings{};
    return true;
}

} // namespace kestralo
