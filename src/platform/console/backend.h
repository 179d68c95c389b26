// What a console back end provides: showing the cell model, keys, and the speaker.
#pragma once

#include "keys.h"

namespace kestralo {

struct ScreenModel;

struct Backend {
    virtual ~Backend() = default;
    virtual void present(const ScreenModel& model) = 0;
    virtual Key readKey() = 0;     // blocks for one key
    virtual bool keyWaiting() = 0; // true when a key is waiting
    virtual void playTone(int hz, int ms) = 0;
    virtual void wait(int ms) = 0; // a delay without sound
    // The signal that asks the program to end (SIGTERM, SIGHUP, SIGINT), SIGHUP too when
    // the terminal has gone (its input ended or failed); 0 while neither happened. Once
    // it is not 0, readKey returns at once and keyWaiting is true.
    virtual int hangUpSignal() { return 0; }
};

} // namespace kestralo
