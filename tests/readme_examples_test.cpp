// The README's command-line examples, run as written on the example index in a fresh
// directory, and the example index itself: what import makes of its source beside it.
#include "cli_run.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace kestralo;
using namespace kestralo::test;

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = fs::path(__FILE__).parent_path().parent_path();
const fs::path examples_dir = source_dir / "docs" / "examples";

// The lines of the README's ```sh blocks that run a subcommand or makeindex on the examples.
std::vector<std::string> readmeCommands() {
    std::ifstream readme(source_dir / "README.md");
    std::vector<std::string> commands;
    bool in_block = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("```", 0) == 0) {
            in_block = !in_block && line == "```sh";
            continue;
        }
        if (in_block && (line.rfind("kestralo ", 0) == 0 || line.rfind("makeindex ", 0) == 0))
            commands.push_back(line);
    }
    return commands;
}

TEST(ReadmeExamples, EveryCommandRunsAsWrittenOnTheExampleIndex) {
    const std::vector<std::string> commands = readmeCommands();
    ASSERT_FALSE(commands.empty());
    TempDir dir;
    fs::create_directories(dir.path / "docs");
    fs::copy(examples_dir, dir.path / "docs" / "examples", fs::copy_options::recursive);
    // `kestralo` is the program this build made.
    const std::string path = fs::path(KESTRALO_BINARY).parent_path().string() + ":" +
                             (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (const std::string& command : commands) {
        // The line as a script of its own: the shell reads it as a reader would type it.
        std::ofstream(dir.path / "command.sh") << command << "\n";
        const std::string run = "PATH='" + path + "' sh command.sh >/dev/null 2>command.err";
        const int status = std::system(run.c_str());
        std::ifstream err(dir.path / "command.err");
        std::stringstream message;
        message << err.rdbuf();
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(code, 0) << command << "\n" << message.str();
    }
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ExampleIndex, IsWhatImportMakesOfItsSource) {
    TempDir dir;
    const CliRun made =
        runCli({"import", "-o", "MADE.IDX", (examples_dir / "cartography.tsv").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(dir.read("MADE.IDX"), bytesOf(examples_dir / "CARTOGRAPHY.IDX"));
}

} // namespace
