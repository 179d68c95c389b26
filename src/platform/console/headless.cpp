/*
 * Plays a scripted queue of keys to the console and reads the screen model back as text. The
 * script helpers file holds and hang-ups under the number their key will have, counting from 0 at
 * the first key handed over. Reads and polls look them up by the count consumed so far, so keys
 * can be added mid-script.
 */
#include "headless.h"

#include "cp437.h"

#include <cstdio>

namespace kestralo {

Key HeadlessBackend::readKey() {
    if (hang_up_signal) return Key{};
    if (keys.empty()) throw ScriptEnd();
    // Runs with the key still queued and uncounted, so keys the hook adds go behind it.
    if (before_key) before_key();
    Key k = keys.front();
    keys.pop_front();
    if (auto hang_up = hang_ups.find(consumed); hang_up != hang_ups.end()) {
        hang_up_signal = hang_up->second;
        hang_ups.erase(hang_up);
    }
    // Drops any hold left by a read that came before enough polls; the count moves on only after
    // both lookups.
    held.erase(consumed++);
    return k;
}

bool HeadlessBackend::keyWaiting() {
    ++polls;
    if (keys.empty()) return false;
    auto hold = held.find(consumed);
    // With n = 2, the first poll leaves 1 and reports nothing, the second leaves 0 and reports the
    // key.
    if (hold != held.end() && --hold->second > 0) return false;
    return true;
}

HeadlessBackend& HeadlessBackend::type(std::string_view text) {
    char32_t c;
    while (const std::size_t taken = decodeUtf8(text, c)) {
        text.remove_prefix(taken);
        keys.push_back(c);
    }
    return *this;
}

HeadlessBackend& HeadlessBackend::ch(Key key) {
    keys.push_back(key);
    return *this;
}

HeadlessBackend& HeadlessBackend::keyAfterPolls(int n, Key k) {
    // Taken before the push: with 2 keys consumed and 3 queued, this one is number 5.
    held[consumed + static_cast<int>(keys.size())] = n;
    keys.push_back(k);
    return *this;
}

HeadlessBackend& HeadlessBackend::hangUp(int signal) {
    hang_ups[consumed + static_cast<int>(keys.size())] = signal;
    // The empty key holds the hang-up's place in the queue, so readKey reaches the signal in
    // order.
    keys.push_back(Key{});
    return *this;
}

HeadlessBackend& HeadlessBackend::ext(int scan) {
    keys.push_back(extendedKey(scan));
    return *this;
}

std::string textAt(int col, int row, int length) {
    std::string out;
    const ScreenModel& m = screenModel();
    // Columns count from 1 and stop at the edge: 10 characters from column 78 give 3.
    for (int c = col; c < col + length && c <= screen_cols; ++c)
        appendUtf8(out, m.cells[row - 1][c - 1].ch);
    return out;
}

std::string rowText(int row) {
    return textAt(1, row, screen_cols);
}

int attrAt(int col, int row) {
    return screenModel().cells[row - 1][col - 1].attr;
}

char32_t charAt(int col, int row) {
    return screenModel().cells[row - 1][col - 1].ch;
}

std::string screenText() {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) out += rowText(row) + "\n";
    return out;
}

std::string screenAttrs() {
    std::string out;
    char hex[4];
    for (int row = 1; row <= screen_rows; ++row) {
        for (int col = 1; col <= screen_cols; ++col) {
            std::snprintf(hex, sizeof hex, "%02X", attrAt(col, row));
            out += hex;
        }
        out += "\n";
    }
    return out;
}

} // namespace kestralo
