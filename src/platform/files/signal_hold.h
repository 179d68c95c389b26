// The signals that end the program, held back while a file is being replaced: one that
// arrives meanwhile is delivered when the hold ends, once the file is whole again (the new
// contents in place, or the old ones back), and the program's own handler or the default
// action ends it then. SIGXFSZ is held too, so that a write past the file size limit
// fails (EFBIG) and is put right like any failed write; its signal is taken back when the
// hold ends, since the failure was reported already.
#pragma once

#include <csignal>

namespace kestralo {

struct SignalHold {
    bool held = false;
    sigset_t previous; // the mask before the hold
    SignalHold() = default;
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
    ~SignalHold();
};

// Holds SIGTERM, SIGHUP, SIGINT, SIGQUIT and SIGXFSZ back; nothing when already held.
void holdSignals(SignalHold& hold);
// Lets them through again: one held back meanwhile is delivered now.
void releaseSignals(SignalHold& hold);

} // namespace kestralo
