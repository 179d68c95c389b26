// The lines of check's report, written through a cursor into one buffer that goes to the
// stream in large blocks: a finding costs a few copies and no formatting call.
#pragma once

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

    // Writes `NAME:PLACE: "ITEM": BEFORE"QUOTED"AFTER` as one line. Inline, so that the
    // fixed texts of each call are copied as what they are.
    void finding(int place, std::string_view item, std::string_view before,
                 std::string_view quoted = {}, std::string_view after = {}) {
        // The place and the punctuation in 32.
        char* at =
            room(name_.size() + before.size() + after.size() + item.size() + quoted.size() + 32);
        at = putText(at, name_);
        *at++ = ':';
        at = std::to_chars(at, at + 11, place).ptr;
        at = putText(at, ": \"");
        at = putText(at, item);
        at = putText(at, "\": ");
        at = putText(at, before);
        at = putText(at, quoted);
        at = putText(at, after);
        *at++ = '\n';
        at_ = at;
        ++count_;
    }
    // Hands the lines written so far to the stream.
    void flush();
    int findings() const { return count_; }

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

    std::FILE* out_;
    std::string_view name_;
    std::vector<char> buffer_;
    char* at_;
    int count_ = 0;
};

} // namespace kestralo
