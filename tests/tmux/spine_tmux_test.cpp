// The real program in a real terminal: the first screen, its colours, the bar, Quit,
// a terminal that is too small, and the process edges.
#include "tmux_harness.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using kestralo::test::runCommand;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

// The SGR state in force where `text` begins on the captured screen, as
// "fg;bg" colour codes (39 and 49 for the defaults), with ";blink" when blinking.
std::string styleAt(const std::string& screen, const std::string& text) {
    // The search runs over the raw capture, so `text` must not have an escape sequence inside it;
    // the first match counts.
    size_t at = screen.find(text);
    // The marker matches no colour string, so the failed comparison itself names the text that was
    // not there.
    if (at == std::string::npos) return "<missing " + text + ">";
    int fg = 39, bg = 49;
    bool blink = false;
    for (size_t i = 0; i < at; ++i) {
        // Each line starts again from the defaults, so only sequences on the same line before the
        // text count.
        if (screen[i] == '\n') {
            fg = 39, bg = 49, blink = false;
        } else if (screen[i] == '\x1b' && i + 1 < at && screen[i + 1] == '[') {
            // Parameters lie between "[" and "m". For "\x1b[0;97;41m" they are "0;97;41": 0
            // resets, 97 sets the foreground, 41 the background, and the result is "97;41".
            size_t end = screen.find('m', i);
            std::string params = screen.substr(i + 2, end - i - 2);
            size_t pos = 0;
            do {
                // For the last parameter `next` is npos and substr stops at the end of the string.
                // An empty list, as in "\x1b[m", gives atoi("") = 0 and so counts as a reset.
                size_t next = params.find(';', pos);
                int p = std::atoi(params.substr(pos, next - pos).c_str());
                if (p == 0) fg = 39, bg = 49, blink = false;
                if ((p >= 30 && p <= 39) || (p >= 90 && p <= 97)) fg = p;
                if ((p >= 40 && p <= 49) || (p >= 100 && p <= 107)) bg = p;
                if (p == 5) blink = true;
                pos = next == std::string::npos ? next : next + 1;
            } while (pos != std::string::npos);
            // Goes on from the closing "m", so the parameters are not scanned again as screen
            // text.
            i = end;
        }
    }
    return std::to_string(fg) + ";" + std::to_string(bg) + (blink ? ";blink" : "");
}

TEST(TerminalSpine, FirstScreenInColour) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    std::string screen = t.capture();
    // The eight letters stand centred in 80 columns: (80 - 8) / 2 = 36. `find` counts bytes, which
    // equals columns here because only single-byte characters come before.
    EXPECT_EQ(t.line(1).find("KESTRALO"), 36u);
    EXPECT_NE(t.line(3).find("╔═"), std::string::npos);
    EXPECT_NE(t.line(3).find("═ EMPTY ═"), std::string::npos);
    EXPECT_NE(t.line(24).find("╚═"), std::string::npos);
    EXPECT_NE(t.line(8).find("╔════ MAIN MENU ════╗"), std::string::npos);
    EXPECT_NE(t.line(19).find("╚═══════════════════╝"), std::string::npos);
    EXPECT_NE(t.line(2).find("Menu mode"), std::string::npos);
    EXPECT_NE(t.line(2).find("Total Entries:    0"), std::string::npos);
    EXPECT_NE(t.line(25).find("Select by number or first letter."), std::string::npos);
    EXPECT_NE(t.line(13).find("This is version 1.01"), std::string::npos);

    std::string colours = t.capture(true);
    // PC attributes: 0x03 title, 0x4F bar, 0x1E labels and box title, 0x17 border,
    // 0x70 status line, 0x0F credits.
    EXPECT_EQ(styleAt(colours, "KESTRALO "), "36;40");
    // The low digit of a PC attribute is the foreground, the high one the background. 0x4F is
    // bright white (97) on red (41); 0x1E is yellow (93) on blue (44), since PC colours number
    // blue 1 where ANSI has 4.
    EXPECT_EQ(styleAt(colours, " 1. Load"), "97;41");
    EXPECT_EQ(styleAt(colours, " 2. Save"), "93;44");
    EXPECT_EQ(styleAt(colours, "MAIN MENU"), "93;44");
    EXPECT_EQ(styleAt(colours, "╚═══"), "37;44");
    EXPECT_EQ(styleAt(colours, "Menu mode"), "30;47");
    EXPECT_EQ(styleAt(colours, "This is version"), "97;40");
    EXPECT_EQ(styleAt(colours, "═ EMPTY"), "36;40");
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalSpine, BarMovesWithDownUpAndSpace) {
    Tmux t;
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    // The bar starts on item 1, and Space moves it down just as Down does: three steps lead to
    // item 4.
    t.keys({"Down", "Down", "Space"});
    ASSERT_TRUE(t.waitFor("Quit")); // screen settled
    // The bar is known by its colours alone, since the label text is on screen wherever the bar
    // stands. Polls up to 100 times with 20 ms between, because a key sent may not be drawn yet.
    auto bar_on = [&](const std::string& label) {
        for (int i = 0; i < 100; ++i) {
            if (styleAt(t.capture(true), label) == "97;41") return true;
            usleep(20000);
        }
        return false;
    };
    EXPECT_TRUE(bar_on(" 4. Enter"));
    t.keys({"Up"});
    EXPECT_TRUE(bar_on(" 3. Display"));
    // From item 3 the steps are 2, 1 and then round the top to 9.
    t.keys({"Up", "Up", "Up"});
    EXPECT_TRUE(bar_on(" 9. Quit"));
    t.keys({"Enter"});
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalSpine, QuitRestoresTheTerminal) {
    TmuxOptions options;
    // The status is put aside before the second stty and given back at the end, so waitExit sees
    // the program's own status and not that of a later command.
    options.program = "stty -g > before; " + options.program +
                      "; status=$?; stty -g > after; "
                      "tput cnorm >/dev/null; (exit $status)";
    Tmux t(options);
    ASSERT_TRUE(t.waitFor("MAIN MENU"));
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
    std::string before = runCommand("cat " + (t.directory / "before").string());
    std::string after = runCommand("cat " + (t.directory / "after").string());
    // Two files that could not be read would also be equal, so one must have content.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after);
    EXPECT_EQ(t.capture().find("MAIN MENU"), std::string::npos);
}

