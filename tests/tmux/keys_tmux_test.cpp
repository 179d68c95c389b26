// Every key the program knows, sent by name to the key-echo tool under several TERMs,
// arrives as its PC code; Alt with a letter arrives as the PC's Alt code, and keys
// the program does not know are read whole and leave nothing behind.
#include "case_names.h"
#include "tmux_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

struct KeyCase {
    const char* tmux_name;
    const char* code; // as the tool shows it; null for a key that must be ignored
};

const KeyCase keys[] = {
    {"BSpace", "8"},  {"Tab", "9"},      {"Enter", "13"},      {"Escape", "27"},
    {"Space", "32"},  {"a", "97"},       {"Z", "90"},          {"~", "126"},
    {"BTab", "0 0F"}, {"M-x", "0 2D"},   {"M-X", "0 2D"},      {"F1", "0 3B"},
    {"F2", "0 3C"},   {"F3", "0 3D"},    {"F10", "0 44"},      {"Home", "0 47"},
    {"Up", "0 48"},   {"PPage", "0 49"}, {"Left", "0 4B"},     {"Right", "0 4D"},
    {"End", "0 4F"},  {"Down", "0 50"},  {"NPage", "0 51"},    {"IC", "0 52"},
    {"DC", "0 53"},   {"C-End", "0 75"}, {"C-Home", "0 77"},   {"M-d", "0 20"},
    {"M-1", "0 78"},  {"S-Up", nullptr}, {"a", "97"},          {"C-F5", nullptr},
    {"b", "98"},      {"M-F1", nullptr}, {"c", "99"},          {"S-F3", nullptr},
    {"M-/", nullptr}, {"d", "100"},      {"M-Enter", nullptr}, {"e", "101"},
};

class KeyDecoding : public ::testing::TestWithParam<const char*> {};

std::string termName(const ::testing::TestParamInfo<const char*>& info) {
    return kestralo::test::testName(info.param);
}

TEST_P(KeyDecoding, EveryKeyArrivesAsItsPcCode) {
    TmuxOptions options;
    options.term = GetParam();
    options.program = KESTRALO_KEYECHO;
    Tmux t(options);
    ASSERT_TRUE(t.waitFor("READY"));
    int n = 0;
    for (const KeyCase& k : keys) {
        t.keys({k.tmux_name});
        if (!k.code) continue; // the next key shows whether anything of it arrived
        std::string expected = "KEY " + std::to_string(++n) + ": " + k.code;
        std::string shown;
        for (int i = 0; i < 100 && shown != expected; ++i) {
            shown = t.line(2);
            shown.erase(shown.find_last_not_of(' ') + 1);
            if (shown != expected) usleep(20000);
        }
        EXPECT_EQ(shown, expected) << k.tmux_name << " under " << options.term;
    }
    t.keys({"C-c"});
    EXPECT_EQ(t.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, KeyDecoding,
                         ::testing::Values("tmux-256color", "screen-256color", "xterm-256color",
                                           "screen", "vt100", "linux"),
                         termName);

} // namespace
