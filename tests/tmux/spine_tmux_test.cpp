#include "tmux_harness.h"

#include <gtest/gtest.h>

using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

TEST(TerminalSpine, FirstScreenAndQuit) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_EQ(t.line(1).find("KESTRALO"), 36u);
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}
