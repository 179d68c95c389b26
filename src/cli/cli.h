// The subcommands that run without a terminal: export, import and check. Each takes its
// arguments as a command-line tool does and reports on the error stream as
// `FILE:LINE: message`.
#pragma once

#include "cli_io.h"

namespace kestralo {

// True when `word` names a subcommand.
bool isSubcommand(const char* word);
// Runs the subcommand argv[1] with the arguments after it; the exit status.
int runSubcommand(int argc, char** argv, const CliStreams& io);

// One line per subcommand, for the program's own --help.
extern const char* const subcommand_summary;

} // namespace kestralo
