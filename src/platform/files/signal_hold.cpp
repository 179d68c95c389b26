/*
 * Blocks the ending signals in the calling thread and later restores the mask saved in the hold;
 * `held` makes a second release, such as the destructor's, do nothing.
 */
#include "signal_hold.h"

#include <ctime>
#include <initializer_list>
#include <pthread.h>

namespace kestralo {

SignalHold::~SignalHold() {
    releaseSignals(*this);
}

void holdSignals(SignalHold& hold) {
    if (hold.held) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXFSZ}) sigaddset(&ending, sig);
    hold.held = pthread_sigmask(SIG_BLOCK, &ending, &hold.previous) == 0;
}

void releaseSignals(SignalHold& hold) {
    if (!hold.held) return;
    hold.held = false;
    // A SIGXFSZ of a write that failed is spent: the failure was seen and handled.
    sigset_t pending;
    // If SIGXFSZ was blocked before the hold, a pending one stays pending.
    if (!sigismember(&hold.previous, SIGXFSZ) && sigpending(&pending) == 0 &&
        sigismember(&pending, SIGXFSZ)) {
        sigset_t file_size;
        sigemptyset(&file_size);
        sigaddset(&file_size, SIGXFSZ);
        const timespec no_wait{0, 0};
        // Must come before the mask is restored, which would deliver the signal.
        sigtimedwait(&file_size, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &hold.previous, nullptr);
}

} // namespace kestralo
