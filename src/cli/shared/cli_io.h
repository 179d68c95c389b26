// What every subcommand is handed and what it answers: its streams and its exit status.
#pragma once

#include <cstdio>

namespace kestralo {

struct CliStreams {
    std::FILE* in;  // what `-` reads
    std::FILE* out; // what `-` writes, and the reports of check
    std::FILE* err; // messages
};

enum CliStatus {
    cli_ok = 0,
    cli_input_problem = 1, // the input has problems; nothing was written
    cli_usage = 2,         // the command line is wrong
};

} // namespace kestralo
