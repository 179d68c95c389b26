// Process entry: answers --help and --version, runs a subcommand (export, import,
// check) without a terminal, or checks that it runs in a terminal, starts the terminal
// back end and runs the program, which a hang-up ends once its unsaved work is kept.
#include "cli.h"
#include "console.h"
#include "kestralo.h"
#include "terminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* usage = "usage: kestralo [--help | --version]\n"
                              "       kestralo export|import|check [--help] ...\n";

constexpr const char* help_text =
    "kestralo - build the index of a book or of a run of magazines\n"
    "\n"
    "usage: kestralo [--help | --version]\n"
    "       kestralo export|import|check [--help] ...\n"
    "\n"
    "A full-screen program for an 80x25 colour terminal, driven from the keyboard.\n"
    "Index files (*.IDX) are listed from the current directory; a name may hold a path.\n"
    "Listings go to the default printer (LPDEST, PRINTER, or the CUPS default) or to\n"
    "a text file. See kestralo(1) for the keys of every mode.\n"
    "\n"
    "Subcommands, which need no terminal (each takes --help):\n";

// A hang-up or an ending signal: the unsaved changes kept in their recovery file, the
// terminal given back, and the status of the signal's own ending.
[[noreturn]] void endAtHangUp(int signal) {
    kestralo::keepRunningWork();
    kestralo::setBackend(nullptr);
    kestralo::stopTerminal();
    std::_Exit(128 + signal);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && kestralo::isSubcommand(argv[1]))
        return kestralo::runSubcommand(argc, argv, {stdin, stdout, stderr});
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(help_text, stdout);
        std::fputs(kestralo::subcommand_summary, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kestralo 1.01");
        return 0;
    }
    if (argc > 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string error;
    kestralo::Backend* backend = kestralo::startTerminal(error);
    if (!backend) {
        std::fprintf(stderr, "kestralo: %s\n", error.c_str());
        return 1;
    }
    kestralo::setBackend(backend);
    kestralo::setHangUpAction(endAtHangUp);
    int status = kestralo::runKestralo();
    backend->present(kestralo::screenModel()); // the cleared screen of Quit
    kestralo::setBackend(nullptr);
    kestralo::stopTerminal();
    return status;
}
