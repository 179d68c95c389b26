// The terminal is given back whole however the program ends: a signal sent from
// outside in every mode, and a fatal error.
#include "tmux_harness.h"

#include <csignal>
#include <gtest/gtest.h>

using kestralo::test::runCommand;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

// One way into a part of the program. An entry of `keys` that is one character long is typed, a
// longer one is sent as a tmux key name; `shows` is the text that proves the mode has been
// reached.
struct Mode {
    const char* name;
    std::vector<std::string> keys; // from the main menu
    const char* shows;
};

// The rows that begin e, a, Enter, Enter, Escape first store an entry "a" with no page text and go
// back to the main menu, so the mode after them opens on an index that is not empty.
const Mode modes[] = {
    {"MainMenu", {}, "MAIN MENU"},
    {"DataEntry", {"e", "a"}, "Data entry mode"},
    {"Display", {"e", "a", "Enter", "Enter", "Escape", "d"}, "Display Raw"},
    {"Find", {"e", "a", "Enter", "Enter", "Escape", "f"}, "Enter or change search string."},
    {"Edit",
     {"e", "a", "Enter", "Enter", "Escape", "f", "a", "Enter", "Enter"},
     "Edit/Delete mode"},
    {"Load", {"l"}, "Enter or change filename."},
    {"Save", {"e", "a", "Enter", "Enter", "Escape", "s"}, "Enter or change filename."},
    {"PrintMenu", {"e", "a", "Enter", "Enter", "Escape", "p"}, "PRINT MENU"},
    {"PrintLines", {"e", "a", "Enter", "Enter", "Escape", "p", "l"}, "Lines per page."},
    {"Utilities", {"u"}, "UTILITIES MENU"},
    {"About", {"u", "a"}, "ABOUT KESTRALO"},
};

struct Ending {
    const char* name;
    int signal;
};

const Ending endings[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGSEGV", SIGSEGV}};

// Every mode is crossed with every ending: 11 modes and 4 signals make 44 tests, each with a
// terminal of its own.
class Restore : public ::testing::TestWithParam<std::tuple<Mode, Ending>> {};

// GoogleTest wants test names that are unique and made of letters, digits and underscores, so
// `Find` with `SIGHUP` becomes `Find_SIGHUP`.
std::string modeAndEnding(const ::testing::TestParamInfo<std::tuple<Mode, Ending>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

TEST_P(Restore, TerminalModesAndScreenComeBack) {
    const auto& [mode, ending] = GetParam();
    TmuxOptions options;
    // The shell saves the terminal modes on both sides of the run. Each later command overwrites
    // `$?`, so the status is kept in a variable and handed back by `(exit $status)` for the
    // harness to record.
    options.program = "clear; echo SHELL-SCREEN; stty -g > before; " + options.program +
                      "; status=$?; stty -g > after; (exit $status)";
    Tmux t(options);
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    for (const std::string& k : mode.keys) {
        if (k.size() == 1)
            t.type(k);
        else
            t.keys({k});
    }
    // The signal must not leave before the mode is on screen, or the test would end the program in
    // some earlier mode.
    ASSERT_TRUE(t.waitFor(mode.shows)) << t.capture();
    int pid = t.pid();
    ASSERT_GT(pid, 0);
    runCommand("kill -" + std::to_string(ending.signal) + " " + std::to_string(pid));
    int status = t.waitExit();
    // A shell reports a child ended by signal n as 128 + n, so SIGTERM (15) gives 143.
    EXPECT_EQ(status, 128 + ending.signal);
    std::string before = runCommand("cat " + (t.directory / "before").string());
    std::string after = runCommand("cat " + (t.directory / "after").string());
    // Without this, two missing files would both read as empty and compare equal.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after);
    EXPECT_TRUE(t.waitFor("SHELL-SCREEN")) << "the shell's screen is back";
    EXPECT_EQ(t.capture().find("KESTRALO"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, Restore,
                         ::testing::Combine(::testing::ValuesIn(modes),
                                            ::testing::ValuesIn(endings)),
                         modeAndEnding);

} // namespace
