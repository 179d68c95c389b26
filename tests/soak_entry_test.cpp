// Random keys through data entry and the browse display; the list and the count
// must hold after every key.
#include "console.h"
#include "harness.h"

#include <gtest/gtest.h>
#include <random>

using namespace kestralo;

namespace {

// Keys of the form, the editor and the browse display. Of the main menu's letters only
// Display and Enter are among them; the bar moved with Up or Down may still reach Quit,
// and then the program starts again on the keys that are left.
std::vector<Key> soakKeys() {
    std::vector<Key> keys;
    for (char c : std::string("abghijkmnortvwxyzDE034 ^,-.")) keys.push_back(c);
    for (int c : {8, 9, 13, 27, 32, 127, 1}) keys.push_back(c);
    for (int scan : {key::f1, key::f2, key::f3, key::f10, key::home, key::end, key::up, key::down,
                     key::left, key::right, key::pgup, key::pgdn, key::ins, key::del, key::alt_x,
                     key::shift_tab, key::ctrl_home, key::ctrl_end, key::f4})
        keys.push_back(extendedKey(scan));
    return keys;
}

TEST(Soak, DataEntryAndBrowse) {
    const std::vector<Key> choices = soakKeys();
    for (unsigned seed : {1u, 2u, 3u}) {
        test::TempDir dir; // Enter on a bar moved to Save or Load reaches the file requester
        test::Console console;
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            // Saves often enough that the list grows.
            console.keys.ch(i % 7 == 6 ? extendedKey(key::f2) : choices[pick(random)]);
        }
        ProgramState* state = nullptr;
        int checked = 0, max_entries = 0;
        std::string failure;
        console.keys.before_key = [&] {
            if (!state || !failure.empty()) return;
            failure = test::checkInvariants(*state);
            max_entries = std::max(max_entries, state->list.size);
            if (!failure.empty()) failure += " after key " + std::to_string(checked);
            ++checked;
        };
        while (!console.keys.keys.empty() && test::runProgram(console.keys, &state))
            state = nullptr;
        EXPECT_EQ(failure, "") << "seed " << seed;
        EXPECT_GT(checked, count - 10);
        EXPECT_GT(max_entries, 50) << "the soak should build a list";
    }
}

} // namespace
