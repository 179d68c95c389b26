// The options that say how references are written (and the last page of the book), as
// export, import and check take them: --range-style, --join-runs, --see-also, --style and
// --last-page.
#pragma once

#include "reference_writing.h"

#include <getopt.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestralo {

// The getopt_long values of the options; none is a character an option letter takes.
enum ReferenceOptionCode : int {
    range_style_option = 0x100,
    join_runs_option,
    see_also_option,
    style_option,
    last_page_option,
};

// The rows of the long options table for these options: --style, which only export
// takes, last.
inline constexpr option reference_option_rows[] = {
    {"range-style", required_argument, nullptr, range_style_option},
    {"join-runs", required_argument, nullptr, join_runs_option},
    {"see-also", required_argument, nullptr, see_also_option},
    {"last-page", required_argument, nullptr, last_page_option},
    {"style", required_argument, nullptr, style_option},
};

// The lines of --help that name them.
extern const char* const reference_options_help;
extern const char* const layout_option_help;

// Takes the value of the option `code` into `settings`; false when `code` is not one of
// these options or `value` is none it takes.
bool takeReferenceOption(int code, std::string_view value, ReferenceSettings& settings);

// The options as the command line gives them, taken over the index's own settings once the
// index is read: an option named wins, the index's setting stands otherwise.
class GivenReferenceOptions {
  public:
    // Takes one option; false, and nothing taken, when its value is none the option takes.
    bool take(int code, std::string_view value);
    void applyTo(ReferenceSettings& settings) const;

  private:
    std::vector<std::pair<int, std::string>> given_;
};

// What a refused value is called in the usage message: "unknown range style: ".
const char* refusedReferenceValue(int code);

} // namespace kestralo
