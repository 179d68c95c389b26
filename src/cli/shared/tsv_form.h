// The lossless tsv form that export writes and import reads back.
#pragma once

namespace kestralo {

// The form's first line.
inline constexpr const char* tsv_signature = "kestralo-tsv\t1";

} // namespace kestralo
