// The export formats: one writer per format, each from the same selection of entries.
#pragma once

#include "exportbytes.h"
#include "header.h"
#include "indexlines.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kestralo {

struct ExportInput {
    EntrySelection entries;
    const index_item* recent;
    const char* name; // the index file, for messages
    std::FILE* err;
};

// A writer writes the whole export into `out`; false when it had to leave something out,
// which it names on `err`.
using Writer = bool (*)(ExportBytes& out, const ExportInput& in);

bool writeText(ExportBytes& out, const ExportInput& in);
bool writeTsv(ExportBytes& out, const ExportInput& in);
bool writeCsv(ExportBytes& out, const ExportInput& in);
bool writeLatex(ExportBytes& out, const ExportInput& in);
bool writeMakeindex(ExportBytes& out, const ExportInput& in);
bool writeRtf(ExportBytes& out, const ExportInput& in);
bool writeMarkdown(ExportBytes& out, const ExportInput& in);
bool writeHtml(ExportBytes& out, const ExportInput& in);

// The lossless form's first line.
inline constexpr const char* tsv_signature = "kestralo-tsv\t1";

// A byte of code page 437 as the UTF-8 of its glyph, and the map of them all.
std::string glyphText(unsigned char byte);
const ByteMap<4>& glyphMap();

} // namespace kestralo
