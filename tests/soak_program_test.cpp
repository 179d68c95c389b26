// The whole program under random keys from every mode's key set, with real index files
// in a temporary directory and a captured printer. After every key the list, the count
// shown and the screen's frame must hold.
#include "console.h"
#include "files_fixture.h"
#include "harness.h"
#include "printer.h"
#include "printer_testing.h"

#include <gtest/gtest.h>
#include <random>

using namespace kestralo;

namespace {

// Every key some mode reads. Quit's own keys (q, Q, 9) are left out so that runs last,
// and so are the path separators, so that random file names stay in the temporary
// directory.
std::vector<Key> everyKey() {
    std::vector<Key> keys;
    for (int c = 0x20; c <= 0x7E; ++c)
        if (c != 'q' && c != 'Q' && c != '9' && c != '\\' && c != '/' && c != ':')
            keys.push_back(c);
    // Digits come often, so that typed pages texts hold page numbers and get stored.
    for (int c = '0'; c <= '8'; ++c)
        for (int i = 0; i < 4; ++i) keys.push_back(c);
    for (int c : {8, 9, 13, 27}) {
        // The keys that move between fields and confirm come often.
        for (int i = 0; i < 12; ++i) keys.push_back(c);
    }
    for (int scan :
         {key::shift_tab, key::alt_x, key::f1,  key::f2,   key::f3,       key::f4,       key::f6,
          key::f10,       key::home,  key::up,  key::pgup, key::left,     key::right,    key::end,
          key::down,      key::pgdn,  key::ins, key::del,  key::ctrl_end, key::ctrl_home})
        for (int i = 0; i < 3; ++i) keys.push_back(extendedKey(scan));
    // Every key above three times as often as Ctrl+Z and Ctrl+Y (undo and redo), so that
    // stores outrun their undoing and the index grows.
    const std::vector<Key> once = keys;
    for (int i = 0; i < 2; ++i) keys.insert(keys.end(), once.begin(), once.end());
    keys.push_back(key::ctrl_y);
    keys.push_back(key::ctrl_z);
    return keys;
}

// The frame and the title line outside the work area.
std::string frameFault() {
    if (textAt(37, 1, 8) != "KESTRALO") return "title line";
    if (charAt(1, 3) != U'╔' || charAt(80, 3) != U'╗' || charAt(1, 24) != U'╚' ||
        charAt(80, 24) != U'╝')
        return "frame corner";
    for (int row = 4; row <= 23; ++row)
        if (charAt(1, row) != U'║' || charAt(80, row) != U'║')
            return "frame edge, row " + std::to_string(row);
    for (int col = 2; col <= 79; ++col)
        if (charAt(col, 24) != U'═') return "frame bottom, column " + std::to_string(col);
    return "";
}

TEST(ProgramSoak, RandomKeysThroughEveryMode) {
    const std::vector<Key> choices = everyKey();
    const int keys_per_seed = 40000;
    long total_keys = 0;
    for (unsigned seed : {11u, 12u, 13u, 14u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        test::TempDir dir;
        dir.write("BOOK.IDX",
                  test::indexBytes("Fruit|3", {"Apple|12", "Fruit|3", "Fruit^apples|7", "Grape|5",
                                               "Pear|" + std::string(20, '9')}));
        dir.write("OTHER.IDX",
                  test::indexBytes("", {"Apple|4", "Kiwi|1", "Pear|" + std::string(15, '8')}));
        PrinterCapture printer;
        setPrinterCapture(&printer);
        test::Console console;
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
        for (int i = 0; i < keys_per_seed; ++i) console.keys.ch(choices[pick(random)]);

        ProgramState* state = nullptr;
        std::string failure;
        // The list's growths: each an entry stored, merged in or loaded. Undo, Clear and the
        // second store that a doubtful pages text needs keep the list short, so the soak
        // counts how often it grows rather than how long it gets.
        int checked = 0, growths = 0, last_size = 0;
        console.keys.before_key = [&] {
            if (!failure.empty()) return;
            ++checked;
            if (state) {
                failure = test::checkInvariants(*state);
                if (state->list.size > last_size) ++growths;
                last_size = state->list.size;
            }
            if (failure.empty()) failure = frameFault();
            if (!failure.empty()) failure += " before key " + std::to_string(checked);
        };
        // Enter on the bar moved to Quit ends a run; the user then starts the program again
        // in the same directory.
        int runs = 1;
        while (test::runProgram(console.keys, &state)) ++runs;
        RecordProperty("runs_seed_" + std::to_string(seed), runs);
        setPrinterCapture(nullptr);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(checked, keys_per_seed);
        EXPECT_GT(growths, 50);
        total_keys += checked;
        RecordProperty("keys_seed_" + std::to_string(seed), checked);
        RecordProperty("jobs_seed_" + std::to_string(seed), static_cast<int>(printer.jobs.size()));
    }
    EXPECT_GT(total_keys, 100000);
}

} // namespace
