// What a console back end provides: showing the cell model, keys, and the speaker.
#pragma once

namespace kestralo {

struct ScreenModel;

// A key as a back end hands it over: a character code 1 to 255, or an extended
// key as its scan code shifted left by 8 (the low byte 0, as the PC keyboard has it).
inline constexpr int extendedKey(int scan) {
    return scan << 8;
}

struct Backend {
    virtual ~Backend() = default;
    virtual void present(const ScreenModel& model) = 0;
    virtual int readKey() = 0;     // blocks for one key
    virtual bool keyWaiting() = 0; // true when a key is waiting
    virtual void playTone(int hz, int ms) = 0;
    virtual void wait(int ms) = 0; // a delay without sound
};

} // namespace kestralo
