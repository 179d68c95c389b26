#include "utf8text.h"

#include "collation.h"
#include "cp437.h"

#include <algorithm>

namespace kestralo {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte an escape at the front of `s` (just after its backslash) stands for and the
// bytes it takes; -1 when it is none of ours.
int unescape(std::string_view s, size_t& length) {
    if (s.empty()) return -1;
    length = 1;
    switch (s[0]) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case '\\': return '\\';
    case 'x':
        if (s.size() >= 3 && hexDigit(s[1]) >= 0 && hexDigit(s[2]) >= 0) {
            length = 3;
            return hexDigit(s[1]) * 16 + hexDigit(s[2]);
        }
        return -1;
    default: return -1;
    }
}

bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7F;
    });
}

} // namespace

int readText(std::string_view text, int column, bool escapes, bool check_characters,
             std::vector<TextProblem>& problems, std::string& out) {
    out.clear();
    // Most texts are printable ASCII: nothing to undo, compose or refuse.
    if (plainAscii(text) && (!escapes || text.find('\\') == std::string_view::npos)) {
        out.assign(text);
        return column + static_cast<int>(text.size());
    }
    // The bytes with the escapes undone, each with the column it came from.
    std::string bytes;
    std::vector<int> columns;
    int at = column;
    for (size_t k = 0; k < text.size();) {
        size_t length = 0;
        const int byte = escapes && text[k] == '\\' ? unescape(text.substr(k + 1), length) : -1;
        if (byte >= 0) {
            bytes += static_cast<char>(byte);
            columns.push_back(at);
            at += static_cast<int>(length) + 1;
            k += length + 1;
            continue;
        }
        char32_t c;
        const size_t taken = decodeUtf8(text.substr(k), c);
        bytes.append(text.substr(k, taken));
        columns.insert(columns.end(), taken, at);
        ++at;
        k += taken;
    }
    // The characters as they came, for the columns of those refused after composing.
    struct Placed {
        char32_t c;
        int column;
    };
    std::vector<Placed> placed;
    std::string valid;
    for (size_t k = 0; k < bytes.size();) {
        char32_t c;
        const size_t taken = decodeUtf8(std::string_view(bytes).substr(k), c);
        if (c == 0xFFFD && taken == 1) {
            problems.push_back(
                {TextProblem::malformed, columns[k], static_cast<unsigned char>(bytes[k])});
        } else if (c == 0) {
            problems.push_back({TextProblem::zero, columns[k], 0});
        } else {
            valid.append(bytes, k, taken);
            placed.push_back({c, columns[k]});
        }
        k += taken;
    }
    out = normalizeNfc(valid);
    if (!check_characters) return at;
    size_t search = 0;
    for (size_t k = 0; k < out.size();) {
        char32_t c;
        k += decodeUtf8(std::string_view(out).substr(k), c);
        if (isAcceptableInItem(c)) continue;
        // Where it stood: its next place as it came, or the text's start when composing
        // made it.
        int where = column;
        for (size_t p = search; p < placed.size(); ++p) {
            if (placed[p].c != c) continue;
            where = placed[p].column;
            search = p + 1;
            break;
        }
        problems.push_back({TextProblem::refused, where, c});
    }
    return at;
}

int utf8Length(std::string_view text) {
    int length = 0;
    for (size_t k = 0; k < text.size(); ++length) {
        char32_t c;
        k += decodeUtf8(text.substr(k), c);
    }
    return length;
}

} // namespace kestralo
