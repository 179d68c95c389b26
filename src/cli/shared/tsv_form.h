// The lossless tsv form that export writes and import reads back.
#pragma once

#include <string_view>

namespace kestralo {

// The form's first line.
inline constexpr const char* tsv_signature = "kestralo-tsv\t1";
// The first word of the line behind it that holds the index's settings:
// "settings<TAB>RULE<TAB>LANG", RULE word or letter, LANG a collation or none.
inline constexpr std::string_view tsv_settings = "settings";
// The collation of the common order, as the settings line names it.
inline constexpr std::string_view tsv_no_collation = "none";

} // namespace kestralo
