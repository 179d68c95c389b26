#include "check_report.h"

#include "cp437.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace kestralo {

namespace {

// What the buffer holds before it goes to the stream.
constexpr size_t block_bytes = 1 << 16;

// The UTF-8 form of each code page 437 byte, as four bytes and how many of them count:
// a byte is written by copying all four and moving on by the count.
struct Utf8Glyph {
    char bytes[4];
    unsigned char size;
};

const std::array<Utf8Glyph, 256>& utf8Glyphs() {
    static const std::array<Utf8Glyph, 256> glyphs = [] {
        std::array<Utf8Glyph, 256> table{};
        for (int c = 0; c < 256; ++c) {
            std::string utf8;
            appendUtf8(utf8, cp437_to_unicode[c]);
            std::memcpy(table[c].bytes, utf8.data(), utf8.size());
            table[c].size = static_cast<unsigned char>(utf8.size());
        }
        return table;
    }();
    return glyphs;
}

char* putText(char* at, std::string_view text) {
    if (text.empty()) return at; // an empty view may hold no pointer
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Printable ASCII stands for itself in both; the rest goes through the table.
char* putCp437(char* at, std::string_view bytes, const std::array<Utf8Glyph, 256>& glyphs) {
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F) {
            *at++ = byte;
        } else {
            std::memcpy(at, glyphs[c].bytes, sizeof glyphs[c].bytes);
            at += glyphs[c].size;
        }
    }
    return at;
}

} // namespace

FindingReport::FindingReport(std::FILE* out, std::string_view name)
    : out_(out), name_(name), buffer_(block_bytes), at_(buffer_.data()) {
    utf8Glyphs();
}

void FindingReport::finding(int place, std::string_view item, std::string_view before,
                            std::string_view quoted, std::string_view after) {
    // Four bytes a code page 437 byte at most; the place and the punctuation in 32.
    const size_t room =
        name_.size() + before.size() + after.size() + 4 * (item.size() + quoted.size()) + 32;
    if (static_cast<size_t>(buffer_.data() + buffer_.size() - at_) < room) {
        flush();
        if (buffer_.size() < room) {
            buffer_.resize(room);
            at_ = buffer_.data();
        }
    }
    const auto& glyphs = utf8Glyphs();
    char* at = putText(at_, name_);
    *at++ = ':';
    at = std::to_chars(at, at + 11, place).ptr;
    at = putText(at, ": \"");
    at = putCp437(at, item, glyphs);
    at = putText(at, "\": ");
    at = putText(at, before);
    at = putCp437(at, quoted, glyphs);
    at = putText(at, after);
    *at++ = '\n';
    at_ = at;
    ++count_;
}

void FindingReport::flush() {
    std::fwrite(buffer_.data(), 1, static_cast<size_t>(at_ - buffer_.data()), out_);
    at_ = buffer_.data();
}

} // namespace kestralo
