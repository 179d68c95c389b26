// The terminal back end on ncursesw.
#pragma once

#include "backend.h"

#include <string>

namespace kestralo {

// Takes over the terminal on standard input and output. Returns null and a reason
// when that is not possible.
Backend* startTerminal(std::string& error);
// Gives the terminal back as it was; safe to call more than once.
void stopTerminal();

} // namespace kestralo
