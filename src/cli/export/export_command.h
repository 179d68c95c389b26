// Export: an index file written in another format.
#pragma once

#include "cli_io.h"

namespace kestralo {

int runExport(int argc, char** argv, const CliStreams& io);

} // namespace kestralo
