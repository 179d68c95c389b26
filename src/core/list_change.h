// One change to the links or the texts of an entry list, as the journal keeps it to take
// the change back and make it again.
#pragma once

#include "entry.h"

#include <string>

namespace kestralo {

struct ListChange {
    enum class Kind {
        insert, // `entry` linked in behind `previous` (null: at the head)
        remove, // `entry` taken out from behind `previous`
        pages,  // the references of `entry` went from `before` to `after`
        texts,  // its item and references went from `before` to `after`, its place kept
    };
    Kind kind;
    Entry* entry;
    Entry* previous = nullptr;
    Entry before{}; // the texts only: pages and texts
    Entry after{};
};

} // namespace kestralo
