#include "arguments.h"

#include <string>

namespace kestralo {

const char* refusedArgument(int argc, char** argv, const char* short_options,
                            const option* long_options) {
    // Read in order ("-": every other argument comes back as 1), the argument being read
    // is the one optind names before each call, also inside a cluster of letters.
    const std::string in_order = std::string("-") + short_options;
    optind = 0;
    for (;;) {
        const int at = optind == 0 ? 1 : optind;
        const int c = getopt_long(argc, argv, in_order.c_str(), long_options, nullptr);
        if (c == -1) return at < argc ? argv[at] : argv[argc - 1];
        if (c == '?') return argv[at];
    }
}

std::string shownName(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(name.size());
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c != 0x7F) {
            shown += byte;
            continue;
        }
        shown += '\\';
        switch (c) {
        case '\n': shown += 'n'; break;
        case '\t': shown += 't'; break;
        case '\r': shown += 'r'; break;
        default: shown += {'x', hex[c >> 4], hex[c & 15]};
        }
    }
    return shown;
}

} // namespace kestralo
