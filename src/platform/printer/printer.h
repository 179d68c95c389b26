// The printer: the default print destination of the system's print service. The
// status takes the form of the PC firmware printer service's status byte. A listing
// goes out as one job of plain text in UTF-8, laid out one listing page a sheet; with
// KESTRALO_PRINT_CHARSET=cp437 as one raw job of code page 437 bytes (see listingout.h).
#pragma once

#include <cstdio>

namespace kestralo {

// Bits of the printer status byte.
namespace printer_bit {
inline constexpr int timeout = 0x01, io_error = 0x08, selected = 0x10, out_of_paper = 0x20,
                     not_busy = 0x80;
} // namespace printer_bit
inline constexpr int printer_ready = printer_bit::selected | printer_bit::not_busy;

// The status byte after printer function `cmd`: 1 initialises the port, 2 reads the
// status. Never waits for the print service for more than a few seconds.
int printerStatus(int cmd);

// Starts one job titled `title` for a listing of `lines` lines a page: a stream whose
// bytes go to the job as they are written, or null when no job could be started.
std::FILE* openPrinter(const char* title, int lines);
// Closes the stream and ends its job; 1 when the printer took the whole job, 0 when
// any part of it was lost (the job is then cancelled).
int closePrinter(std::FILE* fp);
// True for a stream from openPrinter that is not yet closed.
bool isPrinter(const std::FILE* fp);

} // namespace kestralo
