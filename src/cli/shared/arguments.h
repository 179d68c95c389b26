// The command line of a subcommand, as getopt_long reads it.
#pragma once

#include <getopt.h>

namespace kestralo {

// The argument that getopt_long refused (an unknown option, or one without its value),
// as it stands on the command line: "-weird.IDX" rather than the letter "w" in it. Reads
// the arguments afresh with the same options; call it once getopt_long returned '?'.
const char* refusedArgument(int argc, char** argv, const char* short_options,
                            const option* long_options);

} // namespace kestralo