TEST(TerminalSpine, SmallTerminalShowsANoticeUntilLargeEnough) {
    TmuxOptions options;
    // Both sides are below the 80 by 25 that the notice asks for.
    options.width = 70;
    options.height = 20;
    Tmux t(options);
    ASSERT_TRUE(t.waitFor("80 columns and 25 rows"));
    EXPECT_EQ(t.capture().find("MAIN MENU"), std::string::npos);
    t.resize(80, 25);
    EXPECT_TRUE(t.waitFor("MAIN MENU"));
    EXPECT_TRUE(t.waitFor("Total Entries:    0"));
    EXPECT_EQ(t.capture().find("80 columns and 25 rows"), std::string::npos);
    t.keys({"q"});
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(ProcessEdges, WithoutATerminalItSaysSoAndExits1) {
    // The order of the redirections matters: stderr first goes to the pipe, then stdout alone is
    // dropped, so `out` holds only the error message and the echoed status.
    std::string out =
        runCommand(std::string(KESTRALO_BINARY) + " </dev/null 2>&1 >/dev/null; echo status=$?");
    EXPECT_EQ(out, "kestralo: standard input and output must be a terminal\nstatus=1\n");
    // Here stdout is a pipe, which is no terminal either; wc counts the bytes written to it, and
    // there must be none, not even an escape sequence.
    std::string piped = runCommand(std::string(KESTRALO_BINARY) + " 2>/dev/null | wc -c");
    EXPECT_EQ(piped, "0\n") << "nothing drawn";
}

TEST(ProcessEdges, HelpVersionAndOtherArguments) {
    std::string bin = KESTRALO_BINARY;
    // Input from /dev/null shows that these options are answered without a terminal.
    std::string help = runCommand(bin + " --help </dev/null; echo status=$?");
    // The first "usage:" in the help must be the one that begins the main usage line.
    EXPECT_EQ(help.find("usage: kestralo [--help | --version]"), help.find("usage:"));
    EXPECT_NE(help.find("status=0"), std::string::npos);
    for (const char* sub : {"kestralo export [", "kestralo import [",
                            "kestralo check [--stats] [--last-page=N] [ORDER] FILE.IDX"})
        EXPECT_NE(help.find(sub), std::string::npos) << sub;
    EXPECT_EQ(runCommand(bin + " --version </dev/null; echo status=$?"),
              "kestralo 1.01\nstatus=0\n");
    // An unknown option, a bare file name and a word too many after a good option all end alike:
    // usage on stderr and status 2, which sets them apart from the 1 for a missing terminal.
    for (const char* args : {"-x", "BOOK.IDX", "--help extra"}) {
        EXPECT_EQ(runCommand(bin + " " + args + " </dev/null 2>&1 >/dev/null; echo status=$?"),
                  "usage: kestralo [--help | --version]\n"
                  "       kestralo export|import|check [--help] ...\nstatus=2\n")
            << args;
    }
}

} // namespace
