// The export formats: one writer per format, each from the same selection of entries.
#pragma once

#include "collation.h"
#include "entry.h"
#include "indexlines.h"
#include "output_room.h"
#include "reference_options.h"
#include "tsv_form.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kestralo {

struct ExportInput {
    EntrySelection entries;
    const Entry* recent;
    const char* name; // the index file, for messages
    std::FILE* err;
    OrderSettings settings;       // of the order the entries are in
    ReferenceSettings references; // how the references are written and laid out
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

// A byte of UTF-8 text as itself, and the map of them all: what the maps of the formats
// give where a byte needs nothing of its own.
std::string byteText(unsigned char byte);
const ByteMap<4>& plainMap();

} // namespace kestralo
