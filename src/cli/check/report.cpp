#include "report.h"

#include "cp437.h"

#include <array>
#include <string>

namespace kestralo {

namespace {

// What the buffer holds before it goes to the stream.
constexpr size_t block_bytes = 1 << 16;

const std::array<FindingReport::Glyph, 256>& utf8Glyphs() {
    static const std::array<FindingReport::Glyph, 256> glyphs = [] {
        std::array<FindingReport::Glyph, 256> table{};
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

} // namespace

FindingReport::FindingReport(std::FILE* out, std::string_view name)
    : out_(out), name_(name), glyphs_(utf8Glyphs().data()), buffer_(block_bytes),
      at_(buffer_.data()) {}

void FindingReport::makeRoom(size_t bytes) {
    flush();
    if (buffer_.size() < bytes) {
        buffer_.resize(bytes);
        at_ = buffer_.data();
    }
}

void FindingReport::flush() {
    std::fwrite(buffer_.data(), 1, static_cast<size_t>(at_ - buffer_.data()), out_);
    at_ = buffer_.data();
}

} // namespace kestralo
