// The bytes of a listing on their way out of the program. Listing code writes UTF-8 text
// and a line feed at the end of each line; the text file and the printer convert them
// where they leave: every character as itself (a control byte as its PC glyph, as the
// screen shows it), every line end as the reader's line end.
//
// A line feed inside a text must print as a glyph, not end the line, so texts are
// written with putText: it puts the byte 0, which no text can hold, before each line
// feed of the text, and the conversion takes the byte after a 0 as a glyph.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestralo {

// What a listing's reader takes: UTF-8, or code page 437 for an old text printer (where
// a control byte of a text goes out as '?', since such a printer would obey it).
enum class Charset { utf8, cp437 };

// The printer's charset: KESTRALO_PRINT_CHARSET=cp437 (capitals or not) asks for code
// page 437; anything else, or nothing, is UTF-8.
Charset printCharset();

// Writes `text` into a listing stream with each of its bytes kept as a glyph.
void putText(std::FILE* fp, std::string_view text);

// Converts the bytes of a listing stream, one chunk after another.
struct ListingEncoder {
    Charset charset = Charset::utf8;
    std::string_view line_end = "\n";
    bool glyph_next = false; // a 0 ended the last chunk
    std::string pending;     // the bytes of a character that the last chunk ended inside

    void encode(std::string_view bytes, std::string& out);
};

} // namespace kestralo
