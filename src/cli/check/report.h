// The lines of check's report, written through a cursor into one buffer that goes to the
// stream in large blocks: a finding costs a few copies and no formatting call.
#pragma once

#include "bytes8.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace kestralo {

class FindingReport {
  public:
    // `name` is the file's name as the command line gave it; it starts every line.
    FindingReport(std::FILE* out, std::string_view name);
    FindingReport(const FindingReport&) = delete;
    FindingReport& operator=(const FindingReport&) = delete;

    // Writes `NAME:PLACE: "ITEM": BEFORE"QUOTED"AFTER` as one line, the item and the
    // quoted text (code page 437 bytes, at most an item long) turned into UTF-8. Inline,
    // so that the fixed texts of each call are copied as what they are.
    void finding(int place, std::string_view item, std::string_view before,
                 std::string_view quoted = {}, std::string_view after = {}) {
        // Four bytes a code page 437 byte at most; the place and the punctuation in 32.
        char* at = room(name_.size() + before.size() + after.size() +
                        4 * (item.size() + quoted.size()) + 32);
        at = putText(at, name_);
        *at++ = ':';
        at = std::to_chars(at, at + 11, place).ptr;
        at = putText(at, ": \"");
        at = putCp437(at, item);
        at = putText(at, "\": ");
        at = putText(at, before);
        at = putCp437(at, quoted);
        at = putText(at, after);
        *at++ = '\n';
        at_ = at;
        ++count_;
    }
    // Hands the lines written so far to the stream.
    void flush();
    int findings() const { return count_; }

    // The UTF-8 form of a code page 437 byte as four bytes, of which `size` count: a byte
    // is written by copying all four and moving on by the count.
    struct Glyph {
        char bytes[4];
        unsigned char size;
    };

  private:
    // Where `bytes` more may be written, the buffer handed on first when they do not fit.
    char* room(size_t bytes) {
        if (static_cast<size_t>(buffer_.data() + buffer_.size() - at_) < bytes) makeRoom(bytes);
        return at_;
    }
    void makeRoom(size_t bytes);
    static char* putText(char* at, std::string_view text) {
        if (text.empty()) return at; // an empty view may hold no pointer
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    }
    char* putCp437(char* at, std::string_view bytes) const {
        // Printable ASCII stands for itself in both, eight bytes at a time where a word of
        // the text holds nothing else; the rest goes through the table.
        size_t k = 0;
        for (; k + sizeof(std::uint64_t) <= bytes.size(); k += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + k, sizeof word);
            if (printableAscii(word)) {
                std::memcpy(at, &word, sizeof word);
                at += sizeof word;
            } else {
                at = putGlyphs(at, bytes.substr(k, sizeof word));
            }
        }
        return putGlyphs(at, bytes.substr(k));
    }
    char* putGlyphs(char* at, std::string_view bytes) const {
        for (char byte : bytes) {
            const auto c = static_cast<unsigned char>(byte);
            if (c >= 0x20 && c < 0x7F) {
                *at++ = byte;
            } else {
                std::memcpy(at, glyphs_[c].bytes, sizeof glyphs_[c].bytes);
                at += glyphs_[c].size;
            }
        }
        return at;
    }
    // Whether every byte of `word` is printable ASCII, from 0x20 to 0x7E.
    static bool printableAscii(std::uint64_t word) { return Bytes8(word).firstUnprintable() == 0; }

    std::FILE* out_;
    std::string_view name_;
    const Glyph* glyphs_;
    std::vector<char> buffer_;
    char* at_;
    int count_ = 0;
};

} // namespace kestralo
