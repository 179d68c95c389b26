// The lengths a printed page may be set to, and a run's first one.
#pragma once

namespace kestralo {

// Msg::lines_per_page names the range.
inline constexpr int min_page_length = 20, max_page_length = 132, default_page_length = 66;

} // namespace kestralo
