// The text file of a disk listing: a stream that stores the listing in UTF-8, each line
// end as a carriage return and a line feed (see listingout.h), and replaces the file whole
// or not at all, as an index file is saved.
#pragma once

#include <cstdio>

namespace kestralo {

// Starts the file, which replaces the one of that name whole when it is closed; null when
// it cannot be written.
std::FILE* openTextFile(const char* dosname);
// Closes it; 1 when every byte reached the file and it took the old one's place, 0 when a
// write failed (a full disk): then the old file is as it was, and a new one is not made.
int closeTextFile(std::FILE* fp);

} // namespace kestralo
