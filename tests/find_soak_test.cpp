// A keyboard soak through data entry, find and edit: random keys from those modes'
// key sets, with the entry list and the count on screen checked before every key.
#include "harness.h"
#include "store.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace kestralo;
using kestralo::test::Console;
using kestralo::test::runProgram;

namespace {

struct Choice {
    Key key;
    int weight;
};

Key weighted(std::mt19937& rng, const std::vector<Choice>& choices) {
    int sum = 0;
    for (const Choice& c : choices) sum += c.weight;
    int pick = std::uniform_int_distribution<int>(0, sum - 1)(rng);
    for (const Choice& c : choices) {
        if (pick < c.weight) return c.key;
        pick -= c.weight;
    }
    return choices.back().key;
}

// The main menu gets Enter, Find, Clear and moves of the bar; never Enter, which could
// choose whatever the bar stands on, and never Quit.
const std::vector<Choice> menu_keys = {
    {'e', 8},
    {'4', 2},
    {'f', 8},
    {'5', 2},
    {'c', 1},
    {extendedKey(key::down), 1},
    {extendedKey(key::up), 1},
    {key::space, 1},
    {'x', 1}, // ignored
};

// Everything the field editor, find's result screen, edit and the confirmations read.
const std::vector<Choice> mode_keys = {
    {'a', 10},
    {'b', 10},
    {'n', 6},
    {'y', 6},
    {'A', 3},
    {'N', 2},
    {key::enter, 14},
    {key::tab, 5},
    {key::space, 4},
    {key::escape, 5},
    {key::backspace, 2},
    {extendedKey(key::shift_tab), 5},
    {extendedKey(key::f2), 6},
    {extendedKey(key::f10), 4},
    {extendedKey(key::pgup), 3},
    {extendedKey(key::pgdn), 3},
    {extendedKey(key::ctrl_home), 2},
    {extendedKey(key::ctrl_end), 2},
    {extendedKey(key::f3), 1},
    {extendedKey(key::f1), 1},
    {extendedKey(key::alt_x), 2},
    {extendedKey(key::left), 2},
    {extendedKey(key::right), 2},
    {extendedKey(key::up), 1},
    {extendedKey(key::down), 1},
    {extendedKey(key::home), 1},
    {extendedKey(key::end), 1},
    {extendedKey(key::del), 1},
    {extendedKey(key::ins), 1},
};

struct SoakResult {
    int keys = 0;
    int edit_screens = 0;
    int match_screens = 0;
    int most_entries = 0;
    std::string failure;
};

SoakResult soak(unsigned seed, int count) {
    Console console;
    HeadlessBackend& keys = console.keys;
    ProgramState* state = nullptr;
    SoakResult result;
    std::mt19937 rng(seed);

    // The queue holds one key at a time; before it is handed over the state left by the
    // previous key is checked and the key is chosen for the screen now shown.
    keys.ch('x');
    keys.before_key = [&] {
        if (result.keys > 0 && result.failure.empty()) {
            result.failure = test::checkInvariants(*state);
            if (!result.failure.empty())
                result.failure += " (after key " + std::to_string(result.keys) + ")";
        }
        std::string message = textAt(2, 2, 16);
        if (message == "Edit/Delete mode") ++result.edit_screens;
        if (message.starts_with("Match found.")) ++result.match_screens;
        result.most_entries = std::max(result.most_entries, state->list.size);
        bool menu = message.starts_with("Menu mode");
        keys.keys.front() = weighted(rng, menu ? menu_keys : mode_keys);
        if (++result.keys < count && result.failure.empty()) keys.keys.push_back('x');
    };
    bool quit = runProgram(keys, &state);
    if (quit) result.failure = "the program quit";
    return result;
}

} // namespace

TEST(FindSoak, RandomKeysKeepTheListAndTheCountWhole) {
    int edit_screens = 0, match_screens = 0;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test::TempDir dir;
        SoakResult r = soak(seed, 5000);
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.keys, 5000);
        EXPECT_GT(r.most_entries, 3);
        edit_screens += r.edit_screens;
        match_screens += r.match_screens;
    }
    // The keys reached the modes under test, not only data entry.
    EXPECT_GT(match_screens, 50);
    EXPECT_GT(edit_screens, 50);
}
