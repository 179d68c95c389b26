// Check: the findings on an index file.
#pragma once

#include "cli_io.h"

namespace kestralo {

int runCheck(int argc, char** argv, const CliStreams& io);

} // namespace kestralo
