// Import: index files made from files of other formats.
#pragma once

#include "cli_io.h"

namespace kestralo {

int runImport(int argc, char** argv, const CliStreams& io);

} // namespace kestralo
