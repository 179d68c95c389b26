// The lines of check's report, written through a cursor into one buffer that goes to the
// stream in large blocks: a finding costs a few copies and no formatting call.
#pragma once

#include <cstdio>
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
    // quoted text (code page 437 bytes, at most an item long) turned into UTF-8.
    void finding(int place, std::string_view item, std::string_view before,
                 std::string_view quoted = {}, std::string_view after = {});
    // Hands the lines written so far to the stream.
    void flush();
    int findings() const { return count_; }

  private:
    std::FILE* out_;
    std::string_view name_;
    std::vector<char> buffer_;
    char* at_;
    int count_ = 0;
};

} // namespace kestralo
