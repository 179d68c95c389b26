// Unsaved changes outlive the terminal: a hang-up, an ending signal or a killed tmux
// session ends the program only after it has written them to a recovery file, which the
// next start in that directory offers to load.
#include "file_bytes.h"
#include "files_fixture.h"
#include "tmux_harness.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

using kestralo::test::indexBytes;
using kestralo::test::readFile;
using kestralo::test::runCommand;
using kestralo::test::Tmux;
using kestralo::test::TmuxOptions;

namespace {

namespace fs = std::filesystem;

// True while the process runs: it exists and is no zombie.
bool running(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return false;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool ended(int pid, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
        if (!running(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct Ending {
    const char* name;
    int signal;                // sent to the program; 0 when tmux ends the terminal
    void (*tmux_end)(Tmux& t); // how tmux ends it
};

const Ending endings[] = {
    {"SIGHUP", SIGHUP, nullptr},
    {"SIGTERM", SIGTERM, nullptr},
    {"KillSession", 0, [](Tmux& t) { t.killSession(); }},
    {"KillServer", 0, [](Tmux& t) { t.killServer(); }},
};

// gtest shows a case by its name.
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class KeptAtTheEnd : public ::testing::TestWithParam<Ending> {};

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    return info.param.name;
}

TEST_P(KeptAtTheEnd, UnsavedChangesAreWrittenAndOfferedAtTheNextStart) {
    const Ending& ending = GetParam();
    char pattern[] = "/tmp/kestralo-kept-XXXXXX";
    const fs::path directory = mkdtemp(pattern);
    struct Remove {
        fs::path path;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } remove{directory};
    const std::string book = indexBytes("Apples|3", {"Apples|3"});
    std::ofstream(directory / "BOOK.IDX", std::ios::binary) << book;
    TmuxOptions options;
    options.directory = directory;
    {
        Tmux t(options);
        ASSERT_TRUE(t.waitFor("MAIN MENU"));
        t.keys({"l"});
        ASSERT_TRUE(t.waitFor("DISK FILES"));
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Total Entries:    1")) << t.capture();
        ASSERT_TRUE(t.waitFor("MAIN MENU"));
        // Ended in the middle of data entry, its second field half typed.
        t.keys({"e"});
        ASSERT_TRUE(t.waitFor("Data entry mode"));
        t.type("Pears");
        t.keys({"Enter"});
        t.type("12");
        t.keys({"Enter"});
        ASSERT_TRUE(t.waitFor("Total Entries:    2")) << t.capture();
        t.type("Plums");
        const int pid = t.pid();
        ASSERT_GT(pid, 0);
        if (ending.signal)
            runCommand("kill -" + std::to_string(ending.signal) + " " + std::to_string(pid));
        else
            ending.tmux_end(t);
        EXPECT_TRUE(ended(pid, 10000)) << "the program still runs";
        if (ending.signal) {
            EXPECT_EQ(t.waitExit(), 128 + ending.signal);
        }
    }
    EXPECT_EQ(readFile(directory / "BOOK.IDX.SAVE"),
              indexBytes("Pears|12", {"Apples|3", "Pears|12"}));
    EXPECT_EQ(readFile(directory / "BOOK.IDX"), book);

    Tmux next(options);
    ASSERT_TRUE(next.waitFor("Unsaved changes were kept in this file. Load it? (y/n)"))
        << next.capture();
    EXPECT_NE(next.line(7).find("File :  BOOK.IDX.SAVE"), std::string::npos) << next.capture();
    next.keys({"y"});
    ASSERT_TRUE(next.waitFor("Total Entries:    2")) << next.capture();
    EXPECT_NE(next.line(3).find(" BOOK.IDX "), std::string::npos) << next.capture();
    next.keys({"q"});
    EXPECT_TRUE(next.waitFor("WARNING: File not saved.")) << "loaded as changes not saved";
}

INSTANTIATE_TEST_SUITE_P(Endings, KeptAtTheEnd, ::testing::ValuesIn(endings), endingName);

} // namespace
