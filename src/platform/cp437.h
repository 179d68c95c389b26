// Code page 437 glyphs as Unicode code points; byte 0 shows as a blank.
#pragma once

namespace kestralo {

extern const char32_t cp437_to_unicode[256];

} // namespace kestralo
