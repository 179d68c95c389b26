// The export formats: one writer per format, each from the same selection of entries.
#pragma once

#include "header.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace kestralo {

struct ExportInput {
    std::span<const index_item* const> entries; // in list order
    const index_item* recent;
    const char* name; // the index file, for messages
    std::FILE* err;
};

// A writer appends the whole export to `out`; false when it had to leave something out,
// which it names on `err`.
using Writer = bool (*)(std::string& out, const ExportInput& in);

bool writeText(std::string& out, const ExportInput& in);
bool writeTsv(std::string& out, const ExportInput& in);
bool writeCsv(std::string& out, const ExportInput& in);
bool writeLatex(std::string& out, const ExportInput& in);
bool writeMakeindex(std::string& out, const ExportInput& in);
bool writeRtf(std::string& out, const ExportInput& in);
bool writeMarkdown(std::string& out, const ExportInput& in);
bool writeHtml(std::string& out, const ExportInput& in);

// The lossless form's first line, and the escapes of its texts.
inline constexpr const char* tsv_signature = "kestralo-tsv\t1";
void appendTsvText(std::string& out, const char* text);

// A code page 437 byte, or each byte of a text, as the UTF-8 of its glyph, appended.
void appendGlyph(std::string& out, unsigned char byte);
void appendGlyphs(std::string& out, std::string_view bytes);

} // namespace kestralo
