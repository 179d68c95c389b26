// A back end without a terminal, for tests: keys come from a script, beeps are
// recorded, and the model is read back as text and attributes.
#pragma once

#include "backend.h"
#include "console.h"

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestralo {

// Thrown by readKey when the script has no key left: a scenario ends where its keys end.
struct ScriptEnd : std::runtime_error {
    ScriptEnd() : std::runtime_error("key script used up") {}
};

struct Tone {
    int hz;
    int ms;
};

struct HeadlessBackend : Backend {
    std::deque<Key> keys;
    std::vector<Tone> tones;
    int polls = 0;
    int presents = 0;
    int consumed = 0;                 // keys handed over so far
    std::map<int, int> held;          // key number -> polls it is still held back from keyWaiting
    std::function<void()> before_key; // called before every key is handed over
    std::map<int, int> hang_ups;      // key number -> the signal of a hang-up there
    int hang_up_signal = 0;           // once a scripted hang-up is reached

    void present(const ScreenModel&) override { ++presents; }
    Key readKey() override;
    bool keyWaiting() override;
    void playTone(int hz, int ms) override { tones.push_back({hz, ms}); }
    void wait(int) override {}
    int hangUpSignal() override { return hang_up_signal; }

    // Script helpers: UTF-8 text, one key a code point; one key (a character or an
    // extended key); extended keys by scan code.
    HeadlessBackend& type(std::string_view text);
    HeadlessBackend& ch(Key key);
    HeadlessBackend& ext(int scan);
    // A key that arrives at the nth poll of keyWaiting once it is the next key; a
    // blocking read takes it at once.
    HeadlessBackend& keyAfterPolls(int n, Key key);
    // The terminal hangs up here, or `signal` comes: the key read there hands it over.
    HeadlessBackend& hangUp(int signal);
    int beeps() const { return static_cast<int>(tones.size()); }
};

// Reading the model; text comes as UTF-8.
std::string rowText(int row);                     // the 80 characters of a row
std::string textAt(int col, int row, int length); // a run of characters
int attrAt(int col, int row);
char32_t charAt(int col, int row);
std::string screenText();  // 25 lines
std::string screenAttrs(); // 25 lines of two hex digits per cell

} // namespace kestralo
