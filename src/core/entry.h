// The entry record, shared by every layer.
#pragma once

namespace kestralo {

struct Entry {
    char description[36]; // item text, at most 35 characters
    char references[30];  // page references, at most 29 characters
    Entry* next;
    Entry* prior;
};

// Bytes of one record in an index file: the two texts, without the links.
inline constexpr int record_bytes = 36 + 30;

} // namespace kestralo
