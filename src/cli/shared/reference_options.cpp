/*
 * Turns the values of the reference options into fields of ReferenceSettings. One parser serves
 * twice: first on a scratch object, to refuse a bad value while the command line is read, then on
 * the index's own settings, where the kept options are replayed.
 */
#include "reference_options.h"

#include <charconv>

namespace kestralo {

// The values listed here are those takeReferenceOption compares with, so a new one has to be added
// in both places.
const char* const reference_options_help =
    "      --range-style=short|whole\n"
    "                    ranges shortened (101-8, 321-28; the default) or whole\n"
    "      --join-runs=off|on\n"
    "                    on: consecutive pages (12, 13, 14) joined into a range\n"
    "      --see-also=after|last\n"
    "                    a \"see also\" after the pages (the default) or as the last\n"
    "                    sub-entry of an entry that has sub-entries\n"
    "      --last-page=N the book's last page (0, the default: not set)\n";

const char* const layout_option_help =
    "      --style=indented|run-in\n"
    "                    each sub-entry on a line of its own (the default), or the\n"
    "                    sub-entries of a heading run on in its paragraph\n";

// Values match exactly, case included. Each is checked before its field is set, so a refusal
// leaves `options` as it was.
bool takeReferenceOption(int code, std::string_view value, ReferenceSettings& options) {
    switch (code) {
    case range_style_option:
        if (value == "short")
            options.writing.range_style = RangeStyle::shortened;
        else if (value == "whole")
            options.writing.range_style = RangeStyle::whole;
        else
            return false;
        return true;
    case join_runs_option:
        // Checked first, since the comparison below would take any other word for "off".
        if (value != "on" && value != "off") return false;
        options.writing.join_runs = value == "on";
        return true;
    case see_also_option:
        if (value == "after")
            options.writing.see_also = SeeAlsoPlacement::after_pages;
        else if (value == "last")
            options.writing.see_also = SeeAlsoPlacement::last_sub_entry;
        else
            return false;
        return true;
    case style_option:
        if (value == "indented")
            options.layout = Layout::indented;
        else if (value == "run-in")
            options.layout = Layout::run_in;
        else
            return false;
        return true;
    case last_page_option: {
        int page = -1;
        // from_chars takes no leading space or plus sign. "12a" stops before the end, an empty
        // value or one too large for int gives an error, and "-3" parses but falls to the range
        // test; 0 passes and means not set.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), page);
        if (error != std::errc() || end != value.data() + value.size() || page < 0 ||
            page > highest_page)
            return false;
        options.last_page = page;
        return true;
    }
    default: return false;
    }
}

bool GivenReferenceOptions::take(int code, std::string_view value) {
    // The scratch settings are thrown away; only the verdict counts. The value is copied, so it
    // need not outlive the call.
    ReferenceSettings scratch;
    if (!takeReferenceOption(code, value, scratch)) return false;
    given_.emplace_back(code, std::string(value));
    return true;
}

void GivenReferenceOptions::applyTo(ReferenceSettings& settings) const {
    // Replayed in the order given, so the last of a repeated option wins: --last-page=300 and then
    // --last-page=320 leaves 320. The result needs no test, as take() kept only accepted values.
    for (const auto& [code, value] : given_) takeReferenceOption(code, value, settings);
}

// Each text ends in a colon and a space, ready for the refused value to follow.
const char* refusedReferenceValue(int code) {
    switch (code) {
    case range_style_option: return "unknown range style: ";
    case join_runs_option: return "--join-runs takes on or off: ";
    case see_also_option: return "unknown see-also placement: ";
    case style_option: return "unknown style: ";
    case last_page_option: return "--last-page takes a page number: ";
    default: return "unknown option: ";
    }
}

} // namespace kestralo
