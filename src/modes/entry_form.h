// What data entry and edit add to their form: the Item field's completion, the keys that
// carry the last stored entry forward and flip the levels, and the checks of the texts
// before they are stored.
#pragma once

#include "editor.h"
#include "entry.h"
#include "state.h"

#include <string>

namespace kestralo {

// The aids of the form's two fields.
struct FormAids {
    FieldAids item;
    FieldAids pages;
};

// The aids drawn from `state`, which must outlive them: completion from its list, F4 from
// the entry stored last (state.recent) and F6 in the Item field.
FormAids formAids(const ProgramState& state);

// The form as it was when its pages text was found doubtful: a store of the same texts
// stores it.
struct PagesDoubt {
    std::string item;
    std::string pages;
    bool shown = false;
};

enum class StoreCheck {
    ready,         // the texts may be stored
    refused,       // no item, or too many levels; the message has had its key
    refused_shape, // an item with an empty level; the message has had its key
    doubted, // the pages text has a finding, shown on the message line: a second store takes it
};

// Whether the form's texts may be stored, its item cleaned into `item` when they may.
StoreCheck checkBeforeStoring(const ProgramState& state, const Entry& form, PagesDoubt& doubt,
                              std::string& item);

} // namespace kestralo
