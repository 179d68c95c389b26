// The command line of a subcommand, as getopt_long reads it, and its names as the
// messages show them.
#pragma once

#include <getopt.h>
#include <string>
#include <string_view>

namespace kestralo {

// The argument that getopt_long refused (an unknown option, or one without its value),
// as it stands on the command line: "-weird.IDX" rather than the letter "w" in it. Reads
// the arguments afresh with the same options; call it once getopt_long returned '?'.
const char* refusedArgument(int argc, char** argv, const char* short_options,
                            const option* long_options);

// A name from the command line as a message shows it: each control character, which would
// break the `FILE:LINE: message` form of a line, as \n, \t, \r or \xHH; the rest as it is.
std::string shownName(std::string_view name);

} // namespace kestralo
