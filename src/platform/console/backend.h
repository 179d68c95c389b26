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
};

} // namespace kestralo
