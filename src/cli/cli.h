// The subcommands that run without a terminal: export, import and check. Each takes its
// arguments as a command-line tool does and reports on the error stream as
// `FILE:LINE: message`.
#pragma once

#include <cstdio>

namespace kestralo {

struct CliStreams {
    std::FILE* in;  // what `-` reads
    std::FILE* out; // what `-` writes, and the reports of check
    std::FILE* err; // messages
};

enum cli_status {
    cli_ok = 0,
    cli_input_problem = 1, // the input has problems; nothing was written
    cli_usage = 2,         // the command line is wrong
};

// True when `word` names a subcommand.
bool isSubcommand(const char* word);
// Runs the subcommand argv[1] with the arguments after it; the exit status.
int runSubcommand(int argc, char** argv, const CliStreams& io);

int runExport(int argc, char** argv, const CliStreams& io);
int runImport(int argc, char** argv, const CliStreams& io);
int runCheck(int argc, char** argv, const CliStreams& io);

// One line per subcommand, for the program's own --help.
extern const char* const subcommand_summary;

} // namespace kestralo
