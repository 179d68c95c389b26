// For tests: a printer that records its jobs instead of printing them.
#pragma once

#include "printer.h"

#include <string>
#include <vector>

namespace kestralo {

struct PrinterCapture {
    int status = printer_ready;    // what printerStatus returns
    bool start = true;             // false: no job can be started
    bool accept = true;            // false: every job is lost when it ends
    std::vector<std::string> jobs; // the bytes each job would send, in order
};
// Installs the capture (null: the real printer again); the caller keeps it alive.
void setPrinterCapture(PrinterCapture* capture);

} // namespace kestralo
