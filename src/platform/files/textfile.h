// The text file of a disk listing: a stream that stores the listing in UTF-8, each line
// end as a carriage return and a line feed (see listingout.h).
#pragma once

#include <cstdio>

namespace kestralo {

// Creates the file, or empties it when it exists; null when it cannot be opened.
std::FILE* openTextFile(const char* dosname);
// Closes it; 1 when every byte reached the file, 0 when a write failed (a full disk).
int closeTextFile(std::FILE* fp);

} // namespace kestralo
